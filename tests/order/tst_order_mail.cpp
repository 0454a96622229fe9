/*
 * Exercises ComposeOrderMail and its helpers by building contacts and baskets, composing a mail,
 * then reading the mailto URL back with a parser of its own and comparing the decoded subject and
 * body against expected texts. Further tests check the plain-text order with CRLF line ends,
 * caption overrides, and the switch to a short body when the URL would pass kSafeMailtoLength.
 * MemoText line-end conversion and FillEmptyQuantities are tested directly.
 */
#include "mail/OrderMail.h"

#include <QtTest>

using Basket = QVector<OrderBasketRow>;
// Without these declarations QTest::addColumn and QFETCH could not carry Basket and OrderContact
// values in data rows.
Q_DECLARE_METATYPE(Basket)
Q_DECLARE_METATYPE(OrderContact)

namespace {

// An independent reading of a mailto: URL: address, then name=value pairs split at "?", "&" and "=",
// each value percent-decoded as UTF-8.
struct ParsedMailto {
    QString address;
    QMap<QString, QString> fields;
    // Keeps every parameter name in order of appearance, duplicates included, so a test can demand
    // exactly "subject" then "body"; the map keeps only the last value of a repeated name.
    QStringList names;
};

// Expects url to begin with "mailto:"; only that prefix's length is skipped and the prefix itself
// is not checked. If there is no '?', indexOf gives -1, left(-1) yields the whole rest as the
// address, and mid(0) parses the whole rest again as pairs.
ParsedMailto parseMailto(const QString& url) {
    ParsedMailto p;
    const QString rest = url.mid(QStringLiteral("mailto:").size());
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    // Percent-decoding works on bytes before the UTF-8 step, so a multi-byte sequence spread over
    // several %XX escapes comes back as one character. fromPercentEncoding leaves '+' as it is, so
    // a '+' that should survive must arrive as %2B.
    p.address = QString::fromUtf8(QByteArray::fromPercentEncoding(rest.left(question).toLatin1()));
    for (const QString& pair : rest.mid(question + 1).split(QLatin1Char('&'))) {
        // Splits at the first '='; a pair with no '=' gives eq -1, making both the name and the
        // value the whole pair.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString name = pair.left(eq);
        p.names << name;
        p.fields[name] = QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1).toLatin1()));
    }
    return p;
}

} // namespace

