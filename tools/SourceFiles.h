#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The builder reads a source folder that someone else may have prepared: a file counts only when it is a
// regular file of its own inside the folder. Links are refused rather than followed (a link that stays
// inside the source today may point elsewhere tomorrow); named pipes, devices and sockets are never opened,
// and every file is read up to a bound, so no entry can block the build, feed it without end or bring
// another file's bytes into the catalogue.
namespace SourceFiles {

// The bounds: a table of the source, a picture (images/, picture/, buttons/), hints.ini.
constexpr qint64 kTableLimit = qint64(256) << 20;
constexpr qint64 kPictureLimit = qint64(32) << 20;
constexpr qint64 kHintsLimit = qint64(4) << 20;

enum class Kind { Missing, File, Folder, Link, Other };

// What lies at path, the last part not followed when it is a link.
Kind KindOf(const QString& path);

// Why the entry at path is no regular file ("is a symbolic link", "is a named pipe (FIFO)", ...), or an
// empty string when it is one.
QString NotARegularFile(const QString& path);

struct FileBytes {
    QByteArray bytes;
    int mode = 0; // the permission bits of the file
};

// The bytes of a regular file, opened so that a link or a pipe put in its place meanwhile is refused too.
// Throws BuildError naming shownName when the entry is no regular file, is larger than limit or cannot
// be read.
FileBytes ReadRegularFile(const QString& path, const QString& shownName, qint64 limit);

// The files below folder (paths relative to it, folders first in each folder), refusing with BuildError
// (naming shownName and the entry) any link or entry that is neither a regular file nor a folder.
QStringList RegularFilesBelow(const QString& folder, const QString& shownName);

// Writes a copy with the source's permissions, never wider than 0644 (umask aside); throws BuildError.
void WriteCopy(const QString& path, const FileBytes& file);

// The permission bits a copy of a file with `mode` gets.
int CopyMode(int mode);

} // namespace SourceFiles
