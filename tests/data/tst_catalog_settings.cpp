/*
 * Tests the catalogue's settings loader and its database-name parser with Qt Test. Each test
 * writes an INI text into a temporary directory that plays the program folder, calls
 * LoadCatalogSettings on that folder, and checks the returned fields or the ECatalogError message.
 * Data-driven tests pair a _data slot that fills rows with a slot that fetches them. Qt Test runs
 * cleanup after every row, so no test sees another's settings file. ParseDatabaseName and
 * IsServerDatabaseName are checked against one table, so they must agree on which names are
 * servers.
 */
#include "TestSupport.h"
#include "common/Errors.h"
#include "data/CatalogSettings.h"
#include "data/DatabaseAddress.h"
#include "data/uPDB.h"

#include <QtTest>

// The fixture's one temporary directory lives as long as the test object, so every test function
// shares the same program folder.
class TestCatalogSettings final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The trailing slash lets tests join file names directly, as in program() + "KALVERO.FDB", and
    // is what LoadCatalogSettings receives as the program folder.
    QString program() const { return m_dir.path() + QLatin1Char('/'); }

    // Truncate matters because seatSettings writes twice; a shorter second text must not keep the
    // tail of the first.
    void writeSettings(const QByteArray& text) {
        QFile f(program() + QLatin1String(kSettingsFileName));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    // Removing a file that was never written simply fails, so tests that write nothing, like
    // defaultsWithoutAFile, need no special case.
    void cleanup() { QFile::remove(program() + QLatin1String(kSettingsFileName)); }

    // How a database name is read: a local file, a server (named in messages with its port), or refused with
    // the reason; a name with a host part is never a local file.
    void serverOrLocalFile_data() {
        // The kind column is "server", "file" or "refused"; path is the part the parser hands to
        // the database engine.
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("server"); // server: as messages name it; refused: a piece of the reason
        QTest::addColumn<QString>("path");
        // With no port given, the description names port 3050.
        QTest::newRow("host and path") << "dbhost:/srv/kalvero/KALVERO.FDB"
                                       << "server"
                                       << "dbhost, порт 3050"
                                       << "/srv/kalvero/KALVERO.FDB";
        QTest::newRow("dotted host") << "db.kalvero.example:/srv/KALVERO.FDB"
                                     << "server"
                                     << "db.kalvero.example, порт 3050"
                                     << "/srv/KALVERO.FDB";
        QTest::newRow("address") << "192.168.1.5:/srv/KALVERO.FDB"
                                 << "server"
                                 << "192.168.1.5, порт 3050"
                                 << "/srv/KALVERO.FDB";
        // A port goes after a slash that follows the host and comes before the colon that starts
        // the path.
        QTest::newRow("host and port") << "dbhost/3051:/srv/KALVERO.FDB"
                                       << "server"
                                       << "dbhost, порт 3051"
                                       << "/srv/KALVERO.FDB";
        QTest::newRow("highest port") << "127.0.0.1/65535:/x.fdb"
                                      << "server"
                                      << "127.0.0.1, порт 65535"
                                      << "/x.fdb";
        // A service name in the port place is kept as written, not checked as a number.
        QTest::newRow("host and service") << "dbhost/gds_db:/srv/KALVERO.FDB"
                                          << "server"
                                          << "dbhost, порт gds_db"
                                          << "/srv/KALVERO.FDB";
        // The first colon ends the host; a host longer than one letter is not read as a drive, so
        // the Windows path after it stays whole.
        QTest::newRow("host and Windows path") << "dbhost:D:\\Kalvero\\KALVERO.FDB"
                                               << "server"
                                               << "dbhost, порт 3050"
                                               << "D:\\Kalvero\\KALVERO.FDB";
        // Anything after the host's colon is the path, even a bare alias with no slash.
        QTest::newRow("host and alias") << "dbhost:kalvero"
                                        << "server"
                                        << "dbhost, порт 3050"
                                        << "kalvero";
        // An IPv6 host keeps its brackets in the description, while a plain name in brackets (next
        // rows) loses them.
        QTest::newRow("IPv6") << "[::1]:/srv/KALVERO.FDB"
                              << "server"
                              << "[::1], порт 3050"
                              << "/srv/KALVERO.FDB";
        QTest::newRow("IPv6 and port") << "[fe80::1]/3051:/srv/KALVERO.FDB"
                                       << "server"
                                       << "[fe80::1], порт 3051"
                                       << "/srv/KALVERO.FDB";
        QTest::newRow("host in brackets") << "[dbhost]/3051:/x.fdb"
                                          << "server"
                                          << "dbhost, порт 3051"
                                          << "/x.fdb";
        // In URL form the port follows a colon inside the authority; the first slash after it only
        // separates, so "//srv" leaves "/srv/KALVERO.FDB".
        QTest::newRow("URL") << "inet://dbhost:3051//srv/KALVERO.FDB"
                             << "server"
                             << "dbhost, порт 3051"
                             << "/srv/KALVERO.FDB";
        QTest::newRow("URL, IPv6") << "inet6://[::1]/kalvero"
                                   << "server"
                                   << "[::1], порт 3050"
                                   << "kalvero";
        // The scheme is matched whatever its case.
        QTest::newRow("URL, IPv4 only") << "INET4://10.0.0.2:3050/kalvero"
                                        << "server"
                                        << "10.0.0.2, порт 3050"
                                        << "kalvero";

        // A colon after a slash never makes a server name: the part before it would hold a slash,
        // and no host may.
        QTest::newRow("absolute path") << "/srv/kalvero/KALVERO.FDB"
                                       << "file"
                                       << ""
                                       << "/srv/kalvero/KALVERO.FDB";
        QTest::newRow("folder with colon") << "/media/cd:rom/KALVERO.FDB"
                                           << "file"
                                           << ""
                                           << "/media/cd:rom/KALVERO.FDB";
        QTest::newRow("program folder with colon") << "/home/a/Kalvero 2:1/KALVERO.FDB"
                                                   << "file"
                                                   << ""
                                                   << "/home/a/Kalvero 2:1/KALVERO.FDB";
        QTest::newRow("relative with colon after a folder") << "data/sub/x:KALVERO.FDB"
                                                            << "file"
                                                            << ""
                                                            << "data/sub/x:KALVERO.FDB";
        // A single letter before the colon is a drive, with either kind of slash after it.
        QTest::newRow("drive letter") << "C:\\Kalvero\\KALVERO.FDB"
                                      << "file"
                                      << ""
                                      << "C:\\Kalvero\\KALVERO.FDB";
        QTest::newRow("drive letter, slash") << "C:/Kalvero/KALVERO.FDB"
                                             << "file"
                                             << ""
                                             << "C:/Kalvero/KALVERO.FDB";
        // A backslash before the colon also rules out a host.
        QTest::newRow("backslash before colon") << "a\\b:c.fdb"
                                                << "file"
                                                << ""
                                                << "a\\b:c.fdb";
        QTest::newRow("plain file name") << "KALVERO.FDB"
                                         << "file"
                                         << ""
                                         << "KALVERO.FDB";

        // Ports must lie in 1–65535; the refusal quotes the port and the range.
        QTest::newRow("port too high") << "127.0.0.1/99999:/srv/KALVERO.FDB"
                                       << "refused"
                                       << "порт 99999 вне допустимых значений 1–65535"
                                       << "";
        QTest::newRow("port 0") << "dbhost/0:/x.fdb"
                                << "refused"
                                << "порт 0 вне"
                                << "";
        // Twenty-one digits exceed even a 64-bit integer; the row checks this is reported as out
        // of range rather than wrapping into a valid port.
        QTest::newRow("huge port") << "[::1]/123456789012345678901:/x.fdb"
                                   << "refused"
                                   << "вне допустимых"
                                   << "";
        QTest::newRow("URL, port too high") << "inet://dbhost:70000/x.fdb"
                                            << "refused"
                                            << "порт 70000"
                                            << "";
        // An unbracketed IPv6 address is refused, and the reason shows the bracketed form to write
        // instead.
        QTest::newRow("IPv6 without brackets") << "::1:/srv/KALVERO.FDB"
                                               << "refused"
                                               << "[::1]"
                                               << "";
        QTest::newRow("long IPv6 without brackets") << "2001:db8:0:0:0:0:0:1:/x.fdb"
                                                    << "refused"
                                                    << "скобках"
                                                    << "";
        QTest::newRow("unclosed bracket") << "[::1/3050:/x.fdb"
                                          << "refused"
                                          << "не закрыты"
                                          << "";
        // A bracketed host with no colon after it has no path; the reason quotes the missing
        // colon.
        QTest::newRow("brackets without path") << "[::1]"
                                               << "refused"
                                               << "«:»"
                                               << "";
        // An empty path or an empty host (next row) is refused, not read as a file.
        QTest::newRow("nothing after the colon") << "dbhost:"
                                                 << "refused"
                                                 << "не указан файл"
                                                 << "";
        QTest::newRow("leading colon") << ":KALVERO.FDB"
                                       << "refused"
                                       << "не указан сервер"
                                       << "";
        QTest::newRow("blank in host") << "db host:/srv/KALVERO.FDB"
                                       << "refused"
                                       << "«db host»"
                                       << "";
        // The UNC form with leading backslashes is refused by name rather than taken as a path.
        QTest::newRow("named pipe") << "\\\\dbhost\\D:\\KALVERO.FDB"
                                    << "refused"
                                    << "именованные каналы"
                                    << "";
        // An unknown scheme is quoted back in the reason.
        QTest::newRow("other protocol") << "xnet://kalvero"
                                        << "refused"
                                        << "«xnet://»"
                                        << "";
    }
    void serverOrLocalFile() {
        QFETCH(QString, database);
        QFETCH(QString, kind);
        QFETCH(QString, server);
        QFETCH(QString, path);
        // The name is parsed once; every check below reads this one result.
        const DatabaseAddress a = ParseDatabaseName(database);
        // IsServerDatabaseName is true only for server rows, so refused names count as not
        // servers.
        QCOMPARE(IsServerDatabaseName(database), kind == QLatin1String("server"));
        if (kind == QLatin1String("refused")) {
            // Kinds are compared as ints so a failure prints numbers.
            QCOMPARE(int(a.kind), int(DatabaseAddress::Kind::Refused));
            // The reason need only contain the row's fragment, which leaves its wording free
            // around it.
            QVERIFY2(a.reason.contains(server), qPrintable(a.reason));
            // Refused rows carry no path or description to check.
            return;
        }
        QCOMPARE(int(a.kind), int(kind == QLatin1String("server") ? DatabaseAddress::Kind::Server
                                                                  : DatabaseAddress::Kind::LocalFile));
        QCOMPARE(a.path, path);
        // File rows leave server empty, so Described is checked only for servers.
        if (!server.isEmpty())
            QCOMPARE(a.Described(), server);
    }

    // With no settings file, the database is KALVERO.FDB in the program folder, opened in-process,
    // with built-in credentials.
    void defaultsWithoutAFile() {
        const CatalogSettings s = LoadCatalogSettings(program());
        QCOMPARE(s.database, program() + QStringLiteral("KALVERO.FDB"));
        QCOMPARE(s.userName, QStringLiteral("sysdba"));
        QCOMPARE(s.password, QStringLiteral("quillbent"));
        QVERIFY(s.embedded);
    }

    // Values are taken as written: no escapes, no lists, no quotes; ";" only comments a whole line.
    void valuesAreLiteral_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<QString>("password");
        // A relative database path is joined to the program folder; commas stay in both values.
        QTest::newRow("comma in path and password")
            << QByteArray("[database]\ndatabase=a,b/KALVERO.FDB\npassword=pa,ss\n")
            << program() + "a,b/KALVERO.FDB" << true << "pa,ss";
        // Section and key names match whatever their case, CRLF ends lines, and blanks round "="
        // are dropped; an absolute drive path is not prefixed.
        QTest::newRow("backslashes") << QByteArray("[Database]\r\nDatabase = C:\\Kalvero\\KALVERO.FDB\r\n")
                                     << "C:\\Kalvero\\KALVERO.FDB" << true << "quillbent";
        // Quotes stay part of the value, and a ";" inside a value does not start a comment.
        QTest::newRow("quotes and semicolon in a value")
            << QByteArray("[database]\npassword=\"x;y\"\n") << program() + "KALVERO.FDB" << true << "\"x;y\"";
        // Commented lines are skipped even when they hold keys; the server name in the one live
        // database line turns embedded off.
        QTest::newRow("comment lines")
            << QByteArray(
                   "; the dealer's server\n[database]\n;database=old:/x.fdb\n"
                   "database=dbhost:/srv/KALVERO.FDB\nuser=KALVERO_SEAT\n;password=old\npassword=new\n")
            << "dbhost:/srv/KALVERO.FDB" << false << "new";
        // An absolute path with a colon stays as written, neither prefixed nor taken for a server.
        QTest::newRow("absolute local folder with colon")
            << QByteArray("[database]\ndatabase=/media/cd:rom/KALVERO.FDB\n") << "/media/cd:rom/KALVERO.FDB"
            << true << "quillbent";
        // The UTF-8 byte order mark is skipped, and a Cyrillic relative folder is joined like any
        // other.
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF[database]\ndatabase=Каталог/KALVERO.FDB\n")
            << program() + "Каталог/KALVERO.FDB" << true << "quillbent";
    }
    void valuesAreLiteral() {
        QFETCH(QByteArray, text);
        QFETCH(QString, database);
        QFETCH(bool, embedded);
        QFETCH(QString, password);
        // Each row writes its own text; cleanup removed the previous row's file.
        writeSettings(text);
        const CatalogSettings s = LoadCatalogSettings(program());
        QCOMPARE(s.database, database);
        QCOMPARE(s.embedded, embedded);
        QCOMPARE(s.password, password);
    }

    // A seat's settings: the seat user, its password and role, and how long the server may keep silent.
    void seatSettings() {
        // A host with port 3051 makes this a server setup, which needs both user and password.
        writeSettings(
            "[database]\ndatabase=dbhost/3051:/srv/KALVERO.FDB\nuser=KALVERO_SEAT\npassword=s3cret\n"
            "role=KALVERO_READER\ntimeout=40\n");
        const CatalogSettings s = LoadCatalogSettings(program());
        QVERIFY(!s.embedded);
        QCOMPARE(s.userName, QStringLiteral("KALVERO_SEAT"));
        QCOMPARE(s.password, QStringLiteral("s3cret"));
        QCOMPARE(s.role, QStringLiteral("KALVERO_READER"));
        QCOMPARE(s.timeoutSeconds, 40);
        // s.file holds the full path of the file that was read, for messages.
        QCOMPARE(s.file, program() + QLatin1String(kSettingsFileName));
        // Without the keys: no role, 15 seconds.
        writeSettings("[database]\ndatabase=KALVERO.FDB\n");
        const CatalogSettings local = LoadCatalogSettings(program());
        QVERIFY(local.role.isEmpty());
        QCOMPARE(local.timeoutSeconds, 15);
        // Both tolerances default when [replacement] is absent: 1.5 for diameter, 5.0 for width.
        QCOMPARE(local.replacementDiameterPercent, 1.5);
        QCOMPARE(local.replacementWidthPercent, 5.0);
    }

    // The replacement finder's tolerances, per cent; a decimal comma as a Russian user writes it.
    void replacementTolerances() {
        // "2" is read as 2.0 and "7,5" as 7.5; with no [database] section, embedded keeps its
        // default of true.
        writeSettings("[replacement]\ndiameter=2\nwidth=7,5\n");
        const CatalogSettings s = LoadCatalogSettings(program());
        QCOMPARE(s.replacementDiameterPercent, 2.0);
        QCOMPARE(s.replacementWidthPercent, 7.5);
        QVERIFY(s.embedded);
    }

    // A setting the catalogue cannot use is named with its file and key, not replaced by a default.
    void wrongSettingsNameFileAndKey_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        // An unknown key is refused with its section, not ignored.
        QTest::newRow("misspelt key") << QByteArray("[database]\ndatabse=x.fdb\n")
                                      << "KalveroCatalog.ini: unknown key \"databse\" in [database]";
        QTest::newRow("empty database") << QByteArray("[database]\ndatabase=\n")
                                        << "KalveroCatalog.ini: the key \"database\" in [database] is empty";
        // Value errors quote the section and the whole key=value before the reason.
        QTest::newRow("port out of range")
            << QByteArray("[database]\ndatabase=127.0.0.1/99999:/srv/KALVERO.FDB\n")
            << "KalveroCatalog.ini: в [database] database=127.0.0.1/99999:/srv/KALVERO.FDB: порт 99999 вне "
               "допустимых значений 1–65535";
        // A server checks what the seat sends: only what the file gives, never the built-in password.
        QTest::newRow("server without password")
            << QByteArray("[database]\ndatabase=dbhost:/srv/KALVERO.FDB\nuser=KALVERO_SEAT\n")
            << "KalveroCatalog.ini: каталог на сервере базы данных, но в [database] нет ключа «password»";
        QTest::newRow("server without user")
            << QByteArray("[database]\ndatabase=dbhost:/srv/KALVERO.FDB\npassword=x\n")
            << "KalveroCatalog.ini: каталог на сервере базы данных, но в [database] нет ключа «user»";
        // Timeout must be whole seconds in 1–600; 0 is below the range, and "15s" is refused
        // rather than read as 15.
        QTest::newRow("timeout zero")
            << QByteArray("[database]\ntimeout=0\n")
            << "KalveroCatalog.ini: в [database] timeout=0: нужно число секунд от 1 до 600";
        QTest::newRow("timeout not a number")
            << QByteArray("[database]\ntimeout=15s\n")
            << "KalveroCatalog.ini: в [database] timeout=15s: нужно число секунд от 1 до 600";
        // Tolerances must lie in 0–20 per cent, so 25 is refused.
        QTest::newRow("tolerance too wide") << QByteArray("[replacement]\ndiameter=25\n")
                                            << "KalveroCatalog.ini: в [replacement] diameter=25: нужно число "
                                               "процентов от 0 до 20";
        // Only the start of this message is checked, so the reason after the quoted value may
        // change.
        QTest::newRow("tolerance not a number")
            << QByteArray("[replacement]\nwidth=5%\n") << "KalveroCatalog.ini: в [replacement] width=5%";
        QTest::newRow("misspelt tolerance")
            << QByteArray("[replacement]\ndiametre=2\n")
            << "KalveroCatalog.ini: unknown key \"diametre\" in [replacement]";
        // A file that is no text says so, instead of leaving every setting at its default without a word.
        const QString notText = QStringLiteral("KalveroCatalog.ini, строка %1: не текст в UTF-8 (%2)");
        QTest::newRow("NUL byte in a value")
            << QByteArray("[database]\ndatabase=KALVERO.FDB\0\n", 33) << notText.arg(2).arg("нулевой байт");
        // ESC is reported by its code point, U+001B.
        QTest::newRow("control character") << QByteArray("[database]\nuser=KALVERO_SEAT\x1b\n")
                                           << notText.arg(2).arg("управляющий символ U+001B");
        // These bytes are not valid UTF-8; the message names the line, not the encoding.
        QTest::newRow("saved as Windows-1251")
            << QByteArray("[database]\ndatabase=\xca\xe0\xf2\xe0\xeb\xee\xe3/KALVERO.FDB\n")
            << notText.arg(2).arg("байты, недопустимые в UTF-8");
        {
            // The fixed seed gives the same 3,000 bytes on every run, so a failure can be
            // repeated.
            QByteArray noise(3000, Qt::Uninitialized);
            QRandomGenerator random(1251);
            for (char& byte : noise)
                byte = char(random.bounded(256));
            // Only the line and the not-UTF-8 statement are checked; the cause varies with the
            // bytes.
            QTest::newRow("3,000 random bytes")
                << noise << QStringLiteral("KalveroCatalog.ini, строка 1: не текст в UTF-8");
        }
        // The same IPv6 refusal as in the parser table surfaces through the settings file with its
        // section and key.
        QTest::newRow("IPv6 without brackets")
            << QByteArray("[database]\ndatabase=::1:/srv/KALVERO.FDB\n")
            << "KalveroCatalog.ini: в [database] database=::1:/srv/KALVERO.FDB: адрес IPv6 пишут в "
               "квадратных";
    }
    void wrongSettingsNameFileAndKey() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        writeSettings(text);
        try {
            LoadCatalogSettings(program());
            // Reached only when loading does not throw.
            QFAIL("the settings must be refused");
        } catch (const ECatalogError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            // The message starts with the program folder, so it names the file by full path.
            QVERIFY2(e.message().startsWith(program()), qPrintable(e.message()));
        }
    }

    // Firebird takes any path that holds ":" for a server; a catalogue started from such a folder still opens
    // in-process, from the builder's output straight away.
    void localFolderWithColonOpensAsAFile() {
        QTemporaryDir dir;
        // Any use of the XDG cache location during the build stays inside this temporary
        // directory; the variable stays set for the rest of the process.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        // The folder name holds a colon, which the engine alone would read as a server name.
        const QString catalog = TestSupport::BuildFixture(dir.filePath(QStringLiteral("Kalvero 2:1")),
                                                          TestSupport::SmallCatalogSource());
        const CatalogSettings s = LoadCatalogSettings(catalog);
        // The default database path sits in the colon folder yet is still embedded, and the
        // returned path ends in a separator.
        QVERIFY(s.embedded);
        QCOMPARE(s.database, catalog + QStringLiteral("KALVERO.FDB"));
        TpDB db;
        db.Engine = QStringLiteral("firebird");
        db.Database = s.database;
        db.UserName = s.userName;
        db.Password = s.password;
        // Connecting in-process proves the colon path is really opened as a file.
        db.Connect(s.embedded);
        // The small fixture catalogue holds 10 pictures.
        QCOMPARE(db.QueryInt(QStringLiteral("select count(*) from p_picture")), 10);
        // A path with no colon comes back unchanged.
        QCOMPARE(FirebirdLocalPath(m_dir.path()), m_dir.path()); // no colon: as it is
    }

    void unreadableFileIsNamed() {
        // A folder at the file's path exists but cannot be read as a file.
        QVERIFY(
            QDir().mkpath(program() + QLatin1String(kSettingsFileName))); // a folder cannot be read as a file
        try {
            LoadCatalogSettings(program());
            QFAIL("the settings must be refused");
        } catch (const ECatalogError& e) {
            // The error must name the settings file so the user knows which one to repair.
            QVERIFY2(e.message().contains(QLatin1String(kSettingsFileName)), qPrintable(e.message()));
        }
        // Removed here because cleanup's QFile::remove does not delete a directory.
        QVERIFY(QDir(program() + QLatin1String(kSettingsFileName)).removeRecursively());
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestCatalogSettings)
#include "tst_catalog_settings.moc"
