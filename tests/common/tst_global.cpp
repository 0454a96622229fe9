/*
 * Table-driven tests of global helpers: the e-mail rule and its allowed characters,
 * WideRoundTrip's length limit and handling of unusual text, and SetProgramDir's trailing
 * delimiter. Each _data slot supplies one row per case to the test slot of the same name.
 */
#include "common/uGlobal.h"

#include <QtTest>

class TestGlobal final : public QObject {
    Q_OBJECT
private slots:
    void emailRule_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ivan@mail.ru" << true;
        QTest::newRow("no at") << "ivan.mail.ru" << false;
        QTest::newRow("at first") << "@mail.ru" << false;
        // Worked pair: "a.ru" after the at sign is refused, while "ab.ru" passes. A dot with
        // nothing or one character after it also fails.
        QTest::newRow("domain of four with a dot") << "ivan@a.ru" << false;
        QTest::newRow("domain of five, dot third from end") << "ivan@ab.ru" << true;
        QTest::newRow("only dot is last") << "ivan@mailru." << false;
        QTest::newRow("one char after dot") << "ivan@mailr.u" << false;
        QTest::newRow("no dot in domain") << "ivan@mailru" << false;
        // Only ASCII letters, digits, '-', '.' and '_' may appear, as emailChars confirms. A plus
        // sign, a blank or Cyrillic makes the address invalid.
        QTest::newRow("plus sign") << "ivan+x@mail.ru" << false;
        QTest::newRow("blank") << "ivan @mail.ru" << false;
        QTest::newRow("cyrillic local") << QString::fromUtf8("иван@mail.ru") << false;
        QTest::newRow("cyrillic domain") << QString::fromUtf8("ivan@почта.ru") << false;
        QTest::newRow("second at") << "ivan@mail@x.ru" << false;
        QTest::newRow("later dots pass") << "i.v-a_n@mail.co.uk" << true;
        // A dot right after the at sign is not rejected.
        QTest::newRow("dot at domain start passes") << "ivan@.mail.ru" << true;
        QTest::newRow("empty") << "" << false;
    }
    void emailRule() {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEmail(address), valid);
    }

    void emailChars_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // An empty string has no bad character, so IsValidEmailChars accepts it even though
        // IsValidEmail rejects an empty address.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("all kinds") << "AZaz09-._" << true;
        QTest::newRow("at") << "a@b" << false;
        QTest::newRow("cyrillic") << QString::fromUtf8("ж") << false;
    }
    void emailChars() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEmailChars(text), valid);
    }

    void wideRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("cyrillic") << QString::fromUtf8("Кальверо - Каталог продукции 2011")
                                  << QString::fromUtf8("Кальверо - Каталог продукции 2011");
        // 255 characters survive; 256 give an empty string, not a cut-off one.
        QTest::newRow("255 kept") << QString(255, QChar(u'ж')) << QString(255, QChar(u'ж'));
        QTest::newRow("256 empty") << QString(256, QChar(u'ж')) << QString();
        // Not representable in Windows-1251: kept as it is, never turned into "?".
        QTest::newRow("outside code page") << QString::fromUtf8("Ø ✓") << QString::fromUtf8("Ø ✓");
        // The result ends at the first NUL character, so "cd" is lost.
        QTest::newRow("stops at zero") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << "ab";
    }
    void wideRoundTrip() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(WideRoundTrip(text), expected);
    }

    void programDirEndsWithDelimiter() {
        // Called with and without a trailing slash, ProgramDir ends in exactly one slash either
        // way.
        SetProgramDir(QStringLiteral("/opt/kalvero"));
        QCOMPARE(ProgramDir, QStringLiteral("/opt/kalvero/"));
        SetProgramDir(QStringLiteral("/opt/kalvero/"));
        QCOMPARE(ProgramDir, QStringLiteral("/opt/kalvero/"));
    }
};

QTEST_GUILESS_MAIN(TestGlobal)
#include "tst_global.moc"
