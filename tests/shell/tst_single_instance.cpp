// The real KalveroCatalog: one copy at a time, a second copy leaves silently whatever moment of its start
// the first one is at, a new copy starts after the first has gone (also right after a kill); a closed pipe
// on stderr ends neither program; without a display it, and its launcher, say what to do.
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The process state letter of /proc/PID/stat ('T' stopped, 'R', 'S', ...); 0 when there is none.
char ProcessState(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() ? line.at(close + 2) : 0;
}

// A signal to a process the test started, by its pid; nothing once it has ended (its pid would be 0, and
// kill(0, ...) reaches the whole process group).
void SendSignal(const QProcess& process, int number) {
    if (process.processId() > 0)
        ::kill(pid_t(process.processId()), number);
}

// Waits for a process that stops itself at a step of its start; false when it ended or never stopped.
bool StopsAtStep(QProcess& process) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
        if (ProcessState(process.processId()) == 'T')
            return true;
        process.waitForFinished(20);
    }
    return false;
}

// Waits for a process to end, printing how long that took from here: the bound only keeps a hung process
// from holding the test.
bool EndsPrinting(QProcess& process, const char* what) {
    QElapsedTimer clock;
    clock.start();
    const bool ended = process.waitForFinished(30000);
    qInfo("%s: %s after %lld ms", what, ended ? "ended" : "still running", qint64(clock.elapsed()));
    return ended;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secondCopyLeavesAndNewCopyStartsAfterKill();
    void secondCopyAtEveryStepOfTheFirst_data();
    void secondCopyAtEveryStepOfTheFirst();
    void startRightAfterAKill();
    void closedPipeOnStderr_data();
    void closedPipeOnStderr();
    void noDisplayIsExplained_data();
    void noDisplayIsExplained();

private:
    QProcessEnvironment environment(const QString& programDir, int pauseMs) const;
    // Whether the process holds a lock (the instance lock is the catalogue's only flock).
    static bool holdsLock(qint64 pid);
    static QString binary() { return QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalog"); }

    QTemporaryDir m_dir;
    QString m_catalog;
};

void TestSingleInstance::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_catalog = TestSupport::BuildFixture(m_dir.filePath(QStringLiteral("fixture")),
                                          TestSupport::SmallCatalogSource());
    QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
}

QProcessEnvironment TestSingleInstance::environment(const QString& programDir, int pauseMs) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KALVERO_PROGRAM_DIR"), programDir);
    env.insert(QStringLiteral("KALVERO_START_PAUSE_MS"), QString::number(pauseMs));
    // A lock folder of this test's own keeps other catalogues on this machine out of it.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
    if (env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

bool TestSingleInstance::holdsLock(qint64 pid) {
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray needle = " " + QByteArray::number(pid) + " ";
    for (const QByteArray& line : locks.readAll().split('\n'))
        if (line.contains("FLOCK") && line.contains(needle))
            return true;
    return false;
}

void TestSingleInstance::secondCopyLeavesAndNewCopyStartsAfterKill() {
    QProcess first;
    first.setProcessEnvironment(environment(m_catalog, 0));
    first.start(binary(), {});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(holdsLock(first.processId()), 30000);

    // The second copy would stop at an error box (no catalogue there) and then pause for a minute if it
    // created any window; leaving at once with code 0 and no output shows it did neither.
    QTemporaryDir empty;
    QProcess second;
    second.setProcessEnvironment(environment(empty.path(), 60000));
    second.start(binary(), {});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    // The running copy is not disturbed; should it have gone, its own words say why.
    QVERIFY2(first.state() == QProcess::Running,
             qPrintable(QStringLiteral("the first copy ended (status %1, code %2): %3")
                            .arg(int(first.exitStatus()))
                            .arg(first.exitCode())
                            .arg(QString::fromLocal8Bit(first.readAllStandardError()))));

    // A copy that ended by a crash leaves no lock behind.
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished(30000));
    QProcess third;
    third.setProcessEnvironment(environment(m_catalog, 0));
    third.start(binary(), {});
    QVERIFY(third.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(holdsLock(third.processId()), 30000);
    QCOMPARE(third.state(), QProcess::Running);
    third.terminate();
    QVERIFY(third.waitForFinished(30000));
}

void TestSingleInstance::secondCopyAtEveryStepOfTheFirst_data() {
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<bool>("beforeLock");
    QTest::newRow("first copy not yet locked") << QByteArray("start") << true;
    for (const char* step : {"locked", "application", "windows", "shown"})
        QTest::newRow(step) << QByteArray(step) << false;
}

// The first copy held still at one step of its start (it stops itself there) while a second one starts:
// whichever copy has the lock goes on, the other leaves with code 0 without waiting for anything of the
// first one's start.
void TestSingleInstance::secondCopyAtEveryStepOfTheFirst() {
    QFETCH(QByteArray, step);
    QFETCH(bool, beforeLock);
    QProcessEnvironment firstEnv = environment(m_catalog, 0);
    firstEnv.insert(QStringLiteral("KALVERO_STOP_AT_STEP"), QString::fromLatin1(step));
    QProcess first;
    first.setProcessEnvironment(firstEnv);
    first.start(binary(), {});
    QVERIFY(first.waitForStarted()); // QProcess's destructor kills it on any path, stopped or not
    QVERIFY2(StopsAtStep(first), first.readAllStandardError().constData());

    QProcess second;
    second.setProcessEnvironment(environment(m_catalog, 0));
    second.start(binary(), {});
    QVERIFY(second.waitForStarted());
    if (beforeLock) {
        // The second copy is the one that runs; the first, let go, leaves.
        QTRY_VERIFY_WITH_TIMEOUT(holdsLock(second.processId()), 30000);
        SendSignal(first, SIGCONT);
        QVERIFY(EndsPrinting(first, "first copy, let go after the second took the lock"));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.state(), QProcess::Running);
        second.terminate();
        QVERIFY(second.waitForFinished(30000));
        return;
    }
    QVERIFY(EndsPrinting(second, "second copy while the first is held"));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    SendSignal(first, SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(ProcessState(first.processId()) != 'T', 30000);
    QVERIFY(holdsLock(first.processId()));
    first.terminate();
    QVERIFY(first.waitForFinished(30000));
    QCOMPARE(first.exitCode(), 0);
}

// A copy killed while it runs still holds its lock for the moments the kernel takes to end it: a copy
// started right then is not turned away as a second one.
void TestSingleInstance::startRightAfterAKill() {
    for (int round = 0; round < 8; ++round) {
        QProcessEnvironment env = environment(m_catalog, 0);
        env.insert(QStringLiteral("KALVERO_STOP_AT_STEP"), QStringLiteral("shown"));
        QProcess killed;
        killed.setProcessEnvironment(env);
        killed.start(binary(), {});
        QVERIFY(killed.waitForStarted());
        QVERIFY2(StopsAtStep(killed), killed.readAllStandardError().constData());
        QProcess next;
        next.setProcessEnvironment(environment(m_catalog, 0));
        SendSignal(killed, SIGKILL);
        next.start(binary(), {}); // at once, before the killed one is waited for
        QVERIFY(next.waitForStarted());
        QVERIFY(killed.waitForFinished(30000));
        QTRY_VERIFY2_WITH_TIMEOUT(holdsLock(next.processId()) || next.state() != QProcess::Running,
                                  qPrintable(QStringLiteral("round %1").arg(round)), 30000);
        QVERIFY2(next.state() == QProcess::Running,
                 qPrintable(QStringLiteral("round %1: the start after the kill left (code %2)")
                                .arg(round)
                                .arg(next.exitCode())));
        next.terminate();
        QVERIFY(next.waitForFinished(30000));
    }
}

void TestSingleInstance::closedPipeOnStderr_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("catalogue") << QStringLiteral("KalveroCatalog");
    QTest::newRow("launcher without a catalogue to start") << QStringLiteral("KalveroCatalogStart");
}

