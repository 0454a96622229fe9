// The formats of a dealer's source besides the tab-separated tables: CSV as spreadsheets save it, dealer.ini
// and the UTF-8 hints.ini that the catalogue gets in Windows-1251.
#include "CatalogSource.h"

#include <QStringEncoder>
#include <QtTest>

using Records = QVector<QStringList>;
using Texts = QMap<QString, QString>;

namespace {

// Encodes text as Windows-1251 bytes, so a test can state the catalogue's expected bytes and can
// also make a source file that is not UTF-8.
QByteArray cp1251(const QString& text) {
    QStringEncoder encode("windows-1251");
    return encode.encode(text);
}

} // namespace

// Qt Test runs each private slot as one test; a slot that has a _data companion runs once for each
// newRow, and QFETCH reads that row's columns by name.
class TestSourceFormats final : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the raw text, the separator the reader must report having chosen, the fields
    // of each record, and the line on which each record starts.
    void csvAsSpreadsheetsSaveIt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<Records>("records");
        QTest::addColumn<QList<int>>("lines");

        QTest::newRow("comma") << "1,Trelleborg\n2,Goodyear\n"
                               << "," << Records{{"1", "Trelleborg"}, {"2", "Goodyear"}} << QList<int>{1, 2};
        QTest::newRow("semicolon, CR LF")
            << "1;Trelleborg\r\n2;Goodyear\r\n"
            << ";" << Records{{"1", "Trelleborg"}, {"2", "Goodyear"}} << QList<int>{1, 2};
        // The separator the reader settles on applies to the whole file, so in a semicolon file
        // the commas of the last field stay as plain text.
        QTest::newRow("commas inside a semicolon file stay in their field")
            << "1;2;16.9R28;1,2,16\n"
            << ";" << Records{{"1", "2", "16.9R28", "1,2,16"}} << QList<int>{1};
        QTest::newRow("quoted separator and doubled quotes")
            << "1,\"Fulda, \"\"Pro\"\"\",x\n"
            << "," << Records{{"1", "Fulda, \"Pro\"", "x"}} << QList<int>{1};
        // The comma is still chosen, so a semicolon inside quotes in the first record does not
        // sway the choice.
        QTest::newRow("semicolon inside quotes of the first record decides nothing")
            << "1,\"a;b\",c\n"
            << "," << Records{{"1", "a;b", "c"}} << QList<int>{1};
        QTest::newRow("a quoted line break: the next record's line counts on")
            << "1;\"two\r\nlines\";x\r\n2;y;z\r\n"
            << ";" << Records{{"1", "two\nlines", "x"}, {"2", "y", "z"}} << QList<int>{1, 3};
        QTest::newRow("inch sign inside an unquoted field")
            << "7;14\"1/2;28\n"
            << ";" << Records{{"7", "14\"1/2", "28"}} << QList<int>{1};
        QTest::newRow("empty fields and no last line end")
            << "1;;;\n2;b"
            << ";" << Records{{"1", "", "", ""}, {"2", "b"}} << QList<int>{1, 2};
        // A blank line still yields a record holding one empty field, so every record's number
        // matches its line in the file.
        QTest::newRow("blank lines keep their numbers")
            << "1,a\n\n3,c\n"
            << "," << Records{{"1", "a"}, {""}, {"3", "c"}} << QList<int>{1, 2, 3};
        // A lone CR ends a record just as LF and CR LF do.
        QTest::newRow("old Mac line ends") << "1;a\r2;b\r"
                                           << ";" << Records{{"1", "a"}, {"2", "b"}} << QList<int>{1, 2};
    }
    void csvAsSpreadsheetsSaveIt() {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(Records, records);
        QFETCH(QList<int>, lines);
        QChar used;
        // ReadCsvRecords reports the separator it used through the pointer; wrapping the QChar in
        // a QString lets it be compared with the column.
        const QVector<CsvRecord> read = ReadCsvRecords(text, &used);
        QCOMPARE(QString(used), separator);
        Records fields;
        QList<int> numbers;
        // Fields and starting lines are split into two lists so that each can be compared against
        // its own column.
        for (const CsvRecord& r : read) {
            fields << r.fields;
            numbers << r.line;
        }
        QCOMPARE(fields, records);
        QCOMPARE(numbers, lines);
    }

    void dealerIniIsRead() {
        // The input mixes a byte order mark, ";" and "#" comments, CR LF line ends, a section and
        // key in mixed case, and a value with padding around it.
        const QByteArray ini = "\xEF\xBB\xBF; comment\r\n"
                               "[Dealer]\r\n"
                               "Name = Шинный двор \r\n"
                               "email=zakaz@shiny-dvor.ru\r\n"
                               "address=г. Тверь, ул. Заводская, 1; офис 2\r\n"
                               "# another comment\r\n"
                               "[start]\r\n"
                               "instruction=Первая строка=!вторая = с равенством\r\n"
                               "blurb5=Пятая ячейка\r\n";
        // The result is one flat map for both sections: keys are lower-cased and values trimmed;
        // only the first "=" splits a key from its value, "=!" becomes a line break, and later "="
        // signs stay.
        const Texts expected{{"name", "Шинный двор"},
                             {"email", "zakaz@shiny-dvor.ru"},
                             {"address", "г. Тверь, ул. Заводская, 1; офис 2"},
                             {"instruction", "Первая строка\nвторая = с равенством"},
                             {"blurb5", "Пятая ячейка"}};
        QCOMPARE(ReadDealerIni(ini), expected);
    }

    // Each row pairs a bad file with the start of the BuildError message that ReadDealerIni must
    // throw; located errors begin with "dealer.ini:N:".
    void dealerIniRefusals_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("message");
        const QByteArray head = "[dealer]\nname=Шинный двор\nemail=zakaz@shiny-dvor.ru\n";
        QTest::newRow("unknown key")
            << head + "adress=Тверь\n"
            << "dealer.ini:4: unknown key \"adress\" in [dealer]; its keys are name, ";
        QTest::newRow("key of the other section")
            << head + "blurb1=Текст\n"
            << "dealer.ini:4: \"blurb1\" belongs in [start], not in [dealer]";
        QTest::newRow("unknown section") << head + "[contacts]\n"
                                         << "dealer.ini:4: unknown section [contacts]";
        QTest::newRow("key before a section")
            << QByteArray("name=Шинный двор\n") << "dealer.ini:1: \"name\" stands before any section";
        QTest::newRow("a line without =") << head + "phones\n"
                                          << "dealer.ini:4: expected key=value, found \"phones\"";
        QTest::newRow("key twice") << head + "name=Другой\n"
                                   << "dealer.ini:4: \"name\" is given twice (first on line 2)";
        // A missing required key has no single line to point at, so its message carries no line
        // number.
        QTest::newRow("no name") << QByteArray("[dealer]\nemail=zakaz@shiny-dvor.ru\n")
                                 << "dealer.ini has no name= in [dealer]";
        QTest::newRow("no e-mail") << QByteArray("[dealer]\nname=Двор\n")
                                   << "dealer.ini has no email= in [dealer]";
        QTest::newRow("e-mail the order form cannot use")
            << QByteArray("[dealer]\nname=Двор\nemail=заказ@двор.рф\n")
            << "dealer.ini:3: \"заказ@двор.рф\" is no e-mail address the order form can send to";
        QTest::newRow("web address with a scheme")
            << head + "web=https://shiny-dvor.ru\n"
            << "dealer.ini:4: web \"https://shiny-dvor.ru\" must be a host name";
        QTest::newRow("text Windows-1251 lacks")
            << head + "address=Tver \xE2\x98\x83\n"
            << "dealer.ini:4: address holds characters that Windows-1251 "
               "cannot store";
        QTest::newRow("text too long") << head + "phones=" + QByteArray(300, '1') + "\n"
                                       << "dealer.ini:4: phones is 300 characters long; the limit is 255";
        QTest::newRow("fallback picture outside picture/")
            << head + "fallback_picture=../x.jpg\n"
            << "dealer.ini:4: fallback_picture \"../x.jpg\" must "
               "be a path below picture/";
        QTest::newRow("Windows-1251 file") << "[dealer]\nname=" + cp1251(QStringLiteral("Двор")) + "\n"
                                           << "dealer.ini:2: the file is not UTF-8 text";
        // The escape byte sits right after "1", so the column is counted from zero within the
        // value.
        QTest::newRow("control character") << head + "phones=1\x1b[2J\n"
                                           << "dealer.ini:4: column 1 holds the control character U+001b";
    }
    void dealerIniRefusals() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, message);
        try {
            ReadDealerIni(ini);
            QFAIL("accepted");
        } catch (const BuildError& e) {
            // startsWith leaves room for trailing detail, such as the rest of the key list after
            // "unknown key"; on failure the full message is printed.
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
    }

    // The dealer writes UTF-8; the program reads Windows-1251 with the same line ends.
    void hintsBecomeWindows1251_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<int>("warnings");
        // The expected catalogue bytes come from the same text encoded directly, so the conversion
        // must be exact, keeping "=!" and the CR LF line ends.
        const QString text =
            QStringLiteral("[main]\r\nToolButton21=Заказ=!«сейчас» — №1\r\nsComboBox1=*\r\n");
        QTest::newRow("UTF-8") << text.toUtf8() << cp1251(text) << 0;
        QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + text.toUtf8() << cp1251(text) << 0;
        QTest::newRow("ASCII stays as it is")
            << QByteArray("[main]\nsLabel1=About\n") << QByteArray("[main]\nsLabel1=About\n") << 0;
        // What earlier catalogues held: kept, with a warning.
        QTest::newRow("Windows-1251 already") << cp1251(text) << cp1251(text) << 1;
    }
    void hintsBecomeWindows1251() {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, catalogue);
        QFETCH(int, warnings);
        QVector<BuildWarning> found;
        // HintsForCatalog returns the converted bytes and appends any warnings to found; the
        // warning's message is checked only when one is expected.
        QCOMPARE(HintsForCatalog(source, found), catalogue);
        QCOMPARE(found.size(), warnings);
        if (warnings)
            QVERIFY2(found.first().message.startsWith(QStringLiteral("hints.ini:2: the file is not UTF-8")),
                     qPrintable(found.first().message));
    }

    void hintWindows1251CannotHoldIsNamed() {
        QVector<BuildWarning> warnings;
        try {
            HintsForCatalog("[main]\nToolButton21=Order\nToolButton10=Snow \xE2\x98\x83 \xE4\xB8\xAD\n",
                            warnings);
            QFAIL("accepted");
        } catch (const BuildError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("hints.ini:3: the text holds characters that "
                                                           "Windows-1251 cannot store (\"☃中\")")),
                     qPrintable(e.message()));
        }
    }
};

// Builds a main() on QCoreApplication with no GUI; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestSourceFormats)
#include "tst_source_formats.moc"
