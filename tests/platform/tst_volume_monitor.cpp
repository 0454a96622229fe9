/*
 * Checks that VolumeMonitor, watching a folder on a loop-mounted ext2 image, reports that volume
 * leaving and coming back, and stays silent when a second image is mounted and unmounted
 * elsewhere. main checks for root and sets up a private mount namespace before the test object
 * exists, and initTestCase skips the run if that failed or the tools are missing. RUN turns a
 * failed external command into a test failure that carries the command's output.
 */
#include "platform/VolumeMonitor.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Set in main before any thread exists: a private mount namespace, so the mounts below stay in this process.
QString NamespaceProblem;

// Returns an empty string on success, otherwise the command line with its merged stdout and
// stderr; a 60-second timeout, a crash or a nonzero exit all count as failure.
QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 %2 failed: %3")
            .arg(program, args.join(u' '), QString::fromLocal8Bit(p.readAll()));
    return {};
}

// The do/while(false) lets the macro act as one statement; QVERIFY2 returns from the calling
// function, so RUN works only inside void test slots.
#define RUN(program, ...)                                                                                    \
    do {                                                                                                     \
        const QString problem = Run(QStringLiteral(program), {__VA_ARGS__});                                 \
        QVERIFY2(problem.isEmpty(), qPrintable(problem));                                                    \
    } while (false)

} // namespace

class TestVolumeMonitor final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (!NamespaceProblem.isEmpty())
            QSKIP(qPrintable(NamespaceProblem));
        for (const char* tool : {"mkfs.ext2", "mount", "umount"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    }

    // The program's volume leaves and comes back; an unrelated volume coming and going says nothing.
    void programVolumeOnly() {
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("disc.img"));
        const QString other = dir.filePath(QStringLiteral("stick.img"));
        const QString disc = dir.filePath(QStringLiteral("disc"));
        const QString stick = dir.filePath(QStringLiteral("stick"));
        QVERIFY(QDir().mkpath(disc) && QDir().mkpath(stick));
        for (const QString& file : {image, other}) {
            RUN("truncate", QStringLiteral("-s"), QStringLiteral("2M"), file);
            RUN("mkfs.ext2", QStringLiteral("-q"), QStringLiteral("-F"), file);
        }
        RUN("mount", QStringLiteral("-o"), QStringLiteral("loop"), image, disc);
        QVERIFY(QDir().mkpath(disc + QStringLiteral("/catalog")));

        // The monitor is built while the image is mounted, so only the later unmounts and remounts
        // are counted.
        VolumeMonitor monitor(disc + QStringLiteral("/catalog"));
        QSignalSpy arrived(&monitor, &VolumeMonitor::volumeArrived);
        QSignalSpy removed(&monitor, &VolumeMonitor::volumeRemoved);

        // A lazy unmount detaches the mount point even if something still holds it open.
        RUN("umount", QStringLiteral("-l"), disc);
        QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, 20000);
        QCOMPARE(arrived.count(), 0);

        RUN("mount", QStringLiteral("-o"), QStringLiteral("loop"), image, disc);
        QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 1, 20000);
        QCOMPARE(removed.count(), 1);

        // The stick's mount and unmount come before the disc's second unmount, so by the time
        // removed reaches 2, any signal from the stick would already be counted.
        RUN("mount", QStringLiteral("-o"), QStringLiteral("loop"), other, stick);
        RUN("umount", QStringLiteral("-l"), stick);
        // The program's volume leaving once more is reported after anything the stick caused.
        RUN("umount", QStringLiteral("-l"), disc);
        QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 2, 20000);
        QCOMPARE(arrived.count(), 1);
    }
};

int main(int argc, char* argv[]) {
    if (geteuid() != 0)
        NamespaceProblem = QStringLiteral("needs root to mount file system images");
    else if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        NamespaceProblem = QStringLiteral("mount namespaces are not permitted here");
    // A setup problem is only recorded here; initTestCase reports it with QSKIP, so the run shows
    // as skipped, not failed.
    QCoreApplication app(argc, argv);
    TestVolumeMonitor test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_volume_monitor.moc"
