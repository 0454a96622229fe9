#pragma once

#include <QString>

#include <optional>

// The platform's name of "KalveroCatalog.exe": the bare name the launcher starts.
QString CatalogExecutableName();

// Resolves a bare program name as the shell does: the current folder first, then the search path.
// Empty when neither holds an executable of that name.
QString ResolveBareExecutable(const QString& name);

// The environment variable that tells the catalogue the launcher's process id.
inline QString LauncherPidVariable() {
    return QStringLiteral("KALVERO_LAUNCHER_PID");
}

// Starts the catalogue detached, with the launcher's current folder; its process id, or none.
std::optional<qint64> StartCatalog();
