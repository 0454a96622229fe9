// The connection object against a real Firebird server: a private server (tests/support/firebird_server.sh)
// on a loopback port of its own serves a catalogue while the embedded engine, set up as the catalogue sets it
// up for a read-only file, has another copy open in the same process. A seat reads as the builder's seat
// user with the reader role and can do nothing else; a stalled server keeps the caller's event loop
// running; a restarted server is reached again; a statement leaves nothing open on the server; one action's
// statements share one transaction. Last, the server stops for good under an open connection.
#include "FirebirdServer.h"
#include "common/Errors.h"
#include "data/ConnectionLost.h"
#include "data/ConnectionThread.h"
#include "data/DatabaseAddress.h"
#include "data/EmbeddedEngine.h"
#include "data/ServerWait.h"
#include "data/uPDB.h"

#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Records what a wait showed and answers the question as told.
class TRecordingPresenter final : public IServerWaitPresenter {
public:
    int started = 0;
    int ended = 0;
    QStringList asked;
    std::function<bool()> answer = [] { return false; };
    TRecordingPresenter() { InstallServerWaitPresenter(this); }
    ~TRecordingPresenter() override { InstallServerWaitPresenter(nullptr); }
    void waitStarted(const QString&) override { ++started; }
    void waitEnded() override { ++ended; }
    bool askRetry(const QString& text) override {
        asked << text;
        return answer();
    }
};

constexpr char kSeatPassword[] = "seat-secret";

// A Firebird tool run as the seat user: credentials in the environment, as the dealer's scripts give them.
int RunAsSeat(const QString& tool, const QStringList& args, const QByteArray& input, QString* output) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("KALVERO_SEAT"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QLatin1String(kSeatPassword));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    *output = QString::fromLocal8Bit(p.readAll());
    return p.exitCode();
}

} // namespace

