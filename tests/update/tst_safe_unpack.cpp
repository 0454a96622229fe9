// Unpacking an edition's pack trusts nothing in it: packs made here with libarchive, as an attacker would
// make them, are refused whole (nothing of them stays, nothing outside the folder is touched), and a good one
// unpacks with plain files and folders only. A full disc (a small memory file system, root only) fails the
// unpack without a trace.
#include "update/SafeUnpack.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// One entry of a made pack: "file PATH TEXT", "dir PATH", "link PATH TARGET", "hard PATH TARGET",
// "fifo PATH", "device PATH", "big PATH BYTES".
struct Entry {
    // Kind word from the line, e.g. "file", "link" or "big".
    QString kind;
    // Path stored in the pack as given, including "../" or absolute paths.
    QString path;
    // File text, link target or, for "big", the byte count written as digits.
    QByteArray data;
};

// Splits each line on spaces. The first word is the kind, the second the path, and the rest is
// joined back with spaces as data, so "file KALVERO.FDB the database" has data "the database".
// "@outside" is replaced before splitting.
QVector<Entry> Entries(const QStringList& lines, const QString& outside) {
    QVector<Entry> entries;
    for (QString line : lines) {
        line.replace(QStringLiteral("@outside"), outside);
        const QStringList parts = line.split(QLatin1Char(' '));
        entries.append({parts.at(0), parts.value(1), parts.mid(2).join(QLatin1Char(' ')).toUtf8()});
    }
    return entries;
}

// Writes a pack of the entries; filter "xz", "zstd" or "gzip"; format "tar" or "zip".
bool MakePack(const QString& path, const QVector<Entry>& entries,
              const QString& filter = QStringLiteral("xz"), const QString& format = QStringLiteral("tar")) {
    // A "zip" format gives a zip archive; anything else gives a restricted pax tar.
    archive* a = archive_write_new();
    if (format == QLatin1String("zip"))
        archive_write_set_format_zip(a);
    else
        archive_write_set_format_pax_restricted(a);
    // Any other filter name, such as "none" for the zip row, adds no compression at all.
    if (filter == QLatin1String("xz"))
        archive_write_add_filter_xz(a);
    else if (filter == QLatin1String("zstd"))
        archive_write_add_filter_zstd(a);
    else if (filter == QLatin1String("gzip"))
        archive_write_add_filter_gzip(a);
    // If the file cannot be opened, the writer is freed and false is returned, and the caller's
    // QVERIFY fails.
    if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        archive_write_free(a);
        return false;
    }
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.path.toUtf8().constData());
        // A fixed modification time keeps the pack from depending on the clock.
        archive_entry_set_mtime(entry, 1700000000, 0);
        QByteArray data;
        if (e.kind == QLatin1String("file")) {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 04755); // set-uid and executable: the unpack must not keep it
            data = e.data;
        } else if (e.kind == QLatin1String("big")) {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            // "big" writes that many bytes of 'k', e.g. "big picture/b.jpg 2000000" gives
            // 2,000,000 bytes.
            data = QByteArray(e.data.toInt(), 'k');
        } else if (e.kind == QLatin1String("dir")) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0777);
        } else if (e.kind == QLatin1String("link")) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink_utf8(entry, e.data.constData());
        } else if (e.kind == QLatin1String("hard")) {
            // A hard link entry is a regular header that names an existing path as its target and
            // carries no data.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink_utf8(entry, e.data.constData());
        } else if (e.kind == QLatin1String("fifo")) {
            archive_entry_set_filetype(entry, AE_IFIFO);
            archive_entry_set_perm(entry, 0644);
        } else if (e.kind == QLatin1String("device")) {
            archive_entry_set_filetype(entry, AE_IFCHR);
            archive_entry_set_perm(entry, 0666);
            archive_entry_set_rdev(entry, makedev(1, 5));
        }
        // Size comes from data. It is 0 for folders, links, pipes, devices and hard links.
        archive_entry_set_size(entry, data.size());
        const bool ok =
            archive_write_header(a, entry) == ARCHIVE_OK &&
            (data.isEmpty() || archive_write_data(a, data.constData(), size_t(data.size())) == data.size());
        archive_entry_free(entry);
        if (!ok) {
            archive_write_free(a);
            return false;
        }
    }
    // Closing flushes the compressor. A pack that fails to close would be incomplete, so the
    // result decides the return value.
    const bool closed = archive_write_close(a) == ARCHIVE_OK;
    archive_write_free(a);
    return closed;
}

