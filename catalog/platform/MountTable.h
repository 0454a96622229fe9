#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One line of /proc/self/mountinfo, as far as the volume monitor needs it.
struct MountEntry {
    int id = 0;
    QString mountPoint;
    QString source;
    QString fsType;

    // A disc, a stick or a loop-mounted image: the file system comes from a block device. Pseudo file systems
    // name no device node as their source.
    bool isBlockDevice() const { return source.startsWith(QLatin1String("/dev/")); }
    bool operator==(const MountEntry&) const = default;
};

enum class VolumeEvent { Arrived, Removed };

// Parses mountinfo text; the kernel's octal escapes (\040 for a space ...) are undone.
QList<MountEntry> ParseMountInfo(const QByteArray& text);

// The mount whose mount point is the longest leading part of `path` (the topmost one when mounts are
// stacked), or null.
const MountEntry* MountHolding(const QList<MountEntry>& mounts, const QString& path);

// What a change of the mount table means for the volume that holds the program's folder: the block-device
// mount that held the folder vanishing is a removal; a block-device mount appearing that now holds it is an
// arrival. Other mounts coming and going mean nothing.
QList<VolumeEvent> ProgramVolumeEvents(const QList<MountEntry>& before, const QList<MountEntry>& after,
                                       const QString& programDir);
