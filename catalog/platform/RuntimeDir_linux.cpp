#include "RuntimeDir.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What keeps a folder from being this user's private one (a link, no folder, someone else's, open to
// others); empty when it is a real folder, owned by this user and closed to everybody else.
QString NotPrivateBecause(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("это символическая ссылка, а не папка");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("это не папка");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("папка принадлежит другому пользователю (uid %1)").arg(info.st_uid);
    if ((info.st_mode & 077) != 0)
        return QStringLiteral("папка открыта другим пользователям (права %1)")
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

bool IsPrivateFolder(const QString& path) {
    return !path.isEmpty() && NotPrivateBecause(path).isEmpty();
}

QString FallbackFolder() {
    return QDir::tempPath() + QStringLiteral("/kalvero-%1").arg(::geteuid());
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
    return MakePrivateFolder(FallbackFolder());
}

QString PrivateRuntimeDirProblem() {
    if (!PrivateRuntimeDir().isEmpty())
        return {};
    const QString folder = FallbackFolder();
    const QByteArray native = QFile::encodeName(folder);
    QString why;
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        why = QString::fromLocal8Bit(std::strerror(errno));
    else
        why = NotPrivateBecause(folder);
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), why);
}

QString PrivateRuntimeSubDir(const QString& name) {
    const QString base = PrivateRuntimeDir();
    return base.isEmpty() ? QString() : MakePrivateFolder(base + QLatin1Char('/') + name);
}