// Every entry below a folder with its kind and, for files, mode and bytes.
QStringList Listing(const QString& root) {
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        QString line = QStringLiteral("%1 %2")
                           .arg(QDir(root).relativeFilePath(path))
                           .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
        if (S_ISLNK(st.st_mode))
            line += QStringLiteral(" link");
        else if (S_ISDIR(st.st_mode))
            line += QStringLiteral(" dir");
        else if (S_ISREG(st.st_mode)) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            line += QStringLiteral(" file ") + QString::fromUtf8(f.read(64));
        } else
            line += QStringLiteral(" other");
        lines << line;
    }
    lines.sort();
    return lines;
}

// Six entries: four files and two folder entries. "buttons" has no folder entry, so the unpack
// must create it from the file's path. The bad rows set their entry limit to this count plus one,
// i.e. 7.
const QStringList kGood = {
    QStringLiteral("file edition.ini [edition]"),
    QStringLiteral("file KALVERO.FDB the database"),
    QStringLiteral("dir picture/"),
    QStringLiteral("dir picture/Nokian/"),
    QStringLiteral("file picture/Nokian/a.jpg a picture"),
    QStringLiteral("file buttons/u1-txt.png an icon"),
};

// Set in main only when running as root and the private mount namespace was entered.
// fullDiscLeavesNothing skips without it.
bool g_privateMounts = false;

} // namespace

class TestSafeUnpack final : public QObject {
    Q_OBJECT

private slots:
    void goodPackUnpacksAsPlainFiles_data() {
        QTest::addColumn<QString>("filter");
        QTest::newRow("xz") << "xz";
        QTest::newRow("zstd") << "zstd";
    }
    void goodPackUnpacksAsPlainFiles() {
        QFETCH(QString, filter);
        QTemporaryDir dir;
        // The same file name serves both filters.
        const QString pack = dir.filePath(QStringLiteral("good.tar"));
        QVERIFY(MakePack(pack, Entries(kGood, dir.path()), filter));
        const QString to = dir.filePath(QStringLiteral("edition"));
        // Limits of 1 MiB and 100 entries, far above what kGood needs.
        const UnpackResult r = UnpackEdition(pack, to, {1 << 20, 100});
        QVERIFY2(r.ok(), qPrintable(r.problem));
        QCOMPARE(r.files, 6);
        // Sum of the four files' contents: 9 + 12 + 9 + 7 = 37 bytes. Folders add nothing.
        QCOMPARE(r.bytes, qint64(QByteArray("[edition]the databasea picturean icon").size()));
        // Files are 0644 and folders 0755 whatever the pack said: nothing unpacked is a program.
        QCOMPARE(Listing(to), QStringList({
                                  QStringLiteral("KALVERO.FDB 0644 file the database"),
                                  QStringLiteral("buttons 0755 dir"),
                                  QStringLiteral("buttons/u1-txt.png 0644 file an icon"),
                                  QStringLiteral("edition.ini 0644 file [edition]"),
                                  QStringLiteral("picture 0755 dir"),
                                  QStringLiteral("picture/Nokian 0755 dir"),
                                  QStringLiteral("picture/Nokian/a.jpg 0644 file a picture"),
                              }));
    }

