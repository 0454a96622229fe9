/*
 * Watches Windows device-change broadcasts and turns the arrival or removal of the volume that
 * holds the program's folder into the volumeArrived and volumeRemoved signals. The constructor
 * reduces the program folder to one drive-letter bit and installs Private as a native event filter
 * on the application's event dispatcher. The destructor removes that filter again. The filter
 * keeps only volume arrival and removal records whose unit mask includes that bit, and it never
 * consumes a message.
 */
#include "VolumeMonitor.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QDir>

#include <windows.h>

#include <dbt.h>

namespace {

constexpr UINT DeviceChange = 0x0219;     // WM_DEVICECHANGE
constexpr WPARAM Arrival = 0x8000;        // DBT_DEVICEARRIVAL
constexpr WPARAM RemoveComplete = 0x8004; // DBT_DEVICEREMOVECOMPLETE
constexpr DWORD LogicalVolume = 2;        // DBT_DEVTYP_VOLUME

} // namespace

struct VolumeMonitor::Private final : QAbstractNativeEventFilter {
    VolumeMonitor* q = nullptr;
    DWORD driveBit = 0; // the program's drive in a volume record's unit mask; 0 for a network path

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != DeviceChange || (msg->wParam != Arrival && msg->wParam != RemoveComplete) ||
            !msg->lParam)
            return false;
        // The message is read as a bare header first. Only when its device type marks a volume
        // record is the cast to the full volume record below valid.
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(msg->lParam);
        if (header->dbch_devicetype != LogicalVolume)
            return false;
        const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(msg->lParam);
        // The unit mask has one bit per drive letter, with bit 0 for A. With driveBit 0 this test
        // always fails, so a network path never raises a signal.
        if (!(volume->dbcv_unitmask & driveBit))
            return false;
        if (msg->wParam == Arrival)
            emit q->volumeArrived();
        else
            emit q->volumeRemoved();
        // Returning false leaves the message to Qt and to any other filters.
        return false;
    }
};

VolumeMonitor::VolumeMonitor(const QString& programDir, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>()) {
    d->q = this;
    const QString path = QDir(programDir).absolutePath();
    const QChar drive = path.isEmpty() ? QChar() : path.at(0).toUpper();
    if (path.size() > 1 && path.at(1) == QLatin1Char(':') && drive >= QLatin1Char('A') &&
        drive <= QLatin1Char('Z'))
        d->driveBit = DWORD(1) << (drive.unicode() - 'A');
    // When there is no dispatcher, the filter is not installed and the monitor stays silent.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->installNativeEventFilter(d.get());
}

VolumeMonitor::~VolumeMonitor() {
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->removeNativeEventFilter(d.get());
}
