#include "CatalogStart.h"

#include <QCoreApplication>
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
    // Where no window of the launcher can be looked up (Wayland), the catalogue finds it by this number.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(LauncherPidVariable(), QString::number(QCoreApplication::applicationPid()));
    QProcess process;
    process.setProgram(program);
    process.setProcessEnvironment(environment);
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0)
        return std::nullopt;
    return pid;
}