class TestTpdbServer final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_local;  // the embedded engine's copy
    QString m_served; // the server's copy
    QString m_server; // "127.0.0.1/PORT"
    QString m_adminPassword;
    QString m_firstAddSaid; // the builder's words when it made the seat user
    std::unique_ptr<TestFirebirdServer> m_firebird;

    std::unique_ptr<TpDB> connect(const QString& database, bool embedded,
                                  const QString& password = QString()) {
        auto db = std::make_unique<TpDB>();
        db->Engine = QStringLiteral("firebird");
        db->Database = database;
        db->UserName = QStringLiteral("sysdba");
        db->Password = password.isNull() ? m_adminPassword : password;
        db->Connect(embedded);
        return db;
    }

    std::unique_ptr<TpDB> connectSeat(int timeoutSeconds = 15,
                                      const QString& password = QLatin1String(kSeatPassword)) {
        auto db = std::make_unique<TpDB>();
        db->Engine = QStringLiteral("firebird");
        db->Database = served();
        db->UserName = QStringLiteral("KALVERO_SEAT");
        db->Password = password;
        db->Role = QStringLiteral("KALVERO_READER");
        db->ServerTimeoutSeconds = timeoutSeconds;
        db->Connect(false);
        return db;
    }

    QString served() const { return m_server + QLatin1Char(':') + m_served; }
    static QString builderProgram() { return QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalogBuilder"); }

    pid_t serverPid() const { return m_firebird->pid(); }
    void stopServer() { m_firebird->stop(); }
    bool startServer(QString* err) { return m_firebird->start(err); }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_firebird = std::make_unique<TestFirebirdServer>(m_dir.filePath(QStringLiteral("server")));
        QString err;
        bool skipped = false;
        if (!m_firebird->start(&err, &skipped)) {
            if (skipped)
                QSKIP(qPrintable(err));
            QFAIL(qPrintable(err));
        }
        m_server = m_firebird->address();
        m_adminPassword = m_firebird->adminPassword();
        QVERIFY(!m_adminPassword.isEmpty());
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
        // The shop's seat user, made as the dealer makes it: passwords in the environment.
        QVERIFY(m_firebird->addSeatUser(builderProgram(), QLatin1String(kSeatPassword), &m_firstAddSaid));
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
            << QStringLiteral("%1:%2.missing") << QString() << QStringLiteral("I/O error");
        QTest::newRow("nobody on the port") << QStringLiteral("127.0.0.1/1:%2") << QString()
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

    // The seat reads with its role, and can do none of what the server's administrator could.
    void seatOnlyReads() {
        auto seat = connectSeat();
        const int patterns = seat->QueryInt(QStringLiteral("select count(*) from p_picture"));
        QVERIFY(patterns > 0);
        auto sizes = seat->OpenDataSource(QStringLiteral("select * from p_size order by nid_size"));
        QVERIFY(sizes && !sizes->isEmpty());
        QVERIFY(seat->QueryInt(QStringLiteral("select count(*) from k_sizelists")) > 0);
        QVERIFY(seat->QueryInt(QStringLiteral("select count(*) from k_techload")) > 0);

        // The same user without the role reads nothing: the rights are the role's alone.
        auto bare = std::make_unique<TpDB>();
        bare->Engine = QStringLiteral("firebird");
        bare->Database = served();
        bare->UserName = QStringLiteral("KALVERO_SEAT");
        bare->Password = QLatin1String(kSeatPassword);
        bare->Connect(false);
        try {
            bare->QueryInt(QStringLiteral("select count(*) from p_picture"));
            QFAIL("read without the role");
        } catch (const ECatalogError& e) {
            QVERIFY2(e.message().contains(QLatin1String("no permission for SELECT")),
                     qPrintable(e.message()));
        }

        const QString serverName = m_server + QStringLiteral(":service_mgr");
        struct Attempt {
            const char* what;
            QString tool;
            QStringList args;
            QByteArray input;
        };
        const QVector<Attempt> attempts{
            {"change a size",
             QStringLiteral("isql-fb"),
             {QStringLiteral("-q"), QStringLiteral("-role"), QStringLiteral("KALVERO_READER"), served()},
             "update p_size set cnm_size = 'TAMPERED'; commit;\n"},
            {"switch the file to read-write",
             QStringLiteral("gfix"),
             {QStringLiteral("-mode"), QStringLiteral("read_write"), served()},
             {}},
            {"shut the database down",
             QStringLiteral("gfix"),
             {QStringLiteral("-shut"), QStringLiteral("single"), QStringLiteral("-force"),
              QStringLiteral("0"), served()},
             {}},
            {"create a user",
             QStringLiteral("fbsvcmgr"),
             {serverName, QStringLiteral("action_add_user"), QStringLiteral("sec_username"),
              QStringLiteral("INTRUDER"), QStringLiteral("sec_password"), QStringLiteral("not-a-secret")},
             {}},
        };
        for (const Attempt& a : attempts) {
            QString output;
            const int status = RunAsSeat(a.tool, a.args, a.input, &output);
            // isql goes on after a failed statement; its message tells.
            const bool refused = status != 0 || output.contains(QLatin1String("Statement failed"));
            QVERIFY2(refused,
                     qPrintable(QStringLiteral("%1 was allowed: %2").arg(QLatin1String(a.what), output)));
        }
        // Nothing changed behind the refusals.
        auto admin = connect(served(), false);
        QCOMPARE(admin->QueryInt(QStringLiteral("select count(*) from p_size where cnm_size = 'TAMPERED'")),
                 0);
        QCOMPARE(admin->QueryInt(
                     QStringLiteral("select count(*) from sec$users where sec$user_name = 'INTRUDER'")),
                 0);
        QCOMPARE(admin->QueryInt(QStringLiteral("select mon$read_only from mon$database")), 1);
        QCOMPARE(admin->QueryInt(QStringLiteral("select mon$shutdown_mode from mon$database")), 0);
        QCOMPARE(seat->QueryInt(QStringLiteral("select count(*) from p_picture")), patterns);
    }

    // The dealer runs --add-seat-user again for a new password: the user is there, so its password changes;
    // the old one opens nothing any more. Last, the first password again for the cases that follow.
    void addingTheSeatUserAgainChangesItsPassword() {
        const QString changed = QStringLiteral("changed-seat-secret");
        for (const QString& password : {changed, QString::fromLatin1(kSeatPassword)}) {
            QString said;
            QVERIFY2(m_firebird->addSeatUser(builderProgram(), password, &said), qPrintable(said));
            QVERIFY2(m_firstAddSaid.contains(QLatin1String("seat user KALVERO_SEAT added")),
                     qPrintable(m_firstAddSaid));
            QVERIFY2(said.contains(QLatin1String("seat user KALVERO_SEAT: password changed")),
                     qPrintable(said));
            const QString other = password == changed ? QString::fromLatin1(kSeatPassword) : changed;
            QVERIFY(connectSeat(15, password)->QueryInt(QStringLiteral("select count(*) from p_picture")) >
                    0);
            try {
                connectSeat(15, other);
                QFAIL("the previous password still opens the catalogue");
            } catch (const ECatalogError& e) {
                QVERIFY2(e.details().contains(QLatin1String("user name and password are not defined")),
                         qPrintable(e.details()));
            }
        }
    }

    // A statement is fetched whole and ended: an idle seat holds no transaction or open statement on the
    // server.
    void nothingStaysOpenBetweenStatements() {
        auto seat = connectSeat();
        const int attachment = seat->QueryInt(QStringLiteral("select current_connection from rdb$database"));
        auto list = seat->OpenDataSource(QStringLiteral("select * from p_size order by nid_size"));
        QVERIFY(list && list->model()->rowCount() > 0);
        auto details = seat->OpenQuery(QStringLiteral("select * from p_picture"));
        QVERIFY(details && details->recordCount() > 0);
        auto admin = connect(served(), false);
        QCOMPARE(admin->QueryInt(
                     QStringLiteral("select count(*) from mon$transactions where mon$attachment_id = %1")
                         .arg(attachment)),
                 0);
        QCOMPARE(
            admin->QueryInt(QStringLiteral("select count(*) from mon$statements where mon$attachment_id = %1 "
                                           "and mon$state <> 0")
                                .arg(attachment)),
            0);
    }

    // A server that stops answering (SIGSTOP) keeps the caller's event loop running; the user is asked once
    // the time is up. Giving up is the lost connection, told already; trying again takes the answer of a
    // server that came back meanwhile.
    void stalledServerKeepsTheLoopRunning() {
        auto seat = connectSeat(2);
        const QString count = QStringLiteral("select count(*) from p_picture");
        const int patterns = seat->QueryInt(count);
        TRecordingPresenter presenter;
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(50);
        const pid_t pid = pid_t(serverPid());
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
        try {
            seat->QueryInt(count);
            QFAIL("a silent server answered");
        } catch (const EConnectionLost& e) {
            QVERIFY(e.told());
        }
        QVERIFY2(ticks > 5, qPrintable(QString::number(ticks))); // the loop ran all the while
        QCOMPARE(presenter.started, 1);
        QCOMPARE(presenter.ended, 1);
        QCOMPARE(presenter.asked.size(), 1);
        QVERIFY2(presenter.asked.first().contains(ParseDatabaseName(served()).Described()),
                 qPrintable(presenter.asked.first()));

        presenter.answer = [pid] {
            ::kill(pid, SIGCONT);
            return true;
        };
        QCOMPARE(seat->QueryInt(count), patterns);
        QCOMPARE(presenter.asked.size(), 2);
        QCOMPARE(presenter.started, presenter.ended);
    }

    // The statements of one action share one transaction on a server, nested actions joining it; once the
    // action ends it is committed (the server lists it no more) and every statement runs in its own again.
    void oneActionReadsInOneTransaction() {
        auto seat = connectSeat();
        const QString current = QStringLiteral("select current_transaction from rdb$database");
        int shared = 0;
        {
            TReadTogether together(seat.get());
            shared = seat->QueryInt(current);
            QCOMPARE(seat->QueryInt(current), shared);
            {
                TReadTogether nested(seat.get());
                QCOMPARE(seat->QueryInt(current), shared);
            }
            QCOMPARE(seat->QueryInt(current), shared);
        }
        const int alone = seat->QueryInt(current);
        QVERIFY(alone != shared);
        QVERIFY(seat->QueryInt(current) != alone);
        QCOMPARE(seat->QueryInt(
                     QStringLiteral("select count(*) from mon$transactions where mon$transaction_id = %1")
                         .arg(shared)),
                 0);
    }

    // A server restart under an open connection costs the caller nothing: the connection is made again and
    // the statement repeated, without a question. The connection made anew reads the table list again, once.
    void restartedServerIsReachedAgain() {
        auto seat = connectSeat(30);
        const QString count = QStringLiteral("select count(*) from p_size");
        const int sizes = seat->QueryInt(count);
        QVERIFY(seat->HasTable(QStringLiteral("p_size")) && seat->HasTable(QStringLiteral("P_PICTURE")));
        QCOMPARE(seat->Counts().tableListReads, 1);
        TRecordingPresenter presenter;
        stopServer();
        QString err;
        QVERIFY2(startServer(&err), qPrintable(err));
        QCOMPARE(seat->QueryInt(count), sizes);
        QVERIFY(seat->Counts().connections >= 2);
        QVERIFY(seat->HasTable(QStringLiteral("p_size")) && seat->HasTable(QStringLiteral("P_PICTURE")));
        QCOMPARE(seat->Counts().tableListReads, 2);
        auto list = seat->OpenDataSource(QStringLiteral("select * from p_picture"));
        QVERIFY(list && !list->isEmpty());
        QVERIFY2(presenter.asked.isEmpty(), qPrintable(presenter.asked.join(QLatin1Char('\n'))));
    }

    // Last: the server stops for good under open connections. Every query over it, once the connection
    // could not be made again, reports the lost connection; the embedded one is not touched.
    void stoppedServerIsALostConnection() {
        auto local = connect(m_local, true);
        auto served = connect(m_server + QLatin1Char(':') + m_served, false);
        auto served2 = connect(m_server + QLatin1Char(':') + m_served, false);
        served->ServerTimeoutSeconds = 2;
        served2->ServerTimeoutSeconds = 2;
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
