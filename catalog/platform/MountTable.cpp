#include "MountTable.h"

#include <algorithm>

namespace {

QString Unescape(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto octal = [&](qsizetype k) { return field.at(k) >= '0' && field.at(k) <= '7'; };
        if (field.at(i) == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out.append(
                char((field.at(i + 1) - '0') * 64 + (field.at(i + 2) - '0') * 8 + (field.at(i + 3) - '0')));
            i += 3;
        } else {
            out.append(field.at(i));
        }
    }
    return QString::fromUtf8(out);
}

bool Contains(const QString& mountPoint, const QString& path) {
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace

QList<MountEntry> ParseMountInfo(const QByteArray& text) {
    // id parent major:minor root mount-point options [optional fields...] - fstype source super-options
    QList<MountEntry> mounts;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf(QByteArray("-"));
        if (fields.size() < 6 || separator < 6 || separator + 2 >= fields.size())
            continue;
        bool ok = false;
        MountEntry entry;
        entry.id = fields.at(0).toInt(&ok);
        if (!ok)
            continue;
        entry.mountPoint = Unescape(fields.at(4));
        entry.fsType = Unescape(fields.at(separator + 1));
        entry.source = Unescape(fields.at(separator + 2));
        mounts.append(entry);
    }
    return mounts;
}

const MountEntry* MountHolding(const QList<MountEntry>& mounts, const QString& path) {
    const MountEntry* best = nullptr;
    for (const MountEntry& m : mounts) {
        // ">=": of mounts stacked on one point, the later one is on top.
        if (Contains(m.mountPoint, path) && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = &m;
    }
    return best;
}

QList<VolumeEvent> ProgramVolumeEvents(const QList<MountEntry>& before, const QList<MountEntry>& after,
                                       const QString& programDir) {
    const MountEntry* was = MountHolding(before, programDir);
    const MountEntry* now = MountHolding(after, programDir);
    const auto listed = [](const QList<MountEntry>& mounts, const MountEntry* m) {
        return std::any_of(mounts.begin(), mounts.end(), [m](const MountEntry& e) { return e.id == m->id; });
    };
    QList<VolumeEvent> events;
    // Gone, not merely covered: the folder it was mounted on (on the disk below) does not hold the program.
    if (was && was->isBlockDevice() && !listed(after, was))
        events.append(VolumeEvent::Removed);
    // A volume that has just appeared and now holds the program's folder: the disc is back.
    if (now && now->isBlockDevice() && !listed(before, now))
        events.append(VolumeEvent::Arrived);
    return events;
}
