#include "CatalogStart.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QString CatalogExecutableName() {
#ifdef Q_OS_WIN
    return QStringLiteral("KalveroCatalog.exe");
#else
    return QStringLiteral("KalveroCatalog");
#endif
}

QString ResolveBareExecutable(const QString& name) {
    // QProcess on Unix looks only along PATH; the current folder comes first here as with the shell.
    const QFileInfo local(QDir::current().absoluteFilePath(name));
    if (local.isFile() && local.isExecutable())
        return local.absoluteFilePath();
    return QStandardPaths::findExecutable(name);
}

std::optional<qint64> StartCatalog() {
    const QString program = ResolveBareExecutable(CatalogExecutableName());
    if (program.isEmpty())
        return std::nullopt;
    qint64 pid = 0;
    if (!QProcess::startDetached(program, {}, QString(), &pid) || pid <= 0)
        return std::nullopt;
    return pid;
}
