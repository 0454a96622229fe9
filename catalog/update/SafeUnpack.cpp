/*
 * Unpacks a downloaded edition pack, a tar compressed with xz or zstd, into a new folder through
 * libarchive, checking each entry before anything of it is written. PackEntryProblem is the gate:
 * it admits only plain files and folders, refuses absolute, over-long, over-deep or dotted paths
 * and odd characters, and lets through only the edition's known items at the top. UnpackEdition
 * walks the headers in order, counts entries and bytes against the signed limits, creates folders
 * through MakeFolders and files with exclusive, no-follow opens. Any failure after the destination
 * is created removes it whole; success ends with a file-system sync so the folder is on disc
 * before anything names it.
 */
#include "SafeUnpack.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Limits in UTF-8 bytes for a whole path and for one name, and in parts for depth.
constexpr int kMaxPathBytes = 1024;
constexpr int kMaxPartBytes = 255;
constexpr int kMaxDepth = 16;

QString Quoted(const QString& path) {
    // Cut to 120 characters so an overlong name cannot swamp the message.
    return QStringLiteral("«%1»").arg(path.left(120));
}

// Lets unique_ptr free the reader on every return path.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// Makes every folder of `relative` (already checked) below root; a folder that is there must be a folder we
// made, never a link.
bool MakeFolders(const QString& root, const QStringList& parts, QString* error, int* code) {
    // Builds the path one part at a time: parts {"picture","a"} creates root/picture, then
    // root/picture/a.
    QString path = root;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), 0755) == 0)
            continue;
        struct stat st {};
        // An existing entry passes only when lstat, which does not follow links, reports a folder;
        // a file or link of that name fails.
        if (errno == EEXIST && ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        *code = errno;
        *error = QString::fromLocal8Bit(std::strerror(*code));
        return false;
    }
    return true;
}

bool NoSpace(int error) {
    // Disk full, quota exceeded and file too large all count as lack of room, which callers keep
    // apart from other I/O errors.
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

} // namespace