    // Each pack is refused as a whole: the folder it was to fill does not exist afterwards, and nothing
    // appeared beside it or outside.
    void badPackIsRefusedWhole_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("problem");
        // The failure kinds are kept as int in the table and compared as int in the test.
        const int unsafe = int(UnpackResult::Failure::Unsafe);
        const int tooBig = int(UnpackResult::Failure::TooBig);
        const int damaged = int(UnpackResult::Failure::Damaged);
        // The bad line goes after the good entries, so the unpack has already written some files.
        // The test then checks that they were removed as well.
        auto with = [](const QString& line) { return QStringList(kGood) << line; };
        QTest::newRow("parent folder")
            << with(QStringLiteral("file ../escaped x")) << "tar.xz" << unsafe << "недопустимый путь";
        QTest::newRow("parent inside a folder") << with(QStringLiteral("file picture/../../escaped x"))
                                                << "tar.xz" << unsafe << "недопустимый путь";
        QTest::newRow("absolute path")
            << with(QStringLiteral("file @outside/escaped x")) << "tar.xz" << unsafe << "абсолютный путь";
        QTest::newRow("link out of the folder")
            << with(QStringLiteral("link picture/out @outside")) << "tar.xz" << unsafe << "ссылка";
        QTest::newRow("relative link upwards")
            << with(QStringLiteral("link picture/up ../..")) << "tar.xz" << unsafe << "ссылка";
        // The link comes first and the file under it second, so the file would land outside if the
        // link were followed.
        QTest::newRow("file through a link") << (QStringList{QStringLiteral("link picture @outside"),
                                                             QStringLiteral("file picture/escaped x")} +
                                                 kGood)
                                             << "tar.xz" << unsafe << "ссылка";
        QTest::newRow("hard link") << with(QStringLiteral("hard picture/passwd /etc/passwd")) << "tar.xz"
                                   << unsafe << "ссылка";
        QTest::newRow("named pipe") << with(QStringLiteral("fifo picture/pipe")) << "tar.xz" << unsafe
                                    << "особый файл";
        QTest::newRow("device") << with(QStringLiteral("device picture/zero")) << "tar.xz" << unsafe
                                << "особый файл";
        QTest::newRow("the database twice")
            << with(QStringLiteral("file KALVERO.FDB another")) << "tar.xz" << unsafe << "дважды";
        QTest::newRow("a program") << with(QStringLiteral("file KalveroCatalog #!/bin/sh")) << "tar.xz"
                                   << unsafe << "лишний файл";
        QTest::newRow("settings of the program") << with(QStringLiteral("file KalveroCatalog.ini [database]"))
                                                 << "tar.xz" << unsafe << "лишний файл";
        // 6 good entries plus 2 make 8, one more than the limit of 7.
        QTest::newRow("more entries than signed")
            << (with(QStringLiteral("file picture/b.jpg b")) << QStringLiteral("file picture/c.jpg c"))
            << "tar.xz" << tooBig << "больше файлов";
        // 2,000,000 bytes exceed the 1 << 20 = 1,048,576 allowed.
        QTest::newRow("more bytes than signed") << with(QStringLiteral("big picture/b.jpg 2000000"))
                                                << "tar.xz" << tooBig << "больше подписанного";
        QTest::newRow("no database") << QStringList{QStringLiteral("file edition.ini x")} << "tar.xz"
                                     << damaged << "нет KALVERO.FDB";
        QTest::newRow("no edition file")
            << QStringList{QStringLiteral("file KALVERO.FDB x")} << "tar.xz" << damaged << "нет edition.ini";
        // An empty problem always matches contains(), so only the failure kind is checked.
        QTest::newRow("gzip instead of xz") << kGood << "tar.gz" << damaged << "";
        QTest::newRow("zip instead of tar") << kGood << "zip" << damaged << "";
        // 300000 bytes make the pack large enough that halving it cuts into the data.
        QTest::newRow("cut short") << with(QStringLiteral("big picture/b.jpg 300000")) << "tar.xz cut"
                                   << damaged << "";
    }
    void badPackIsRefusedWhole() {
        QFETCH(QStringList, lines);
        QFETCH(QString, form);
        QFETCH(int, failure);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        const QString pack = dir.filePath(QStringLiteral("pack"));
        // "tar.gz" selects gzip and "zip" no filter. Everything else, "tar.xz cut" included, is
        // xz.
        const QString filter = form.startsWith(QLatin1String("tar.gz")) ? QStringLiteral("gzip")
                               : form == QLatin1String("zip")           ? QStringLiteral("none")
                                                                        : QStringLiteral("xz");
        QVERIFY(MakePack(pack, Entries(lines, outside), filter,
                         form == QLatin1String("zip") ? QStringLiteral("zip") : QStringLiteral("tar")));
        if (form.endsWith(QLatin1String(" cut")))
            QVERIFY(QFile::resize(pack, QFileInfo(pack).size() / 2));
        // The listing covers the whole temporary folder, the outside folder and the pack included,
        // so any stray file shows up as a difference.
        const QStringList before = Listing(dir.path());
        const QString to = dir.filePath(QStringLiteral("edition"));
        // Room for the good entries and one more.
        const UnpackResult r = UnpackEdition(pack, to, {1 << 20, qint64(kGood.size()) + 1});
        QVERIFY2(int(r.failure) == failure,
                 qPrintable(QStringLiteral("%1: %2").arg(int(r.failure)).arg(r.problem)));
        QVERIFY2(r.problem.contains(problem), qPrintable(r.problem));
        // Refused whole: the target folder must not exist afterwards.
        QVERIFY(!QFileInfo::exists(to));
        QCOMPARE(Listing(dir.path()), before);
        // "escaped" is the name the path rows try to write beside the target.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("escaped"))));
    }

    void cancelledUnpackLeavesNothing() {
        QTemporaryDir dir;
        const QString pack = dir.filePath(QStringLiteral("good.tar.xz"));
        QVERIFY(MakePack(pack, Entries(kGood, dir.path())));
        // The flag is already set before the call, so the unpack must stop and report Cancelled
        // instead of finishing.
        const std::atomic_bool cancel{true};
        const UnpackResult r =
            UnpackEdition(pack, dir.filePath(QStringLiteral("edition")), {1 << 20, 100}, &cancel);
        QCOMPARE(int(r.failure), int(UnpackResult::Failure::Cancelled));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("edition"))));
    }

    // A disc that fills up in the middle of the unpack: the half-written edition goes again.
    void fullDiscLeavesNothing() {
        // Only root could enter the private mount namespace that the mount below needs.
        if (!g_privateMounts)
            QSKIP("a memory file system of a fixed size needs root (a private mount namespace)");
        QTemporaryDir dir;
        const QString small = dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(small));
        // A 256 KiB tmpfs cannot hold the 1,000,000-byte file, so the write fails partway through.
        QVERIFY(::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=256k") == 0);
        // Detaches the mount on every way out of the test, including an early return from a failed
        // QCOMPARE.
        const auto unmount =
            qScopeGuard([&] { ::umount2(QFile::encodeName(small).constData(), MNT_DETACH); });
        const QString pack = dir.filePath(QStringLiteral("big.tar.xz"));
        QVERIFY(MakePack(
            pack, Entries(QStringList(kGood) << QStringLiteral("big picture/b.jpg 1000000"), dir.path())));
        // The byte limit of 1 << 21 = 2,097,152 lets the big file pass the size check, so the disc
        // running full is what stops the unpack.
        const UnpackResult r = UnpackEdition(pack, small + QStringLiteral("/edition"), {1 << 21, 100});
        QCOMPARE(int(r.failure), int(UnpackResult::Failure::NoSpace));
        QVERIFY(!QFileInfo::exists(small + QStringLiteral("/edition")));
        // Nothing may remain on the small disc, not even partial files.
        QCOMPARE(Listing(small), QStringList());
    }
};

// A custom main is needed because the namespace must be set up before QCoreApplication exists.
int main(int argc, char** argv) {
    // A private mount namespace, entered while the process has one thread, lets root mount a small disc.
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        g_privateMounts = true;
    QCoreApplication app(argc, argv);
    TestSafeUnpack test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_safe_unpack.moc"
