/*
 * Reads and copies the builder's source files without following links or opening pipes, devices or
 * sockets. KindOf and NotARegularFile look at an entry with lstat, so a link is reported as a link
 * and not as its target. ReadRegularFile runs that check before opening, then opens with
 * O_NOFOLLOW and O_NONBLOCK and checks again with fstat, so an entry swapped in between is refused
 * too. RegularFilesBelow walks a folder with KindOf, and WriteCopy writes the FileBytes that
 * ReadRegularFile returns into a new file with narrowed permissions; every failure is a BuildError
 * carrying the system's error text.
 */
#include "SourceFiles.h"

#include "CatalogSource.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SourceFiles {

namespace {

// S_ISLNK is tested first; the empty string is returned only for a regular file.
QString kindText(mode_t mode) {
    if (S_ISLNK(mode))
        return QStringLiteral("is a symbolic link; the builder reads only files inside the source folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("is a named pipe (FIFO), not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("is a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("is a socket, not a file");
    if (S_ISDIR(mode))
        return QStringLiteral("is a folder, not a file");
    return S_ISREG(mode) ? QString() : QStringLiteral("is not a regular file");
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// Any lstat failure, a permission error included, counts as Missing.
Kind KindOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return Kind::Missing;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    if (S_ISREG(st.st_mode))
        return Kind::File;
    return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
}

// errno is read right after the failed lstat, before any other call can change it.
QString NotARegularFile(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("cannot be read: %1").arg(errnoText(errno));
    return kindText(st.st_mode);
}

FileBytes ReadRegularFile(const QString& path, const QString& shownName, qint64 limit) {
    // Checked before opening: opening a pipe would already wait for a writer.
    const QString problem = NotARegularFile(path);
    if (!problem.isEmpty())
        throw BuildError(QStringLiteral("%1 %2").arg(shownName, problem));
    // O_NOFOLLOW refuses a link put in the entry's place after the check, O_NONBLOCK keeps the
    // open of a pipe from waiting, and O_NOCTTY keeps a terminal from becoming the controlling
    // one.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw BuildError(QStringLiteral("%1 cannot be read: %2").arg(shownName, errnoText(errno)));
    // Closes the descriptor on every way out of the function, the throws included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // fstat describes what was actually opened, not what the path named a moment earlier.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw BuildError(QStringLiteral("%1 cannot be read: %2").arg(shownName, errnoText(errno)));
    if (!S_ISREG(st.st_mode))
        throw BuildError(QStringLiteral("%1 %2").arg(shownName, kindText(st.st_mode)));
    auto tooLarge = [&] {
        return BuildError(QStringLiteral("%1 is larger than %2 MiB; the builder takes no larger file here")
                              .arg(shownName)
                              .arg(limit >> 20));
    };
    // With kPictureLimit, a 33554433-byte file is refused and the message shows 33554432 >> 20 =
    // 32 MiB.
    if (st.st_size > limit)
        throw tooLarge();
    FileBytes file;
    file.mode = int(st.st_mode & 07777);
    file.bytes.resize(qsizetype(st.st_size));
    qint64 done = 0;
    // One byte more than the size: a file that grows while it is read is noticed.
    char extra = 0;
    for (;;) {
        // For a 10-byte file, reads fill bytes 0 to 9; once done reaches 10, one more read goes
        // into extra. If that read returns 0 the loop ends, and if it returns a byte the file grew
        // and is refused.
        char* into = done < file.bytes.size() ? file.bytes.data() + done : &extra;
        const size_t room = done < file.bytes.size() ? size_t(file.bytes.size() - done) : 1;
        const ssize_t n = ::read(fd, into, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw BuildError(QStringLiteral("%1 cannot be read: %2").arg(shownName, errnoText(errno)));
        if (n == 0)
            break;
        if (done >= file.bytes.size())
            throw tooLarge();
        done += n;
    }
    // A file that shrank while being read ends early with n == 0, and this drops the unfilled
    // tail.
    file.bytes.truncate(qsizetype(done));
    return file;
}

QStringList RegularFilesBelow(const QString& folder, const QString& shownName) {
    QStringList files;
    // The empty relative path stands for folder itself. takeFirst makes the walk breadth first: a
    // folder's entries, sorted by name, are listed before those of its subfolders.
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
        const QString relative = pending.takeFirst();
        const QDir dir(relative.isEmpty() ? folder : QDir(folder).filePath(relative));
        const QStringList names =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names) {
            const QString entry = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
            const QString path = dir.filePath(name);
            // lstat behind KindOf makes a link to a folder a Link, so it is refused and never
            // walked into.
            const Kind kind = KindOf(path);
            if (kind == Kind::Folder)
                pending.append(entry);
            else if (kind == Kind::File)
                files.append(entry);
            else
                throw BuildError(QStringLiteral("%1/%2 %3").arg(shownName, entry, NotARegularFile(path)));
        }
    }
    return files;
}

// Keeps only read bits and the owner's write bit: 0755 gives 0644, 0444 stays 0444, 04777 gives
// 0644.
int CopyMode(int mode) {
    return mode & 0644;
}

void WriteCopy(const QString& path, const FileBytes& file) {
    const mode_t mode = mode_t(CopyMode(file.mode));
    // O_EXCL fails when anything already exists at path, so an earlier copy is never overwritten.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode | S_IWUSR);
    if (fd < 0)
        throw BuildError(QStringLiteral("cannot write \"%1\": %2").arg(path, errnoText(errno)));
    qint64 done = 0;
    bool ok = true;
    // A write that returns 0, or fails with anything but EINTR, ends the loop with ok false.
    while (ok && done < file.bytes.size()) {
        const ssize_t n = ::write(fd, file.bytes.constData() + done, size_t(file.bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    // The exact bits whatever the umask, once the bytes are written (a read-only source stays read-only).
    ok = ::fchmod(fd, mode) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        throw BuildError(QStringLiteral("cannot write \"%1\": %2").arg(path, errnoText(errno)));
}

} // namespace SourceFiles
