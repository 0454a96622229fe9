#include "RuntimeDir.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A real folder (no symbolic link), owned by this user and closed to everybody else.
bool IsPrivateFolder(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Creates the folder 0700 or takes an existing one only when it is private already; a folder that someone
// else made in a shared place (the temporary folder) is never used.
QString MakePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(path) ? path : QString();
}

} // namespace

QString PrivateRuntimeDir() {
    const QString xdg = QDir::cleanPath(QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")));
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && IsPrivateFolder(xdg))
        return xdg;
    return MakePrivateFolder(QDir::tempPath() + QStringLiteral("/kalvero-%1").arg(::geteuid()));
}

QString PrivateRuntimeSubDir(const QString& name) {
    const QString base = PrivateRuntimeDir();
    return base.isEmpty() ? QString() : MakePrivateFolder(base + QLatin1Char('/') + name);
}
