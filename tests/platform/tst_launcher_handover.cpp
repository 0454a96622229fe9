#include "platform/LauncherHandover.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

const QString Launcher = QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalogStart");

// A folder where the stand-in catalogue leaves its marks; readable and writable by every user.
struct Workspace {
    QTemporaryDir dir;
    Workspace() { QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)); }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    bool has(const char* name) const { return QFile::exists(file(name)); }
    void go() const {
        QFile f(file("go"));
        f.open(QIODevice::WriteOnly);
    }
};

// PATH leads to the stand-in (named like the catalogue) and no further than the system folders.
QProcessEnvironment Environment(const QString& platform, const QByteArray& mode) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), QStringLiteral(KALVERO_STANDIN_DIR ":/usr/bin:/bin"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("KALVERO_STANDIN"), QString::fromLatin1(mode));
    if (platform != QLatin1String("xcb"))
        env.remove(QStringLiteral("DISPLAY"));
    return env;
}

void Start(QProcess& process, const QString& program, const QStringList& args, const Workspace& space,
           const QProcessEnvironment& env) {
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(space.dir.path());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, args);
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
}

bool Lists(const std::optional<QList<qint64>>& owners, qint64 pid) {
    return owners && owners->contains(pid);
}

} // namespace

class TestLauncherHandover final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(QFileInfo(Launcher).isExecutable());
        QVERIFY(QFileInfo(QStringLiteral(KALVERO_STANDIN_DIR "/KalveroCatalog")).isExecutable());
    }

    // The real launcher starts the stand-in catalogue, which ends the launcher: SIGKILL, no cleaning up.
    // Without a window system the launcher is found by the process id it handed to the catalogue.
    void catalogueEndsLauncher_data() {
        QTest::addColumn<QString>("platform");
        QTest::newRow("X11 window lookup") << QStringLiteral("xcb");
        QTest::newRow("no window system") << QStringLiteral("offscreen");
    }
    void catalogueEndsLauncher() {
        QFETCH(QString, platform);
        if (platform == QLatin1String("xcb") && QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        Workspace space;
        QProcess launcher;
        Start(launcher, Launcher, {}, space, Environment(platform, "terminate"));
        QTRY_VERIFY_WITH_TIMEOUT(space.has("started"), 20000);
        if (platform == QLatin1String("xcb"))
            QTRY_VERIFY_WITH_TIMEOUT(
                Lists(LauncherHandover::WindowOwners(LauncherTitle), launcher.processId()), 20000);
        QVERIFY(LauncherHandover::IsLauncherProcess(launcher.processId()));
        space.go();
        QVERIFY(launcher.waitForFinished(20000));
        QCOMPARE(launcher.exitStatus(), QProcess::CrashExit);
        QCOMPARE(launcher.exitCode(), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(space.has("done"), 20000);
    }

    // Another program whose window bears the title in any letter case is found, and left alone; with no
    // launcher running nothing is ended.
    void foreignWindowSurvives() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        Workspace space;
        QProcessEnvironment env = Environment(QStringLiteral("xcb"), "window");
        env.insert(QStringLiteral("KALVERO_STANDIN_TITLE"), QStringLiteral("kalverocatalogstart"));
        QProcess foreign;
        Start(foreign, QStringLiteral(KALVERO_STANDIN_DIR "/KalveroCatalog"), {}, space, env);
        QTRY_VERIFY_WITH_TIMEOUT(space.has("started"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(Lists(LauncherHandover::WindowOwners(LauncherTitle), foreign.processId()),
                                 20000);
        QVERIFY(!LauncherHandover::IsLauncherProcess(foreign.processId()));

        TerminateLauncher();

        space.go(); // only a living process answers
        QVERIFY(foreign.waitForFinished(20000));
        QCOMPARE(foreign.exitStatus(), QProcess::NormalExit);
        QCOMPARE(foreign.exitCode(), 0);
        QVERIFY(space.has("done"));
    }

    // Only the user's own launcher is ended: another user's copy goes on and ends by itself later.
    void otherUsersLauncherSurvives() {
        if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("needs root and setpriv to run a launcher as another user");
        Workspace space;
        QProcess launcher;
        Start(launcher, QStringLiteral("setpriv"),
              {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
               QStringLiteral("--clear-groups"), Launcher},
              space, Environment(QStringLiteral("offscreen"), "wait"));
        QTRY_VERIFY_WITH_TIMEOUT(space.has("started"), 20000);
        const qint64 pid = launcher.processId(); // setpriv became the launcher
        QCOMPARE(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName(),
                 LauncherTitle);
        QVERIFY(!LauncherHandover::IsLauncherProcess(pid));

        TerminateLauncher();

        space.go();
        QVERIFY(launcher.waitForFinished(30000));
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);
    }

    void ownProcessIsNeverALauncher() {
        QVERIFY(!LauncherHandover::IsLauncherProcess(QCoreApplication::applicationPid()));
        QVERIFY(!LauncherHandover::IsLauncherProcess(0));
        QVERIFY(!LauncherHandover::IsLauncherProcess(-1));
    }
};

QTEST_MAIN(TestLauncherHandover)
#include "tst_launcher_handover.moc"
