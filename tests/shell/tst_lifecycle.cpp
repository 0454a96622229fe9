// The real catalogue on real X servers: whatever ends it (a signal at logout, the display going away), it
// ends promptly and the next start shows its window; a second user of the PC runs the same read-only
// catalogue at the same time; the single-instance rule holds without a session runtime folder.
#include "TestSupport.h"
#include "XServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using TestSupport::MainWindowShown;
using TestSupport::ViewableWindows;
using TestSupport::XServer;

constexpr int kStartLimitMs = 60000; // an upper bound for a loaded machine, not a measure
// The program ends within moments of a request (about a second, here measured and printed); the bound only
// keeps a hung program from holding the test.
constexpr int kEndLimitMs = 20000;

// Waits for the process to end after a request to end, and says how long it took.
bool EndsAfterRequest(QProcess& process, const char* what) {
    QElapsedTimer clock;
    clock.start();
    const bool ended = process.waitForFinished(kEndLimitMs);
    qInfo("%s: %s after %lld ms", what, ended ? "ended" : "still running", qint64(clock.elapsed()));
    return ended;
}

} // namespace

class TestLifecycle final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void signalEndsTheCatalogue_data();
    void signalEndsTheCatalogue();
    void signalEndsTheStartErrorBox_data();
    void signalEndsTheStartErrorBox();
    void lostDisplayEndsTheCatalogue();
    void oneCopyWithoutSessionRuntimeFolder();
    void twoUsersShareOneReadOnlyCatalogue();

private:
    QProcessEnvironment environment(const QString& display, const QString& runtime) const;
    // Starts the catalogue and waits until its main window is on screen.
    bool startShown(QProcess& catalogue, const QString& display, const QProcessEnvironment& env);

    QTemporaryDir m_dir;
    QString m_catalog;
};

void TestLifecycle::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("needs Xvfb");
    QVERIFY(m_dir.isValid());
    m_catalog = TestSupport::BuildFixture(m_dir.filePath(QStringLiteral("fixture")),
                                          TestSupport::SmallCatalogSource());
}

QProcessEnvironment TestLifecycle::environment(const QString& display, const QString& runtime) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("KALVERO_PROGRAM_DIR"), m_catalog);
    env.insert(QStringLiteral("KALVERO_START_PAUSE_MS"), QStringLiteral("0"));
    // A runtime folder of the test's own keeps other catalogues on this machine out of its lock.
    if (runtime.isEmpty()) {
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    } else {
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    }
    return env;
}

bool TestLifecycle::startShown(QProcess& catalogue, const QString& display, const QProcessEnvironment& env) {
    catalogue.setProcessEnvironment(env);
    catalogue.start(QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalog"), {});
    if (!catalogue.waitForStarted())
        return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartLimitMs && catalogue.state() == QProcess::Running) {
        if (MainWindowShown(display, catalogue.processId()))
            return true;
        catalogue.waitForFinished(200);
    }
    return false;
}

void TestLifecycle::signalEndsTheCatalogue_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM (logout, shutdown)") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
    QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP);
}

// The window closes through the event loop: no error box holds the process, the status is 0, and the next
// start is not turned away by a lock left behind.
void TestLifecycle::signalEndsTheCatalogue() {
    QFETCH(int, signalNumber);
    XServer x;
    QVERIFY(x.start());
    const QProcessEnvironment env = environment(x.display(), m_dir.filePath(QStringLiteral("run-signal")));
    QProcess first;
    QVERIFY2(startShown(first, x.display(), env), first.readAllStandardError().constData());
    ::kill(pid_t(first.processId()), signalNumber);
    QVERIFY(EndsAfterRequest(first, "signal"));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);

    QProcess next;
    QVERIFY2(startShown(next, x.display(), env),
             qPrintable(QStringLiteral("the next start shows no window: %1 %2")
                            .arg(int(next.state()))
                            .arg(QString::fromLocal8Bit(next.readAllStandardError()))));
    ::kill(pid_t(next.processId()), SIGTERM);
    QVERIFY(next.waitForFinished(kEndLimitMs));
    QCOMPARE(next.exitCode(), 0);
}

void TestLifecycle::signalEndsTheStartErrorBox_data() {
    signalEndsTheCatalogue_data();
}

