#include "VolumeMonitor.h"

#include "MountTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

struct VolumeMonitor::Private {
    QString programDir;
    QFile mountInfo;
    QList<MountEntry> mounts;
    QSocketNotifier* notifier = nullptr;

    QList<MountEntry> Read() {
        mountInfo.seek(0);
        return ParseMountInfo(mountInfo.readAll());
    }
};

VolumeMonitor::VolumeMonitor(const QString& programDir, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>()) {
    // Mount points are real paths; resolved now, while the volume is still there.
    const QString canonical = QFileInfo(programDir).canonicalFilePath();
    d->programDir = QDir::cleanPath(canonical.isEmpty() ? QDir(programDir).absolutePath() : canonical);
    d->mountInfo.setFileName(QStringLiteral("/proc/self/mountinfo"));
    if (!d->mountInfo.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return; // no mount table to watch: no volume events, as on a system without removable media
    d->mounts = d->Read();
    // The kernel flags the open mount table as exceptional (POLLPRI) on every mount and unmount.
    d->notifier = new QSocketNotifier(d->mountInfo.handle(), QSocketNotifier::Exception, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        QList<MountEntry> now = d->Read();
        const QList<VolumeEvent> events = ProgramVolumeEvents(d->mounts, now, d->programDir);
        d->mounts = std::move(now);
        for (VolumeEvent e : events) {
            if (e == VolumeEvent::Arrived)
                emit volumeArrived();
            else
                emit volumeRemoved();
        }
    });
}

VolumeMonitor::~VolumeMonitor() = default;
