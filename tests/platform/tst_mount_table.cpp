/*
 * Checks three pure functions over mount tables. ParseMountInfo turns mountinfo text into
 * MountEntry records. MountHolding picks the entry that holds a path. ProgramVolumeEvents compares
 * two readings of the table and reports what happened to the volume under the program folder. The
 * fixed entries below are reused across the tables, so a case differs from another only in which
 * entries appear before and after.
 */
#include "platform/MountTable.h"

#include <QtTest>

namespace {

// Every entry built here has the type ext2, so the cases differ only by id, mount point and
// source.
MountEntry Mount(int id, const char* point, const char* source) {
    return MountEntry{id, QString::fromUtf8(point), QString::fromUtf8(source), QStringLiteral("ext2")};
}

const MountEntry Root = Mount(1, "/", "overlay");
const MountEntry Disc = Mount(20, "/media/cdrom", "/dev/sr0");
// Same point and source as Disc but a new id, so a change of id alone marks a fresh mount of the
// disc.
const MountEntry DiscAgain = Mount(31, "/media/cdrom", "/dev/sr0");
const MountEntry Stick = Mount(21, "/media/stick", "/dev/sdb1");
// Mounted at the disc's point but from tmpfs; the cases below expect no event when it goes.
const MountEntry Tmp = Mount(22, "/media/cdrom", "tmpfs");
const MountEntry Parent = Mount(23, "/media", "/dev/sdc1");
// "/media/cd" is a textual prefix of "/media/cdrom" but not a path component of it, so it must not
// count as holding paths on the disc.
const MountEntry Lookalike = Mount(24, "/media/cd", "/dev/sdd1");

} // namespace

// Registered so these lists can be data-table columns read by QFETCH.
Q_DECLARE_METATYPE(QList<MountEntry>)
Q_DECLARE_METATYPE(QList<VolumeEvent>)

class TestMountTable final : public QObject {
    Q_OBJECT
private slots:
    // The third line cannot be parsed and is dropped, so four lines give three entries. Octal
    // escapes are decoded: \040 becomes a space and \134 a backslash. The optional "shared:5
    // master:1" fields before "-" must not shift the type and source.
    void parse() {
        const QByteArray text =
            "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
            "66 46 7:0 / /mnt/my\\040disc rw,relatime shared:5 master:1 - ext2 /dev/loop0 rw\n"
            "garbage line\n"
            "67 46 7:1 / /mnt/back\\134slash rw - vfat /dev/loop1 rw\n";
        const QList<MountEntry> mounts = ParseMountInfo(text);
        QCOMPARE(mounts.size(), 3);
        QCOMPARE(mounts[0].mountPoint, QStringLiteral("/proc"));
        QVERIFY(!mounts[0].isBlockDevice());
        QCOMPARE(mounts[1].id, 66);
        QCOMPARE(mounts[1].mountPoint, QStringLiteral("/mnt/my disc"));
        QCOMPARE(mounts[1].fsType, QStringLiteral("ext2"));
        QCOMPARE(mounts[1].source, QStringLiteral("/dev/loop0"));
        QVERIFY(mounts[1].isBlockDevice());
        QCOMPARE(mounts[2].mountPoint, QStringLiteral("/mnt/back\\slash"));
    }

    void holder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("id");
        QTest::newRow("inside the disc") << QStringLiteral("/media/cdrom/bin") << 20;
        QTest::newRow("the mount point itself") << QStringLiteral("/media/cdrom") << 20;
        // Disc (20) is not chosen for this path because "cdrom2" is not "cdrom"; Parent (23), one
        // component up, holds it instead.
        QTest::newRow("a name that only starts alike") << QStringLiteral("/media/cdrom2/bin") << 23;
        QTest::newRow("elsewhere") << QStringLiteral("/home/user") << 1;
    }
    void holder() {
        QFETCH(QString, path);
        QFETCH(int, id);
        // Root and Parent are also prefixes of "/media/cdrom/bin", yet id 20 is expected, so the
        // deepest matching mount wins.
        const QList<MountEntry> mounts{Root, Parent, Disc, Lookalike};
        const MountEntry* m = MountHolding(mounts, path);
        QVERIFY(m);
        QCOMPARE(m->id, id);
    }

    void events_data() {
        QTest::addColumn<QList<MountEntry>>("before");
        QTest::addColumn<QList<MountEntry>>("after");
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QList<VolumeEvent>>("events");
        using L = QList<MountEntry>;
        using E = QList<VolumeEvent>;
        const QString onDisc = QStringLiteral("/media/cdrom/catalog");
        QTest::newRow("program's disc removed")
            << L{Root, Disc} << L{Root} << onDisc << E{VolumeEvent::Removed};
        QTest::newRow("program's disc back")
            << L{Root} << L{Root, DiscAgain} << onDisc << E{VolumeEvent::Arrived};
        // Same point in both readings but the id changes from 20 to 31, which yields Removed, then
        // Arrived, in that order.
        QTest::newRow("disc swapped in one reading")
            << L{Root, Disc} << L{Root, DiscAgain} << onDisc << E{VolumeEvent::Removed, VolumeEvent::Arrived};
        QTest::newRow("unrelated stick comes") << L{Root, Disc} << L{Root, Disc, Stick} << onDisc << E{};
        QTest::newRow("unrelated stick goes") << L{Root, Disc, Stick} << L{Root, Disc} << onDisc << E{};
        QTest::newRow("name alike is unrelated")
            << L{Root, Disc, Lookalike} << L{Root, Disc} << onDisc << E{};
        QTest::newRow("no change") << L{Root, Disc} << L{Root, Disc} << onDisc << E{};
        QTest::newRow("program on a pseudo file system") << L{Root, Tmp} << L{Root} << onDisc << E{};
        QTest::newRow("a volume mounted over a pseudo one")
            << L{Root, Tmp} << L{Root, Tmp, Disc} << onDisc << E{VolumeEvent::Arrived};
        QTest::newRow("outer volume that holds the path arrives")
            << L{Root} << L{Root, Parent} << onDisc << E{VolumeEvent::Arrived};
        QTest::newRow("disc goes, the disk below it stays")
            << L{Root, Parent, Disc} << L{Root, Parent} << onDisc << E{VolumeEvent::Removed};
        QTest::newRow("disc back over the disk below")
            << L{Root, Parent} << L{Root, Parent, DiscAgain} << onDisc << E{VolumeEvent::Arrived};
        // The path's holder is Parent in both readings, so the disc returning at another point
        // changes nothing.
        QTest::newRow("disc mounted elsewhere on its return")
            << L{Root, Parent} << L{Root, Parent, Mount(32, "/media/cdrom1", "/dev/sr0")} << onDisc << E{};
        // A new mount deeper than the disc now holds the folder, which counts as an arrival.
        QTest::newRow("a volume mounted over the program's folder")
            << L{Root, Disc} << L{Root, Disc, Mount(33, "/media/cdrom/catalog", "/dev/sde1")} << onDisc
            << E{VolumeEvent::Arrived};
        QTest::newRow("program on the root disk, stick goes")
            << L{Mount(2, "/", "/dev/sda1"), Stick} << L{Mount(2, "/", "/dev/sda1")}
            << QStringLiteral("/opt/kalvero") << E{};
    }
    void events() {
        QFETCH(QList<MountEntry>, before);
        QFETCH(QList<MountEntry>, after);
        QFETCH(QString, programDir);
        QFETCH(QList<VolumeEvent>, events);
        QCOMPARE(ProgramVolumeEvents(before, after, programDir), events);
    }
};

QTEST_GUILESS_MAIN(TestMountTable)
#include "tst_mount_table.moc"
