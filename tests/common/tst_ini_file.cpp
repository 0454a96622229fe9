/*
 * Tests IniFile against real files in a temporary folder. It covers case-insensitive section and
 * key lookup, trimming, Windows-1251 text, in-place edits that keep every other byte, and
 * exceptions when the file or folder is read-only. Each slot writes the starting bytes itself, and
 * cleanup deletes the file so no case sees the previous one. main enters the private mount
 * namespace before anything else, so ReadOnlyPlace can also make places read-only when the tests
 * run as root.
 */
#include "ReadOnlyPlace.h"
#include "TestSupport.h"
#include "common/Errors.h"
#include "common/IniFile.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using TestSupport::ReadBytes;
using TestSupport::WriteBytes;

// Gives the raw Windows-1251 bytes of a text, so the Cyrillic rows can be compared byte for byte
// with what IniFile reads and writes.
QByteArray cp1251(const QString& text) {
    QStringEncoder encoder("windows-1251");
    return encoder(text);
}

} // namespace

class TestIniFile final : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Every slot uses the same file name in the shared temporary folder.
    QString path() const { return m_dir.filePath(QStringLiteral("hints.ini")); }

private slots:
    void cleanup() { QFile::remove(path()); }

    void read_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Worked case: "[Main]" and "ToolButton21" are found with "MAIN" and "toolbutton21".
        QTest::newRow("names without regard to case") << QByteArray("[Main]\r\nToolButton21=Hi\r\n") << "MAIN"
                                                      << "toolbutton21"
                                                      << "Hi";
        QTest::newRow("blanks and tabs trimmed")
            << QByteArray("[main]\r\n  key \t=  value with blanks \t \r\n") << "main"
            << "key"
            << "value with blanks";
        // Only the first '=' separates key from value; later ones, including "=!", stay in the
        // value.
        QTest::newRow("= inside the value") << QByteArray("[main]\r\nk=a=!b=c\r\n") << "main"
                                            << "k"
                                            << "a=!b=c";
        QTest::newRow("missing section") << QByteArray("[other]\r\nk=v\r\n") << "main"
                                         << "k"
                                         << "default";
        QTest::newRow("key only in another section")
            << QByteArray("[other]\r\nk=v\r\n[main]\r\nx=1\r\n") << "main"
            << "k"
            << "default";
        // When two sections differ only in case, the first one is the one read.
        QTest::newRow("first section of a name wins")
            << QByteArray("[main]\r\nk=1\r\n[MAIN]\r\nk=2\r\n") << "main"
            << "k"
            << "1";
        // A key that is present with an empty value returns "", not the default passed in.
        QTest::newRow("empty value is empty, not the default") << QByteArray("[main]\r\nk=\r\n") << "main"
                                                               << "k"
                                                               << "";
        QTest::newRow("line feeds only, no final break") << QByteArray("[main]\nj=1\nk=v") << "main"
                                                         << "k"
                                                         << "v";
        // Case-insensitive lookup also holds for Cyrillic: "Ключ" is found with "ключ".
        QTest::newRow("Windows-1251 bytes")
            << cp1251(QStringLiteral("[main]\r\nКлюч=Привет =! мир\r\n")) << "main"
            << "ключ"
            << "Привет =! мир";
    }
    void read() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        WriteBytes(path(), content);
        QCOMPARE(IniFile(path()).ReadString(section, key, QStringLiteral("default")), value);
    }

    void missingFileReadsDefault() {
        QCOMPARE(IniFile(path()).ReadString(QStringLiteral("main"), QStringLiteral("k"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    void write_data() {
        // QByteArray() is null, so the "file created" rows start without a file.
        QTest::addColumn<QByteArray>("before"); // null: no file
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        // Lines the writer does not touch, with odd bytes and irregular blanks, must come back
        // byte for byte.
        const QByteArray odd("\x98\xff odd bytes  \r\n  x = 1  \r\n");
        // "b" matches "B = 2" regardless of case. That line is rewritten as "b=3" with the
        // caller's spelling and no blanks, and B in [x] stays as it was.
        QTest::newRow("key replaced in place, every other line kept")
            << QByteArray("; comment\r\n[main]\r\n") + odd + "A=1\r\nB = 2\r\n\r\n[x]\r\nB=9\r\n"
            << "b"
            << "3" << QByteArray("; comment\r\n[main]\r\n") + odd + "A=1\r\nb=3\r\n\r\n[x]\r\nB=9\r\n";
        // A new key goes directly after the section's last entry, before the blank line in front
        // of [x].
        QTest::newRow("new key after the section's last entry")
            << QByteArray("[main]\r\nA=1\r\n\r\n[x]\r\nB=9\r\n") << "C"
            << "c" << QByteArray("[main]\r\nA=1\r\nC=c\r\n\r\n[x]\r\nB=9\r\n");
        // A missing section is appended at the end, after first adding the line break the file
        // lacked.
        QTest::newRow("new section at the end of a file without final break")
            << QByteArray("[x]\r\nB=9") << "k"
            << "v" << QByteArray("[x]\r\nB=9\r\n[main]\r\nk=v\r\n");
        // The file's existing line ending is reused for the new line.
        QTest::newRow("line feed file stays line feed") << QByteArray("[main]\nA=1\n") << "B"
                                                        << "2" << QByteArray("[main]\nA=1\nB=2\n");
        QTest::newRow("empty value replaced") << QByteArray("[main]\r\nsButton2=\r\n") << "sButton2"
                                              << "sButton2" << QByteArray("[main]\r\nsButton2=sButton2\r\n");
        QTest::newRow("file created") << QByteArray() << "k"
                                      << "v" << QByteArray("[main]\r\nk=v\r\n");
        QTest::newRow("Cyrillic written as Windows-1251")
            << QByteArray() << "Ключ"
            << "Значение" << cp1251(QStringLiteral("[main]\r\nКлюч=Значение\r\n"));
    }
    void write() {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        if (!before.isNull())
            WriteBytes(path(), before);
        IniFile ini(path());
        ini.WriteString(QStringLiteral("main"), key, value);
        QCOMPARE(ReadBytes(path()), after);
        // Reading back with a differently cased section name shows the value is found the same way
        // any reader would find it.
        QCOMPARE(ini.ReadString(QStringLiteral("MAIN"), key), value);
    }

    // The file is changed behind the object's back, and the next read sees the new value, so each
    // call goes to the file.
    void nothingCached() {
        IniFile ini(path());
        ini.WriteString(QStringLiteral("main"), QStringLiteral("k"), QStringLiteral("1"));
        WriteBytes(path(), "[main]\r\nk=2\r\n");
        QCOMPARE(ini.ReadString(QStringLiteral("main"), QStringLiteral("k")), QStringLiteral("2"));
    }

    void readOnlyFile() {
        const QByteArray content("[main]\r\nA=1\r\n");
        WriteBytes(path(), content);
        // Skips instead of failing when the file cannot be made read-only, such as running as root
        // without the private namespace.
        if (!ReadOnlyPlace::Make(path()))
            QSKIP("cannot make a read-only file here");
        IniFile ini(path());
        QVERIFY_THROWS_EXCEPTION(
            ECatalogError, ini.WriteString(QStringLiteral("main"), QStringLiteral("B"), QStringLiteral("2")));
        QCOMPARE(ini.ReadString(QStringLiteral("main"), QStringLiteral("A")), QStringLiteral("1"));
        // Write access is restored before checking that the failed write left the content
        // unchanged.
        ReadOnlyPlace::Undo(path());
        QCOMPARE(ReadBytes(path()), content);
    }

    // In a read-only folder the file cannot be created. The write throws, a read gives the empty
    // default, and no file exists afterwards.
    void readOnlyFolder() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("hints.ini"));
        if (!ReadOnlyPlace::Make(dir.path()))
            QSKIP("cannot make a read-only folder here");
        IniFile ini(file);
        QVERIFY_THROWS_EXCEPTION(
            ECatalogError, ini.WriteString(QStringLiteral("main"), QStringLiteral("B"), QStringLiteral("2")));
        QCOMPARE(ini.ReadString(QStringLiteral("main"), QStringLiteral("B")), QString());
        ReadOnlyPlace::Undo(dir.path());
        QVERIFY(!QFile::exists(file));
    }
};

int main(int argc, char** argv) {
    // Runs before QCoreApplication and the test object exist, while the process still has a single
    // thread, which the namespace switch requires.
    ReadOnlyPlace::EnterPrivateMountNamespace();
    QCoreApplication app(argc, argv);
    TestIniFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ini_file.moc"
