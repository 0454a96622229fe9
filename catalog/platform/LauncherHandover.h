#pragma once

#include <QList>
#include <QString>

#include <optional>

// The title of the launcher's hidden application window and its executable's base name.
inline const QString LauncherTitle = QStringLiteral("KalveroCatalogStart");

// Ends the launcher's process without giving it a chance to clean up (exit code 4 where the platform takes
// one). The launcher is found by its window title, letter case ignored; only a process of this user whose
// executable is the launcher is ended, never this process. The launcher that started the catalogue also
// names its process id in KALVERO_LAUNCHER_PID, for sessions where no window can be looked up; the same
// rule applies to it. Nothing found or no right: nothing happens.
void TerminateLauncher();

// The pieces of TerminateLauncher, for tests.
namespace LauncherHandover {

// Owners of the windows titled `title` (letter case ignored) on this host, the whole window tree searched;
// none when no window system that can be searched is reachable.
std::optional<QList<qint64>> WindowOwners(const QString& title);

// True for a process of this user, other than this one, whose executable's base name is the launcher's.
bool IsLauncherProcess(qint64 pid);

} // namespace LauncherHandover
