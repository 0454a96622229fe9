#include "TestSupport.h"
#include "common/Errors.h"
#include "data/CatalogSettings.h"
#include "data/uPDB.h"

#include <QtTest>

class TestCatalogSettings final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString program() const { return m_dir.path() + QLatin1Char('/'); }

    void writeSettings(const QByteArray& text) {
        QFile f(program() + QLatin1String(kSettingsFileName));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void cleanup() { QFile::remove(program() + QLatin1String(kSettingsFileName)); }

    void serverOrLocalFile_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("server");
        QTest::newRow("host and path") << "dbhost:/srv/kalvero/KALVERO.FDB" << true;
        QTest::newRow("dotted host") << "db.kalvero.example:/srv/KALVERO.FDB" << true;
        QTest::newRow("address") << "192.168.1.5:/srv/KALVERO.FDB" << true;
        QTest::newRow("host and port") << "dbhost/3051:/srv/KALVERO.FDB" << true;
        QTest::newRow("host and service") << "dbhost/gds_db:/srv/KALVERO.FDB" << true;
        QTest::newRow("host and Windows path") << "dbhost:D:\\Kalvero\\KALVERO.FDB" << true;
        QTest::newRow("IPv6") << "[::1]:/srv/KALVERO.FDB" << true;
        QTest::newRow("absolute path") << "/srv/kalvero/KALVERO.FDB" << false;
        QTest::newRow("folder with colon") << "/media/cd:rom/KALVERO.FDB" << false;
        QTest::newRow("program folder with colon") << "/home/a/Kalvero 2:1/KALVERO.FDB" << false;
        QTest::newRow("relative with colon after a folder") << "data/sub/x:KALVERO.FDB" << false;
        QTest::newRow("drive letter") << "C:\\Kalvero\\KALVERO.FDB" << false;
        QTest::newRow("drive letter, slash") << "C:/Kalvero/KALVERO.FDB" << false;
        QTest::newRow("backslash before colon") << "a\\b:c.fdb" << false;
        QTest::newRow("plain file name") << "KALVERO.FDB" << false;
        QTest::newRow("nothing after the colon") << "dbhost:" << false;
        QTest::newRow("leading colon") << ":KALVERO.FDB" << false;
        QTest::newRow("blank in host") << "db host:/srv/KALVERO.FDB" << false;
    }
    void serverOrLocalFile() {
        QFETCH(QString, database);
        QFETCH(bool, server);
        QCOMPARE(IsServerDatabaseName(database), server);
    }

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
        QTest::newRow("comma in path and password")
            << QByteArray("[database]\ndatabase=a,b/KALVERO.FDB\npassword=pa,ss\n")
            << program() + "a,b/KALVERO.FDB" << true << "pa,ss";
        QTest::newRow("backslashes") << QByteArray("[Database]\r\nDatabase = C:\\Kalvero\\KALVERO.FDB\r\n")
                                     << "C:\\Kalvero\\KALVERO.FDB" << true << "quillbent";
        QTest::newRow("quotes and semicolon in a value")
            << QByteArray("[database]\npassword=\"x;y\"\n") << program() + "KALVERO.FDB" << true << "\"x;y\"";
        QTest::newRow("comment lines")
            << QByteArray("; the dealer's server\n[database]\n;database=old:/x.fdb\n"
                          "database=dbhost:/srv/KALVERO.FDB\n")
            << "dbhost:/srv/KALVERO.FDB" << false << "quillbent";
        QTest::newRow("absolute local folder with colon")
            << QByteArray("[database]\ndatabase=/media/cd:rom/KALVERO.FDB\n") << "/media/cd:rom/KALVERO.FDB"
            << true << "quillbent";
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF[database]\ndatabase=Каталог/KALVERO.FDB\n")
            << program() + "Каталог/KALVERO.FDB" << true << "quillbent";
    }
    void valuesAreLiteral() {
        QFETCH(QByteArray, text);
        QFETCH(QString, database);
        QFETCH(bool, embedded);
        QFETCH(QString, password);
        writeSettings(text);
        const CatalogSettings s = LoadCatalogSettings(program());
        QCOMPARE(s.database, database);
        QCOMPARE(s.embedded, embedded);
        QCOMPARE(s.password, password);
    }

    // A setting the catalogue cannot use is named with its file and key, not replaced by a default.
    void wrongSettingsNameFileAndKey_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("misspelt key") << QByteArray("[database]\ndatabse=x.fdb\n")
                                      << "KalveroCatalog.ini: unknown key \"databse\" in [database]";
        QTest::newRow("empty database") << QByteArray("[database]\ndatabase=\n")
                                        << "KalveroCatalog.ini: the key \"database\" in [database] is empty";
    }
    void wrongSettingsNameFileAndKey() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        writeSettings(text);
        try {
            LoadCatalogSettings(program());
            QFAIL("the settings must be refused");
        } catch (const ECatalogError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QVERIFY2(e.message().startsWith(program()), qPrintable(e.message()));
        }
    }

    // Firebird takes any path that holds ":" for a server; a catalogue started from such a folder still opens
    // in-process, from the builder's output straight away.
    void localFolderWithColonOpensAsAFile() {
        QTemporaryDir dir;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        const QString catalog = TestSupport::BuildFixture(dir.filePath(QStringLiteral("Kalvero 2:1")),
                                                          TestSupport::SmallCatalogSource());
        const CatalogSettings s = LoadCatalogSettings(catalog);
        QVERIFY(s.embedded);
        QCOMPARE(s.database, catalog + QStringLiteral("KALVERO.FDB"));
        TpDB db;
        db.Engine = QStringLiteral("firebird");
        db.Database = s.database;
        db.UserName = s.userName;
        db.Password = s.password;
        db.Connect(s.embedded);
        QCOMPARE(db.QueryInt(QStringLiteral("select count(*) from p_picture")), 10);
        QCOMPARE(FirebirdLocalPath(m_dir.path()), m_dir.path()); // no colon: as it is
    }

    void unreadableFileIsNamed() {
        QVERIFY(
            QDir().mkpath(program() + QLatin1String(kSettingsFileName))); // a folder cannot be read as a file
        try {
            LoadCatalogSettings(program());
            QFAIL("the settings must be refused");
        } catch (const ECatalogError& e) {
            QVERIFY2(e.message().contains(QLatin1String(kSettingsFileName)), qPrintable(e.message()));
        }
        QVERIFY(QDir(program() + QLatin1String(kSettingsFileName)).removeRecursively());
    }
};

QTEST_GUILESS_MAIN(TestCatalogSettings)
#include "tst_catalog_settings.moc"
