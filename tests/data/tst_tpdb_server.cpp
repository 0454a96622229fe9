// The connection object against a real Firebird server: a private server (tests/support/firebird_server.sh)
// on a loopback port of its own serves a catalogue while the embedded engine, set up as the catalogue sets it
// up for a read-only file, has another copy open in the same process. Then the server stops under an open
// connection.
#include "common/Errors.h"
#include "data/ConnectionLost.h"
#include "data/DatabaseAddress.h"
#include "data/EmbeddedEngine.h"
#include "data/uPDB.h"

#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

constexpr char kServerScript[] = KALVERO_SOURCE_DIR "/tests/support/firebird_server.sh";

// Runs the server script; its exit status, with stdout and stderr into the given texts.
int RunServerScript(const QStringList& args, QString* out, QString* err) {
    QProcess script;
    script.start(QStringLiteral("bash"), QStringList{QString::fromLatin1(kServerScript)} + args);
    if (!script.waitForFinished(120000))
        return -1;
    *out = QString::fromLocal8Bit(script.readAllStandardOutput()).trimmed();
    *err = QString::fromLocal8Bit(script.readAllStandardError()).trimmed();
    return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
}

} // namespace

class TestTpdbServer final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_local;  // the embedded engine's copy
    QString m_served; // the server's copy
    QString m_server; // "127.0.0.1/PORT"

    std::unique_ptr<TpDB> connect(const QString& database, bool embedded,
                                  const QString& password = QStringLiteral("quillbent")) {
        auto db = std::make_unique<TpDB>();
        db->Engine = QStringLiteral("firebird");
        db->Database = database;
        db->UserName = QStringLiteral("sysdba");
        db->Password = password;
        db->Connect(embedded);
        return db;
    }

    void stopServer() {
        QString out, err;
        RunServerScript({QStringLiteral("stop"), m_dir.filePath(QStringLiteral("server"))}, &out, &err);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QString out, err;
        const int started =
            RunServerScript({QStringLiteral("start"), m_dir.filePath(QStringLiteral("server"))}, &out, &err);
        if (started == 77)
            QSKIP(qPrintable(err));
        QVERIFY2(started == 0, qPrintable(err));
        m_server = QStringLiteral("127.0.0.1/") + out;
        // Built by the builder program, so that the client library is not loaded here before the embedded
        // engine is set up.
        const QString catalog = m_dir.filePath(QStringLiteral("catalog"));
        QProcess builder;
        builder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        builder.start(
            QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalogBuilder"),
            QStringList(::geteuid() == 0 ? QStringList{QStringLiteral("--allow-root")} : QStringList()) +
                QStringList{QStringLiteral("--synthetic"), QStringLiteral("6"),
                            QStringLiteral("--sizes-per-pattern"), QStringLiteral("3"),
                            QStringLiteral("unused"), catalog});
        QVERIFY(builder.waitForFinished(120000) && builder.exitCode() == 0);
        m_local = catalog + QStringLiteral("/KALVERO.FDB");
        // The server opens its file exclusively: the embedded engine reads a copy of its own.
        m_served = m_dir.filePath(QStringLiteral("served.fdb"));
        QVERIFY(QFile::copy(m_local, m_served));
        PrepareEmbeddedEngine(m_dir.filePath(QStringLiteral("state")), m_local);
        QVERIFY2(qEnvironmentVariable("FIREBIRD").endsWith(QLatin1String("/engine")),
                 "the read-only catalogue's engine folder is in place");
    }

    void cleanupTestCase() { stopServer(); }

    // One process, both ways at once: the embedded engine's own configuration leaves the server's name to the
    // remote provider, and the server really serves it (a TCP attachment, not the file opened by path).
    void embeddedAndServerSideBySide() {
        auto local = connect(m_local, true);
        auto served = connect(m_server + QLatin1Char(':') + m_served, false);
        const QString count = QStringLiteral("select count(*) from p_picture");
        QVERIFY(local->QueryInt(count) > 0);
        QCOMPARE(served->QueryInt(count), local->QueryInt(count));
        QString protocol;
        served->QueryString(QStringLiteral("select mon$remote_protocol from mon$attachments "
                                           "where mon$attachment_id = current_connection"),
                            protocol);
        QCOMPARE(protocol.trimmed(), QStringLiteral("TCPv4"));
        auto source = served->OpenDataSource(QStringLiteral("select * from p_picture order by nid_picture"));
        QVERIFY(source && !source->isEmpty());
    }

    void serverErrorsReachTheCaller_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password") << QStringLiteral("%1:%2") << QStringLiteral("wrong")
                                        << QStringLiteral("user name and password are not defined");
        QTest::newRow("no such file on the server")
            << QStringLiteral("%1:%2.missing") << QStringLiteral("quillbent") << QStringLiteral("I/O error");
        QTest::newRow("nobody on the port") << QStringLiteral("127.0.0.1/1:%2") << QStringLiteral("quillbent")
                                            << QStringLiteral("Unable to complete network request");
    }
    void serverErrorsReachTheCaller() {
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        const QString name = database.contains(QLatin1String("%1")) ? database.arg(m_server, m_served)
                                                                    : database.arg(m_served);
        try {
            connect(name, false, password);
            QFAIL("the connection must fail");
        } catch (const ECatalogError& e) {
            QVERIFY2(e.details().contains(expected), qPrintable(e.details())); // the engine's words, apart
            QVERIFY(!e.message().contains(QLatin1String("wrong"))); // the secret is not in the message
            QVERIFY(!e.details().contains(QLatin1String("wrong")));
            // The server is named with its port, which the engine's own text leaves out.
            QVERIFY2(e.message().contains(ParseDatabaseName(name).Described()), qPrintable(e.message()));
        }
    }

    // A bad statement is an ordinary error; the connection goes on.
    void badStatementKeepsTheConnection() {
        auto served = connect(m_server + QLatin1Char(':') + m_served, false);
        try {
            served->OpenQuery(QStringLiteral("select no_such_column from p_picture"));
            QFAIL("the statement must fail");
        } catch (const EConnectionLost& e) {
            QFAIL(qPrintable(QStringLiteral("taken for a lost connection: ") + e.message()));
        } catch (const ECatalogError& e) {
            QVERIFY2(e.message().contains(QLatin1String("NO_SUCH_COLUMN")), qPrintable(e.message()));
        }
        QVERIFY(served->QueryInt(QStringLiteral("select count(*) from p_picture")) > 0);
    }

    // Last: the server stops under open connections. Every query over it reports the lost connection; the
    // embedded one is not touched.
    void stoppedServerIsALostConnection() {
        auto local = connect(m_local, true);
        auto served = connect(m_server + QLatin1Char(':') + m_served, false);
        auto served2 = connect(m_server + QLatin1Char(':') + m_served, false);
        QVERIFY(served->QueryInt(QStringLiteral("select count(*) from p_picture")) > 0);
        stopServer();
        QVERIFY_THROWS_EXCEPTION(EConnectionLost,
                                 served->OpenQuery(QStringLiteral("select count(*) from p_picture")));
        QVERIFY_THROWS_EXCEPTION(EConnectionLost,
                                 served2->OpenDataSource(QStringLiteral("select * from p_picture")));
        QVERIFY(local->QueryInt(QStringLiteral("select count(*) from p_picture")) > 0);
    }
};

QTEST_GUILESS_MAIN(TestTpdbServer)
#include "tst_tpdb_server.moc"
