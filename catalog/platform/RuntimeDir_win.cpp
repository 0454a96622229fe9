/*
 * Uses "<generic cache location>/Kalvero", created with all missing parents, as the runtime
 * folder, and gives an empty string when it cannot be made.
 */
#include "RuntimeDir.h"

#include <QDir>
#include <QStandardPaths>

// The local application-data folder is the user's own on Windows.
QString PrivateRuntimeDir() {
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Kalvero");
    return QDir().mkpath(dir) ? dir : QString();
}

QString PrivateRuntimeSubDir(const QString& name) {
    const QString base = PrivateRuntimeDir();
    const QString dir = base + QLatin1Char('/') + name;
    // With an empty base, dir would be "/name"; the check short-circuits before mkpath, so no such
    // folder is created.
    return !base.isEmpty() && QDir().mkpath(dir) ? dir : QString();
}

QString PrivateRuntimeDirProblem() {
    return PrivateRuntimeDir().isEmpty()
               ? QStringLiteral("папку %1 создать не удалось")
                     .arg(QDir::toNativeSeparators(
                         QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                         QStringLiteral("/Kalvero")))
               : QString();
}