// A catalogue that cannot be opened shows its error box while the window is still being created; logout
// must not wait for a box nobody may be looking at, nor for the start pause after it.
void TestLifecycle::signalEndsTheStartErrorBox() {
    QFETCH(int, signalNumber);
    XServer x;
    QVERIFY(x.start());
    QTemporaryDir noCatalogue;
    QProcessEnvironment env = environment(x.display(), m_dir.filePath(QStringLiteral("run-box")));
    env.insert(QStringLiteral("KALVERO_PROGRAM_DIR"), noCatalogue.path());
    env.insert(QStringLiteral("KALVERO_START_PAUSE_MS"), QStringLiteral("600000"));
    QProcess catalogue;
    catalogue.setProcessEnvironment(env);
    catalogue.start(QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalog"), {});
    QVERIFY(catalogue.waitForStarted());
    // The box: a window of the catalogue's on screen, narrower than the main window, which is not shown yet.
    QTRY_VERIFY_WITH_TIMEOUT(ViewableWindows(x.display(), catalogue.processId()) > 0 ||
                                 catalogue.state() != QProcess::Running,
                             kStartLimitMs);
    QCOMPARE(catalogue.state(), QProcess::Running);
    QVERIFY(!MainWindowShown(x.display(), catalogue.processId()));
    ::kill(pid_t(catalogue.processId()), signalNumber);
    QVERIFY(EndsAfterRequest(catalogue, "signal at the start error box"));
    QCOMPARE(catalogue.exitStatus(), QProcess::NormalExit);
    QCOMPARE(catalogue.exitCode(), 0);
    // The engine's own words went to stderr, not into the box.
    QVERIFY(catalogue.readAllStandardError().contains("I/O error"));
}

// Qt ends the process through exit() when its display goes away; with the database still attached the
// engine's exit handlers used to spin for ever, holding the locks of every later start.
void TestLifecycle::lostDisplayEndsTheCatalogue() {
    const QString runtime = m_dir.filePath(QStringLiteral("run-display"));
    XServer x;
    QVERIFY(x.start());
    QProcess catalogue;
    QVERIFY(startShown(catalogue, x.display(), environment(x.display(), runtime)));
    x.kill();
    QVERIFY(EndsAfterRequest(catalogue, "display gone"));

    XServer next;
    QVERIFY(next.start());
    QProcess again;
    QVERIFY2(startShown(again, next.display(), environment(next.display(), runtime)),
             "the next start shows no window");
    ::kill(pid_t(again.processId()), SIGTERM);
    QVERIFY(again.waitForFinished(kEndLimitMs));
}

// Without XDG_RUNTIME_DIR the lock lives in a private folder of the user's own under the temporary folder.
void TestLifecycle::oneCopyWithoutSessionRuntimeFolder() {
    XServer x;
    QVERIFY(x.start());
    QProcessEnvironment env = environment(x.display(), QString());
    // A temporary folder of the test's own, so that a catalogue someone runs on this machine stays apart.
    const QString tmp = m_dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    QProcess first;
    QVERIFY(startShown(first, x.display(), env));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalog"), {});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(QFileInfo(tmp + QStringLiteral("/kalvero-%1").arg(::geteuid())).isDir());
    ::kill(pid_t(first.processId()), SIGTERM);
    QVERIFY(first.waitForFinished(kEndLimitMs));
}

// Two Unix users of one PC start the same catalogue from the same folder that neither may write, at the
// same time: each gets its own engine folders and both windows show.
void TestLifecycle::twoUsersShareOneReadOnlyCatalogue() {
    if (::geteuid() != 0)
        QSKIP("needs root to create a second user");
    if (QStandardPaths::findExecutable(QStringLiteral("useradd")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("needs useradd and setpriv");
    const QString user = QStringLiteral("kalvero-t%1").arg(QCoreApplication::applicationPid());
    QCOMPARE(QProcess::execute(QStringLiteral("useradd"),
                               {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                                QStringLiteral("--home-dir"), QStringLiteral("/nonexistent"), user}),
             0);
    const passwd* account = ::getpwnam(user.toLocal8Bit().constData());
    QVERIFY(account);
    const uid_t uid = account->pw_uid;
    const gid_t gid = account->pw_gid;
    // The user's private folder goes with the user, so that a later user with the same number finds none.
    const auto removeUser = qScopeGuard([&] {
        QDir(QDir::tempPath() + QStringLiteral("/kalvero-%1").arg(uid)).removeRecursively();
        QProcess::execute(QStringLiteral("userdel"), {user});
    });

    // The shared folder: the program and its catalogue, readable by all, writable by none.
    const QString shared = QStringLiteral("/tmp/kalvero-shared-%1").arg(QCoreApplication::applicationPid());
    const auto removeShared = qScopeGuard([&] { QDir(shared).removeRecursively(); });
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), m_catalog, shared}), 0);
    QVERIFY(QFile::copy(QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalog"),
                        shared + QStringLiteral("/KalveroCatalog")));
    QCOMPARE(QProcess::execute(QStringLiteral("chmod"),
                               {QStringLiteral("-R"), QStringLiteral("a+rX,a-w"), shared}),
             0);

    XServer x;
    QVERIFY(x.start());
    QProcessEnvironment env = environment(x.display(), m_dir.filePath(QStringLiteral("run-users")));
    env.remove(QStringLiteral("KALVERO_PROGRAM_DIR")); // found beside the program, as on a disc
    QProcess mine;
    mine.setProcessEnvironment(env);
    mine.start(shared + QStringLiteral("/KalveroCatalog"), {});

    QProcessEnvironment theirs = env;
    theirs.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // Engine folders named for this test's user are no use to the other one.
    theirs.remove(QStringLiteral("FIREBIRD_LOCK"));
    theirs.remove(QStringLiteral("FIREBIRD_TMP"));
    theirs.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    theirs.insert(QStringLiteral("USER"), user);
    QProcess other;
    other.setProcessEnvironment(theirs);
    other.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                 QStringLiteral("--clear-groups"), shared + QStringLiteral("/KalveroCatalog")});
    QVERIFY(mine.waitForStarted() && other.waitForStarted());
    // setpriv execs the catalogue, so the pid is the catalogue's.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartLimitMs && !(MainWindowShown(x.display(), mine.processId()) &&
                                                MainWindowShown(x.display(), other.processId())))
        QTest::qWait(200);
    QVERIFY2(MainWindowShown(x.display(), mine.processId()),
             qPrintable(
                 QStringLiteral("first user: %1").arg(QString::fromLocal8Bit(mine.readAllStandardError()))));
    QVERIFY2(
        MainWindowShown(x.display(), other.processId()),
        qPrintable(
            QStringLiteral("second user: %1").arg(QString::fromLocal8Bit(other.readAllStandardError()))));
    // Neither shows an error box: one window each.
    QCOMPARE(ViewableWindows(x.display(), mine.processId()), 1);
    QCOMPARE(ViewableWindows(x.display(), other.processId()), 1);
    for (QProcess* p : {&mine, &other}) {
        ::kill(pid_t(p->processId()), SIGTERM);
        QVERIFY(p->waitForFinished(5000));
        QCOMPARE(p->exitCode(), 0);
    }
}

QTEST_GUILESS_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