// As `program 2>&1 | true`: every line written to stderr meets a pipe nobody reads. Qt's own debug lines
// make sure there are many. The catalogue goes on to its window and ends by SIGTERM with code 0; the
// launcher, which finds no catalogue to start, ends by itself with code 0.
void TestSingleInstance::closedPipeOnStderr() {
    QFETCH(QString, program);
    QProcessEnvironment env = environment(m_catalog, 0);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.*.debug=true"));
    const bool catalogue = program == QLatin1String("KalveroCatalog");
    if (catalogue)
        env.insert(QStringLiteral("KALVERO_STOP_AT_STEP"), QStringLiteral("shown"));
    QTemporaryDir nowhere; // the launcher's current folder, without a catalogue in it
    env.insert(QStringLiteral("PATH"), nowhere.path());
    int fds[2];
    QVERIFY(::pipe2(fds, O_CLOEXEC) == 0);
    ::close(fds[0]); // nobody reads: as `| true` once true has ended
    const int writeEnd = fds[1];
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(nowhere.path());
    p.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDERR_FILENO); });
    p.start(QStringLiteral(KALVERO_BIN_DIR "/") + program, {});
    ::close(writeEnd);
    QVERIFY(p.waitForStarted());
    if (catalogue) {
        QVERIFY2(
            StopsAtStep(p),
            qPrintable(
                QStringLiteral("ended with status %1, code %2").arg(int(p.exitStatus())).arg(p.exitCode())));
        SendSignal(p, SIGCONT);
        SendSignal(p, SIGTERM);
    }
    QVERIFY(EndsPrinting(p, qPrintable(program)));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

void TestSingleInstance::noDisplayIsExplained_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("display"); // empty: none named
    for (const char* program : {"KalveroCatalog", "KalveroCatalogStart"}) {
        QTest::addRow("%s, no display named", program) << QString::fromLatin1(program) << QString();
        // A display that does not answer: the session it belonged to is gone.
        QTest::addRow("%s, display gone", program) << QString::fromLatin1(program) << QStringLiteral(":977");
    }
}

// One line that says what to do, and status 1; Qt alone would abort the process.
void TestSingleInstance::noDisplayIsExplained() {
    QFETCH(QString, program);
    QFETCH(QString, display);
    QProcessEnvironment env = environment(m_catalog, 0);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KALVERO_BIN_DIR "/") + program, {});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(p.readAllStandardError(),
             program.toUtf8() + ": no display: run under xvfb-run or set QT_QPA_PLATFORM=offscreen\n");
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