class TestOrderMail final : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a contact, a basket and the expected decoded body: caption lines ended by
    // "\n", the shared heading, then one line per row that starts with "\r" and carries the
    // quantity after two tabs.
    void mailtoDecodesToTheComposedTexts_data() {
        QTest::addColumn<OrderContact>("contact");
        QTest::addColumn<Basket>("basket");
        QTest::addColumn<QString>("body");
        const QString head = QStringLiteral("Заказ шин по каталогу Кальверо:\n");
        QTest::newRow("empty basket, empty memo")
            << OrderContact{"ООО Ромашка", "ivan@mail.ru", "", ""} << Basket{}
            << QStringLiteral("Компания/ФИО: ООО Ромашка\neMail: ivan@mail.ru\nТелефон: \nСообщение: \n") +
                   head;
        // The second row's empty quantity must come out as 0 in the body.
        QTest::newRow("two rows, empty quantity sent as 0")
            << OrderContact{"Ivan", "ivan@mail.ru", "+7 (495) 123-45-67", ""}
            << Basket{{"Nokian TRI 2 315/80R22.5 156L   M+S ", "4"},
                      {"Trelleborg TM900 600/65R28 154D  TL  ", ""}}
            << QStringLiteral(
                   "Компания/ФИО: Ivan\neMail: ivan@mail.ru\nТелефон: +7 (495) 123-45-67\nСообщение: \n") +
                   head +
                   QStringLiteral("\rNokian TRI 2 315/80R22.5 156L   M+S \t\t кол-во= 4 шт.\n"
                                  "\rTrelleborg TM900 600/65R28 154D  TL  \t\t кол-во= 0 шт.\n");
        // MemoText already turns the memo's line ends into CRLF, and the body adds its own "\n"
        // after the field, which is why the expected text ends "\r\n\n".
        QTest::newRow("message of two lines")
            << OrderContact{"Ivan", "ivan@mail.ru", "1",
                            MemoText(QStringLiteral("Первая строка\nSecond line"))}
            << Basket{}
            << QStringLiteral("Компания/ФИО: Ivan\neMail: ivan@mail.ru\nТелефон: 1\n"
                              "Сообщение: Первая строка\r\nSecond line\r\n\n") +
                   head;
        // Puts '&', '=', '?', '%', '+', '#', quotes and angle brackets into every field; they must
        // round-trip exactly. The literal "%0A" in the line text must come back as those three
        // characters, not as a newline, so '%' itself has to be encoded.
        QTest::newRow("characters with a meaning in URLs")
            << OrderContact{"A&B \"Шины\" #1", "a_b@x-y.ru", "50% + 10?", "subject=x&body=y\n'q' <>"}
            << Basket{{"Q&A 10%0A #2", "1+1"}}
            << QStringLiteral("Компания/ФИО: A&B \"Шины\" #1\neMail: a_b@x-y.ru\nТелефон: 50% + 10?\n"
                              "Сообщение: subject=x&body=y\n'q' <>\n") +
                   head + QStringLiteral("\rQ&A 10%0A #2\t\t кол-во= 1+1 шт.\n");
    }
    void mailtoDecodesToTheComposedTexts() {
        QFETCH(OrderContact, contact);
        QFETCH(Basket, basket);
        QFETCH(QString, body);
        const OrderMail mail =
            ComposeOrderMail(contact, OrderCaptions{}, basket, QStringLiteral("order@kalvero.ru"));
        QCOMPARE(mail.OrderSubject, QStringLiteral("Заказ шин по каталогу Кальверо"));
        QVERIFY(mail.OrderMailto.startsWith(QLatin1String("mailto:order@kalvero.ru?subject=")));

        const ParsedMailto parsed = parseMailto(mail.OrderMailto);
        QCOMPARE(parsed.address, QStringLiteral("order@kalvero.ru"));
        // Exactly two parameters in this order; a raw '&' or '=' left inside a value would add or
        // split a name here.
        QCOMPARE(parsed.names, (QStringList{QStringLiteral("subject"), QStringLiteral("body")}));
        QCOMPARE(parsed.fields.value(QStringLiteral("subject")), mail.OrderSubject);
        QCOMPARE(parsed.fields.value(QStringLiteral("body")), body);

        // Only characters that RFC 6068 allows as they stand are left unencoded.
        static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9\\-._~%]*$"));
        // Takes everything after "?subject=" (9 characters), removes the one "&body=" separator,
        // and requires the rest to hold only unreserved characters and '%', so no raw space, '&',
        // '=', '+' or non-ASCII character remains.
        QVERIFY2(allowed
                     .match(mail.OrderMailto.mid(mail.OrderMailto.indexOf(QLatin1String("?subject=")) + 9)
                                .remove(QLatin1String("&body=")))
                     .hasMatch(),
                 qPrintable(mail.OrderMailto));
    }

    // OrderText uses CRLF throughout: recipient and subject lines, a rule of 55 '=' characters,
    // the contact block, the memo (its own CRLF plus the field's), an empty line, the heading,
    // another empty line, then the rows with no line end after the last. The empty quantity again
    // becomes 0.
    void plainTextOrder() {
        const OrderMail mail = ComposeOrderMail(
            {"Ivan & Co", "ivan@mail.ru", "123", MemoText(QStringLiteral("Line 1\nLine 2"))}, OrderCaptions{},
            Basket{{"Row one", "2"}, {"Row two", ""}}, QStringLiteral("order@kalvero.ru"));
        QCOMPARE(
            mail.OrderText,
            QStringLiteral("Кому: order@kalvero.ru\r\nТема: Заказ шин по каталогу Кальверо\r\n") +
                QString(55, QLatin1Char('=')) +
                QStringLiteral("\r\nКомпания/ФИО: Ivan & Co\r\neMail: ivan@mail.ru\r\nТелефон: 123\r\n"
                               "Сообщение: Line 1\r\nLine 2\r\n\r\n\r\nЗаказ шин по каталогу Кальверо:\r\n"
                               "\r\nRow one\t\t кол-во= 2 шт.\r\nRow two\t\t кол-во= 0 шт."));
    }

    // Changed captions for name and message must appear in both the text and the mailto body,
    // while the email and phone captions keep their defaults; this call omits the recipient
    // argument.
    void captionsAreQuoted() {
        OrderCaptions captions;
        captions.name = QStringLiteral("Name");
        captions.message = QStringLiteral("Note");
        const OrderMail mail = ComposeOrderMail({"n", "e", "p", ""}, captions, {});
        QVERIFY(
            mail.OrderText.contains(QStringLiteral("\r\nName: n\r\neMail: e\r\nТелефон: p\r\nNote: \r\n")));
        QVERIFY(parseMailto(mail.OrderMailto)
                    .fields.value(QStringLiteral("body"))
                    .startsWith(QStringLiteral("Name: n\neMail: e\n")));
    }

    // An order whose address would pass the safe length goes as a short body that says the order follows as
    // text; the text keeps every row. One that fits goes whole, up to the limit itself.
    void longOrderIsNeverCut_data() {
        // Row counts on both sides of the length limit, with whether the short body is expected.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("one row") << 1 << false;
        QTest::newRow("five rows") << 5 << false;
        QTest::newRow("eighteen rows") << 18 << true;
        QTest::newRow("a hundred rows") << 100 << true;
    }
    void longOrderIsNeverCut() {
        QFETCH(int, rows);
        QFETCH(bool, shortened);
        Basket basket;
        for (int i = 0; i < rows; ++i)
            basket.append({QStringLiteral("Белшина Бел-89 %1 315/80R22.5 156/150K M+S").arg(i), "4"});
        const OrderContact contact{"ООО Ромашка", "ivan@mail.ru", "+7 473", ""};
        const OrderMail mail = ComposeOrderMail(contact, {}, basket, QStringLiteral("order@kalvero.ru"));
        QCOMPARE(mail.Shortened, shortened);
        // Holds whether or not the body was shortened.
        QVERIFY(mail.OrderMailto.size() <= kSafeMailtoLength);
        const QString body = parseMailto(mail.OrderMailto).fields.value(QStringLiteral("body"));
        // A shortened mail carries exactly ShortOrderBody; otherwise the body equals OrderBody
        // with default captions. Either way OrderText must still contain every row.
        QCOMPARE(body, shortened ? ShortOrderBody() : OrderBody(contact, {}, basket));
        if (shortened)
            QVERIFY(body.contains(QStringLiteral("Полный текст заказа следует ниже")));
        for (const OrderBasketRow& row : basket)
            QVERIFY(mail.OrderText.contains(row.lineText + QStringLiteral("\t\t кол-во= 4 шт.")));
    }

    // Each line gains a CRLF, the last one too; empty input stays empty, and a trailing "\n"
    // yields an empty final line with its own CRLF.
    void memoText_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one line") << "a"
                                  << "a\r\n";
        QTest::newRow("two lines") << "a\nb"
                                   << "a\r\nb\r\n";
        QTest::newRow("empty last line") << "a\n"
                                         << "a\r\n\r\n";
    }
    void memoText() {
        QFETCH(QString, plain);
        QFETCH(QString, text);
        QCOMPARE(MemoText(plain), text);
    }

    // Only an empty quantity is replaced by "0"; a present value, even whitespace, is left
    // untouched.
    void emptyQuantitiesBecomeZero() {
        Basket rows{{"a", ""}, {"b", "3"}, {"c", " "}};
        FillEmptyQuantities(rows);
        QCOMPARE(rows[0].quantity, QStringLiteral("0"));
        QCOMPARE(rows[1].quantity, QStringLiteral("3"));
        QCOMPARE(rows[2].quantity, QStringLiteral(" ")); // not validated: sent as typed
    }
};

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestOrderMail)
#include "tst_order_mail.moc"