QString PackEntryProblem(const QString& path, PackEntryKind kind) {
    // Links, hard links and special files are refused before the path is looked at.
    if (kind == PackEntryKind::Other)
        return QStringLiteral("в архиве выпуска ссылка или особый файл %1").arg(Quoted(path));
    QString p = path;
    // Only a folder may end in a slash: "picture/" becomes "picture", while a file "x/" splits
    // into "x" and an empty part and is refused below.
    if (kind == PackEntryKind::Folder && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p.isEmpty())
        return QStringLiteral("в архиве выпуска пустой путь");
    if (p.startsWith(QLatin1Char('/')))
        return QStringLiteral("в архиве выпуска абсолютный путь %1").arg(Quoted(path));
    // Counted in UTF-8 bytes, so each Cyrillic letter takes two.
    if (p.toUtf8().size() > kMaxPathBytes)
        return QStringLiteral("в архиве выпуска слишком длинный путь %1").arg(Quoted(path));
    for (const QChar c : p)
        if (c.category() == QChar::Other_Control || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return QStringLiteral("в архиве выпуска недопустимый знак в пути %1").arg(Quoted(path));
    const QStringList parts = p.split(QLatin1Char('/'));
    // Seventeen or more nested names are refused.
    if (parts.size() > kMaxDepth)
        return QStringLiteral("в архиве выпуска слишком глубокий путь %1").arg(Quoted(path));
    for (const QString& part : parts) {
        // Empty parts (from "a//b") and "." or ".." are refused, so no path can reach above the
        // root.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return QStringLiteral("в архиве выпуска недопустимый путь %1").arg(Quoted(path));
        if (part.toUtf8().size() > kMaxPartBytes)
            return QStringLiteral("в архиве выпуска слишком длинное имя %1").arg(Quoted(path));
    }
    const QString top = parts.first();
    // Allowed items: anything inside picture or buttons, or those folders themselves, and the
    // three files as plain files at the top. "picture/x.png" passes; a file named "picture", a
    // folder named "edition.ini" or "hints.ini/x" are refused, as is any other top name.
    const bool folderItem = top == QLatin1String("picture") || top == QLatin1String("buttons");
    const bool fileItem = top == QLatin1String("KALVERO.FDB") || top == QLatin1String("edition.ini") ||
                          top == QLatin1String("hints.ini");
    if (folderItem && (parts.size() > 1 || kind == PackEntryKind::Folder))
        return {};
    if (fileItem && parts.size() == 1 && kind == PackEntryKind::File)
        return {};
    return QStringLiteral("в архиве выпуска лишний файл %1").arg(Quoted(path));
}

UnpackResult UnpackEdition(const QString& pack, const QString& destination, const UnpackLimits& limits,
                           const std::atomic_bool* cancel) {
    UnpackResult result;
    // Records the failure and removes the destination, so no half-unpacked folder stays behind.
    auto failed = [&](UnpackResult::Failure failure, const QString& problem) {
        result.failure = failure;
        result.problem = problem;
        QDir(destination).removeRecursively();
        return result;
    };
    const QString root = QDir::cleanPath(destination);
    // Plain mkdir: the destination must not exist yet; an existing one is reported without going
    // through failed, so it is not removed.
    if (::mkdir(QFile::encodeName(root).constData(), 0755) != 0) {
        const int code = errno;
        result.failure = NoSpace(code) ? UnpackResult::Failure::NoSpace : UnpackResult::Failure::Io;
        result.problem =
            QStringLiteral("не создана папка %1: %2")
                .arg(QDir::toNativeSeparators(root), QString::fromLocal8Bit(std::strerror(code)));
        return result;
    }
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    // Only what the builder writes: tar, compressed with xz or zstd.
    archive_read_support_format_tar(a.get());
    archive_read_support_filter_xz(a.get());
    archive_read_support_filter_zstd(a.get());
    // Reads the pack in 64 KiB blocks.
    if (archive_read_open_filename(a.get(), QFile::encodeName(pack).constData(), 1 << 16) != ARCHIVE_OK)
        return failed(UnpackResult::Failure::Damaged,
                      QStringLiteral("архив выпуска не читается: %1")
                          .arg(QString::fromLocal8Bit(archive_error_string(a.get()))));
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    bool haveDatabase = false;
    bool haveEditionFile = false;
    for (;;) {
        // Cancellation is polled before each header and again before each data block.
        if (cancel && cancel->load())
            return failed(UnpackResult::Failure::Cancelled, QStringLiteral("распаковка прервана"));
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK)
            return failed(UnpackResult::Failure::Damaged,
                          QStringLiteral("архив выпуска повреждён: %1")
                              .arg(QString::fromLocal8Bit(archive_error_string(a.get()))));
        const char* utf8 = archive_entry_pathname_utf8(entry);
        // The UTF-8 name is preferred; the local 8-bit one is the fallback.
        const QString path =
            utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
        PackEntryKind kind = PackEntryKind::Other;
        // A hard link or symlink stays Other even when its file type reads as regular.
        if (archive_entry_hardlink(entry) == nullptr && archive_entry_symlink(entry) == nullptr) {
            if (archive_entry_filetype(entry) == AE_IFREG)
                kind = PackEntryKind::File;
            else if (archive_entry_filetype(entry) == AE_IFDIR)
                kind = PackEntryKind::Folder;
        }
        const QString problem = PackEntryProblem(path, kind);
        if (!problem.isEmpty())
            return failed(UnpackResult::Failure::Unsafe, problem);
        // Every accepted entry, folders included, counts against maxFiles.
        if (++result.files > limits.maxFiles)
            return failed(
                UnpackResult::Failure::TooBig,
                QStringLiteral("в архиве выпуска больше файлов, чем подписано (%1)").arg(limits.maxFiles));
        // SkipEmptyParts only drops a folder's trailing slash; other empty parts were already
        // refused.
        QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString error;
        int code = 0;
        if (kind == PackEntryKind::Folder) {
            if (!MakeFolders(root, parts, &error, &code))
                return failed(NoSpace(code) ? UnpackResult::Failure::NoSpace : UnpackResult::Failure::Io,
                              QStringLiteral("папка %1 не создана: %2").arg(Quoted(path), error));
            continue;
        }
        // The folders above a file are made first, because a tar may list a file before its
        // folder.
        const QString name = parts.takeLast();
        if (!MakeFolders(root, parts, &error, &code))
            return failed(NoSpace(code) ? UnpackResult::Failure::NoSpace : UnpackResult::Failure::Io,
                          QStringLiteral("папка для %1 не создана: %2").arg(Quoted(path), error));
        // Checked against what is left of the budget, so the subtraction cannot overflow: with
        // maxBytes 100 and 60 written, an entry declaring 50 is refused before any byte is
        // written.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limits.maxBytes - result.bytes)
            return failed(UnpackResult::Failure::TooBig,
                          QStringLiteral("файлы архива выпуска больше подписанного размера"));
        const QString target = root + QLatin1Char('/') + path;
        // O_EXCL turns a second entry of the same path into EEXIST, and O_NOFOLLOW refuses a link
        // at the target.
        const int fd = ::open(QFile::encodeName(target).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            code = errno;
            if (code == EEXIST)
                return failed(UnpackResult::Failure::Unsafe,
                              QStringLiteral("в архиве выпуска дважды %1").arg(Quoted(path)));
            return failed(NoSpace(code) ? UnpackResult::Failure::NoSpace : UnpackResult::Failure::Io,
                          QStringLiteral("файл %1 не создан: %2")
                              .arg(Quoted(path), QString::fromLocal8Bit(std::strerror(code))));
        }
        for (;;) {
            if (cancel && cancel->load()) {
                ::close(fd);
                return failed(UnpackResult::Failure::Cancelled, QStringLiteral("распаковка прервана"));
            }
            const la_ssize_t n = archive_read_data(a.get(), buffer.data(), size_t(buffer.size()));
            // A read of 0 is the end of this entry's data.
            if (n == 0)
                break;
            if (n < 0) {
                ::close(fd);
                return failed(UnpackResult::Failure::Damaged,
                              QStringLiteral("архив выпуска повреждён: %1")
                                  .arg(QString::fromLocal8Bit(archive_error_string(a.get()))));
            }
            // A running total, so an entry that yields more than its header declared still trips
            // the limit.
            result.bytes += n;
            if (result.bytes > limits.maxBytes) {
                ::close(fd);
                return failed(UnpackResult::Failure::TooBig,
                              QStringLiteral("файлы архива выпуска больше подписанного размера"));
            }
            // Partial writes are resumed, EINTR is retried, and a write of 0 is treated as lack of
            // room.
            for (la_ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(fd, buffer.constData() + done, size_t(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    const int e = w < 0 ? errno : ENOSPC;
                    ::close(fd);
                    return failed(NoSpace(e) ? UnpackResult::Failure::NoSpace : UnpackResult::Failure::Io,
                                  NoSpace(e)
                                      ? QStringLiteral("недостаточно места на диске")
                                      : QStringLiteral("файл %1 не записан: %2")
                                            .arg(Quoted(path), QString::fromLocal8Bit(std::strerror(e))));
                }
                done += w;
            }
        }
        // A close can report a delayed write error, so it is checked too.
        if (::close(fd) != 0) {
            code = errno;
            return failed(NoSpace(code) ? UnpackResult::Failure::NoSpace : UnpackResult::Failure::Io,
                          QStringLiteral("файл %1 не записан: %2")
                              .arg(Quoted(path), QString::fromLocal8Bit(std::strerror(code))));
        }
        // Only the exact top-level names count; both must be present once the archive ends.
        haveDatabase = haveDatabase || path == QLatin1String("KALVERO.FDB");
        haveEditionFile = haveEditionFile || path == QLatin1String("edition.ini");
    }
    if (!haveDatabase || !haveEditionFile)
        return failed(UnpackResult::Failure::Damaged,
                      QStringLiteral("в архиве выпуска нет %1")
                          .arg(haveDatabase ? QStringLiteral("edition.ini") : QStringLiteral("KALVERO.FDB")));
    // On the disc before anything names the folder: a power cut must not leave a named, half-written edition.
    const int dir = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // syncfs flushes the whole file system the folder lives on, not just this folder.
        const int synced = ::syncfs(dir);
        // errno is saved before close can change it.
        const int e = errno;
        ::close(dir);
        if (synced != 0)
            return failed(NoSpace(e) ? UnpackResult::Failure::NoSpace : UnpackResult::Failure::Io,
                          QStringLiteral("распакованный выпуск не записан: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(e))));
    }
    return result;
}
