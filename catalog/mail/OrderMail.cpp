/*
 * Builds the order mail from the form's contact texts and the basket rows. OrderBody lays out the
 * decoded body, and ComposeOrderMail percent-encodes address, subject and body into a mailto: URL.
 * When that URL is longer than kSafeMailtoLength, ComposeOrderMail swaps in ShortOrderBody and
 * also builds OrderText, a CR LF plain-text copy of the order. MemoText and FillEmptyQuantities
 * prepare the inputs before composing. quantityOf gives "0" in both texts, so the body and
 * OrderText always agree on quantities.
 */
#include "OrderMail.h"

#include "common/Dealer.h"

#include <QByteArray>
#include <QStringList>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kOrderHeading = QStringLiteral("Заказ шин по каталогу Кальверо:");

// An empty quantity reads as "0"; any other text, even spaces, goes through unchanged.
QString quantityOf(const OrderBasketRow& row) {
    return row.quantity.isEmpty() ? QStringLiteral("0") : row.quantity;
}

// Letters, digits and "-._~" stay, plus any byte listed in keep; everything else becomes %XX of
// its UTF-8 bytes, for example "a b&c" gives "a%20b%26c". The result is pure ASCII, so reading it
// back as Latin-1 loses nothing.
QString encoded(const QString& text, const QByteArray& keep = QByteArray()) {
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(keep));
}

} // namespace

QString DealerOrderAddress() {
    return Dealer::Email();
}

QString DefaultOrderSubject() {
    return QStringLiteral("Заказ шин по каталогу Кальверо");
}

// Splitting on LF and dropping one trailing CR accepts both line-end styles. For example, "a\r\nb"
// gives "a\r\nb\r\n", and "a\n" gives "a\r\n\r\n" because the empty last piece still gets its CR
// LF.
QString MemoText(const QString& plainText) {
    if (plainText.isEmpty())
        return QString();
    QString text;
    for (QString line : plainText.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        text += line + kCrLf;
    }
    return text;
}

void FillEmptyQuantities(QVector<OrderBasketRow>& rows) {
    for (OrderBasketRow& row : rows)
        row.quantity = quantityOf(row);
}

// The message field may already hold CR LF pairs from MemoText. Each row starts with a CR, so a
// row line ends up as LF CR rather than CR LF.
QString OrderBody(const OrderContact& contact, const OrderCaptions& captions,
                  const QVector<OrderBasketRow>& rows) {
    const QString colon = QStringLiteral(": ");
    const QChar lf = QLatin1Char('\n');
    QString body = captions.name + colon + contact.name + lf + captions.email + colon + contact.email + lf +
                   captions.phone + colon + contact.phone + lf + captions.message + colon + contact.message +
                   lf + kOrderHeading + lf;
    for (const OrderBasketRow& row : rows)
        body += QLatin1Char('\r') + row.lineText + QStringLiteral("\t\t кол-во= ") + quantityOf(row) +
                QStringLiteral(" шт.") + lf;
    return body;
}

QString ShortOrderBody() {
    return QStringLiteral("Заказ не помещается в письмо целиком. Полный текст заказа следует ниже: "
                          "вставьте его сюда (кнопка \"Копировать\" в окне заказа).\n\n");
}

OrderMail ComposeOrderMail(const OrderContact& contact, const OrderCaptions& captions,
                           const QVector<OrderBasketRow>& rows, const QString& address,
                           const QString& subject) {
    OrderMail mail;
    mail.OrderAddress = address;
    mail.OrderSubject = subject;
    // Only "@" is kept in the address. The head ends in "&body=", so both the full body and the
    // short body are appended to the same head.
    const QString head = QStringLiteral("mailto:") + encoded(address, "@") + QStringLiteral("?subject=") +
                         encoded(subject) + QStringLiteral("&body=");
    mail.OrderMailto = head + encoded(OrderBody(contact, captions, rows));
    // The length is measured on the encoded URL. A Cyrillic letter takes two UTF-8 bytes and so
    // six characters, such as "%D0%97"; a 100-letter Cyrillic line therefore costs 600 characters.
    if (mail.OrderMailto.size() > kSafeMailtoLength) {
        mail.OrderMailto = head + encoded(ShortOrderBody());
        mail.Shortened = true;
    }

    // OrderText has To and Subject lines and a rule of 55 "=" signs. Each row is preceded by CR
    // LF, so the text has no trailing line break.
    const QString colon = QStringLiteral(": ");
    QString text = QStringLiteral("Кому: ") + address + kCrLf + QStringLiteral("Тема: ") + subject + kCrLf +
                   QString(55, QLatin1Char('=')) + kCrLf;
    text += captions.name + colon + contact.name + kCrLf;
    text += captions.email + colon + contact.email + kCrLf;
    text += captions.phone + colon + contact.phone + kCrLf;
    text += captions.message + colon + contact.message + kCrLf;
    text += kCrLf + kOrderHeading + kCrLf;
    for (const OrderBasketRow& row : rows)
        text +=
            kCrLf + row.lineText + QStringLiteral("\t\t кол-во= ") + quantityOf(row) + QStringLiteral(" шт.");
    mail.OrderText = text;
    return mail;
}
