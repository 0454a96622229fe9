/*
 * Starts a private MariaDB server from a temporary data folder and runs the TpDB connection object
 * against it over a loopback TCP port. initTestCase must run first: it skips when the server tools
 * are missing, initialises the data folder, starts the server, polls until a root client query
 * succeeds, and creates a database, a SELECT-only user and a two-row table. Each test builds its
 * own TpDB with the mysql engine and the shared port, and cleanupTestCase stops the server,
 * killing it if it has not ended after 30 seconds.
 */
#include "common/Errors.h"
#include "data/uPDB.h"

#include <QTcpServer>
#include <QtTest>

// Runs the connection object against a real MariaDB server that the test starts on loopback in a temporary
// data folder and stops at the end.
class TestTpdbMysql final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Runs from initTestCase to cleanupTestCase; its merged output is what the readiness check
    // prints when the server never answers.
    QProcess m_server;
    int m_port = 0;
    // Root logs in only through this socket, because the data folder is initialised with socket
    // authentication for root.
    QString m_socket;

    // Success needs both a normal exit and exit code 0; the client's stderr goes to error either
    // way, so callers can print it.
    bool runClient(const QString& sql, QString* error) {
        QProcess client;
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--protocol=socket"), QStringLiteral("--socket=") + m_socket,
                      QStringLiteral("-uroot"), QStringLiteral("-e"), sql});
        client.waitForFinished(30000);
        *error = QString::fromUtf8(client.readAllStandardError());
        return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    }

private slots:
    void initTestCase() {
        // Each tool is looked up on PATH and then in /usr/sbin; any one missing skips every test
        // instead of failing.
        for (const char* tool : {"mariadb-install-db", "mariadbd", "mariadb"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() &&
                QStandardPaths::findExecutable(QString::fromLatin1(tool), {QStringLiteral("/usr/sbin")})
                    .isEmpty())
                QSKIP(qPrintable(
                    QStringLiteral("%1 is not installed (package mariadb-server)").arg(QLatin1String(tool))));
        QVERIFY(m_dir.isValid());
        const QString data = m_dir.filePath(QStringLiteral("data"));
        m_socket = m_dir.filePath(QStringLiteral("mysqld.sock"));
        QProcess install;
        install.start(QStringLiteral("mariadb-install-db"),
                      {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                       QStringLiteral("--user=") + qEnvironmentVariable("USER", QStringLiteral("root")),
                       QStringLiteral("--auth-root-authentication-method=socket"),
                       QStringLiteral("--skip-test-db")});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
        {
            // Listening on port 0 lets the system pick a free port; the listener closes at the end
            // of the block so mariadbd can bind the same port.
            QTcpServer probe; // a free loopback port
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            m_port = probe.serverPort();
        }
        QString mariadbd = QStandardPaths::findExecutable(QStringLiteral("mariadbd"));
        if (mariadbd.isEmpty())
            mariadbd =
                QStandardPaths::findExecutable(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin")});
        QStringList args{QStringLiteral("--no-defaults"),
                         QStringLiteral("--datadir=") + data,
                         QStringLiteral("--socket=") + m_socket,
                         QStringLiteral("--port=%1").arg(m_port),
                         QStringLiteral("--bind-address=127.0.0.1"),
                         QStringLiteral("--skip-name-resolve"),
                         QStringLiteral("--pid-file=") + m_dir.filePath(QStringLiteral("mysqld.pid"))};
        // mariadbd will not start as root unless it is told to run as root.
        if (geteuid() == 0)
            args << QStringLiteral("--user=root");
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(mariadbd, args);
        QVERIFY(m_server.waitForStarted());
        QString error;
        bool ready = false;
        // Up to 120 tries of 250 ms, about 30 seconds; ready means the socket file exists and
        // "select 1" succeeds.
        for (int i = 0; i < 120 && !ready; ++i) {
            QTest::qWait(250);
            ready = QFileInfo::exists(m_socket) && runClient(QStringLiteral("select 1"), &error);
        }
        QVERIFY2(ready, m_server.readAll().constData());
        QVERIFY2(
            runClient(
                QStringLiteral(
                    "CREATE DATABASE kalvero CHARACTER SET utf8mb4;"
                    "CREATE USER 'kalvero'@'127.0.0.1' IDENTIFIED BY 'quillbent';"
                    "GRANT SELECT ON kalvero.* TO 'kalvero'@'127.0.0.1';"
                    "CREATE TABLE kalvero.p_makers (nid_site INT PRIMARY KEY, cNM_maker_short VARCHAR(60));"
                    "INSERT INTO kalvero.p_makers VALUES (2, 'Trelleborg'), (5, 'Белшина');"),
                &error),
            qPrintable(error));
    }

    void cleanupTestCase() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(30000))
                m_server.kill();
        }
    }

    void connectsAndQueries() {
        TpDB db;
        db.Engine = QStringLiteral("mysql");
        // The port travels in the server string as host:port.
        db.Server = QStringLiteral("127.0.0.1:%1").arg(m_port);
        db.Database = QStringLiteral("kalvero");
        db.UserName = QStringLiteral("kalvero");
        db.Password = QStringLiteral("quillbent");
        db.Connect(false);
        QVERIFY(db.isConnected());
        auto ds =
            db.OpenQuery(QStringLiteral("select nid_site, cNM_maker_short from p_makers order by nid_site"));
        QCOMPARE(ds->recordCount(), 2);
        ds->next();
        // Ordered by nid_site, the second row is site 5, whose non-ASCII name checks utf8mb4 end
        // to end; the upper-case field name expects a case-insensitive lookup.
        QCOMPARE(ds->fieldByName(QStringLiteral("CNM_MAKER_SHORT")).toString(), QStringLiteral("Белшина"));
        // No row has nid_site 7, so QueryInt returns -1 for an empty result.
        QCOMPARE(db.QueryInt(QStringLiteral("select nid_site from p_makers where nid_site = 7")), -1);
        auto source = db.OpenDataSource(QStringLiteral("select * from p_makers"));
        QVERIFY(source->hasDataSet() && !source->isEmpty());
    }

    void wrongPasswordReachesCaller() {
        TpDB db;
        db.Engine = QStringLiteral("mysql");
        db.Server = QStringLiteral("127.0.0.1:%1").arg(m_port);
        db.Database = QStringLiteral("kalvero");
        db.UserName = QStringLiteral("kalvero");
        db.Password = QStringLiteral("wrong");
        try {
            db.Connect(false);
            QFAIL("a wrong password must fail");
        } catch (const ECatalogError& e) {
            QVERIFY2(e.message().contains(QLatin1String("Access denied")), qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1String("wrong"))); // the secret is not in the message
        }
    }
};

QTEST_GUILESS_MAIN(TestTpdbMysql)
#include "tst_tpdb_mysql.moc"
