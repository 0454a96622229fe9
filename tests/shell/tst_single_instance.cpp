// The real KalveroCatalog: one copy at a time, a second copy leaves silently, a new copy starts after the
// first has gone; without a display it, and its launcher, say what to do.
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secondCopyLeavesAndNewCopyStartsAfterKill();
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
