#include "RegionFromBitmap.h"
#include "XServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

const QString Launcher = QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalogStart");

// The launcher's shape as the window system holds it.
class XDisplay : public TestSupport::XDisplay {
public:
    QRegion Shape(xcb_window_t w) {
        xcb_shape_get_rectangles_reply_t* r = xcb_shape_get_rectangles_reply(
            m_c, xcb_shape_get_rectangles(m_c, w, XCB_SHAPE_SK_BOUNDING), nullptr);
        QRegion region;
        if (r) {
            const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r);
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(r); ++i)
                region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        }
        free(r);
        return region;
    }
};

void WriteScript(const QString& path, const QByteArray& body) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
}

// A stand-in catalogue that waits for the test to release it, a minute at most, so that a test which fails
// before releasing it leaves nothing running for long.
QByteArray WaitingCatalogue(const QByteArray& before, const QByteArray& after) {
    return before + "i=0\nwhile [ ! -e release ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n" +
           after;
}

// Releases the stand-in of `folder` when the test leaves, on every path.
struct ReleaseOnExit {
    QString folder;
    ~ReleaseOnExit() {
        QFile release(folder + QStringLiteral("/release"));
        if (release.open(QIODevice::WriteOnly))
            release.close();
    }
};

QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// The launcher as the disc would start it, in `folder` and with a search path that holds `pathDir`.
void StartLauncher(QProcess& launcher, const QString& folder, const QString& pathDir = QString()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), (pathDir.isEmpty() ? QString() : pathDir + QLatin1Char(':')) +
                                           QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    launcher.setProcessEnvironment(env);
    launcher.setWorkingDirectory(folder);
    launcher.setProcessChannelMode(QProcess::ForwardedChannels);
    launcher.start(Launcher, {});
    QVERIFY2(launcher.waitForStarted(), qPrintable(launcher.errorString()));
}

} // namespace

class TestLauncherRun final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (!XDisplay().ok())
            QSKIP("needs an X server");
        QVERIFY(QFileInfo(Launcher).isExecutable());
    }

    // Started from a folder other than its own: it starts the catalogue found there, finds its mask beside
    // itself, ends up shaped and at alpha 250, keeps its hidden application window, and waits.
    void splashWhileCatalogueRuns() {
        QTemporaryDir folder;
        WriteScript(folder.filePath(QStringLiteral("KalveroCatalog")),
                    WaitingCatalogue("pwd > started\n", ""));
        QProcess launcher; // declared after the folder: killed before the folder goes, should the test fail
        const ReleaseOnExit releaseOnExit{folder.path()};
        StartLauncher(launcher, folder.path());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.filePath(QStringLiteral("started"))), 20000);
        QCOMPARE(ReadAll(folder.filePath(QStringLiteral("started"))), QDir(folder.path()).canonicalPath());

        XDisplay x;
        const qint64 pid = launcher.processId();
        QList<xcb_window_t> splash;
        QTRY_COMPARE_WITH_TIMEOUT((splash = x.Windows(QStringLiteral("KalveroSplash"), pid)).size(), 1,
                                  20000);
        const qint64 full = qRound64(250.0 / 255.0 * 0xffffffffu);
        QTRY_COMPARE_WITH_TIMEOUT(x.Cardinal(splash[0], "_NET_WM_WINDOW_OPACITY"), full, 20000);
        QCOMPARE(x.Size(splash[0]), QSize(500, 500));
        const std::optional<QRegion> mask =
            RegionFromBitmap(QImage(QStringLiteral(KALVERO_BIN_DIR "/title_nobuttons_bw.bmp")), Qt::black);
        QVERIFY(mask);
        QVERIFY(x.Shape(splash[0]).xored(*mask).isEmpty());

        const QList<xcb_window_t> app = x.Windows(QStringLiteral("KalveroCatalogStart"), pid);
        QCOMPARE(app.size(), 1);
        QVERIFY(!x.Viewable(app[0]));
        QCOMPARE(launcher.state(), QProcess::Running);

        QFile release(folder.filePath(QStringLiteral("release")));
        QVERIFY(release.open(QIODevice::WriteOnly));
        release.close();
        QVERIFY(launcher.waitForFinished(20000));
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);
    }

    // Logout, shutdown and Ctrl+C end the splash through its event loop: status 0, while the catalogue it
    // started goes on.
    void signalEndsTheLauncher_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalEndsTheLauncher() {
        QFETCH(int, signalNumber);
        QTemporaryDir folder;
        WriteScript(folder.filePath(QStringLiteral("KalveroCatalog")),
                    WaitingCatalogue("touch started\n", "touch ended\n"));
        QProcess launcher;
        const ReleaseOnExit releaseOnExit{folder.path()};
        StartLauncher(launcher, folder.path());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.filePath(QStringLiteral("started"))), 20000);
        XDisplay x;
        QTRY_COMPARE_WITH_TIMEOUT(x.Windows(QStringLiteral("KalveroSplash"), launcher.processId()).size(), 1,
                                  20000);
        QCOMPARE(::kill(pid_t(launcher.processId()), signalNumber), 0);
        QVERIFY(launcher.waitForFinished(20000));
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("ended"))));
        // The stand-in catalogue was started by this test's launcher: let it end on its own.
        QFile release(folder.filePath(QStringLiteral("release")));
        QVERIFY(release.open(QIODevice::WriteOnly));
        release.close();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.filePath(QStringLiteral("ended"))), 20000);
    }

    // With no catalogue left to end it, the launcher ends itself; the bare name is looked up in the current
    // folder first, then along the search path.
    void endsItselfWhenCatalogueGone_data() {
        QTest::addColumn<bool>("inCurrent");
        QTest::addColumn<bool>("inPath");
        QTest::addColumn<QString>("started"); // which copy ran, empty for none
        QTest::newRow("no catalogue anywhere") << false << false << QString();
        QTest::newRow("second copy in current folder exits") << true << false << QStringLiteral("current");
        QTest::newRow("found along the search path") << false << true << QStringLiteral("path");
        QTest::newRow("current folder before search path") << true << true << QStringLiteral("current");
    }
    void endsItselfWhenCatalogueGone() {
        QFETCH(bool, inCurrent);
        QFETCH(bool, inPath);
        QFETCH(QString, started);
        QTemporaryDir folder, pathDir, marks;
        const QString mark = marks.filePath(QStringLiteral("ran"));
        if (inCurrent)
            WriteScript(folder.filePath(QStringLiteral("KalveroCatalog")),
                        "echo current >> " + mark.toUtf8() + "\n");
        if (inPath)
            WriteScript(pathDir.filePath(QStringLiteral("KalveroCatalog")),
                        "echo path >> " + mark.toUtf8() + "\n");
        QProcess launcher;
        StartLauncher(launcher, folder.path(), pathDir.path());
        QVERIFY(launcher.waitForFinished(30000));
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);
        QCOMPARE(ReadAll(mark), started);
    }
};

QTEST_GUILESS_MAIN(TestLauncherRun)
#include "tst_launcher_run.moc"
