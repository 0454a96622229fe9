/*
 * Finds the processes that own a top-level window titled LauncherTitle, ignoring case, and ends
 * those whose executable base name is the same word. WindowOwners walks every top-level window
 * through CollectOwner and collects distinct owner ids. IsLauncherProcess and TerminateLauncher
 * both confirm a candidate by its image path, and both skip the calling process.
 */
#include "LauncherHandover.h"

#include <QFileInfo>

#include <windows.h>

namespace {

struct Search {
    QString title;
    QList<qint64> owners;
};

// Compares at most 255 characters of the window text. Returning TRUE keeps EnumWindows going, so
// every matching window's owner is collected once.
BOOL CALLBACK CollectOwner(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    wchar_t text[256] = {};
    const int length = GetWindowTextW(window, text, 256);
    if (QString::fromWCharArray(text, length).compare(search->title, Qt::CaseInsensitive) == 0) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid && !search->owners.contains(pid))
            search->owners.append(pid);
    }
    return TRUE;
}

QString ImagePath(HANDLE process) {
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = MAX_PATH * 2;
    // size goes in as the buffer's capacity and comes back as the path's length, so exactly the
    // path is converted; failure yields an empty string.
    return QueryFullProcessImageNameW(process, 0, path, &size) ? QString::fromWCharArray(path, size)
                                                               : QString();
}

} // namespace

namespace LauncherHandover {

std::optional<QList<qint64>> WindowOwners(const QString& title) {
    Search search{title, {}};
    EnumWindows(&CollectOwner, reinterpret_cast<LPARAM>(&search));
    return search.owners;
}

bool IsLauncherProcess(qint64 pid) {
    if (pid <= 0 || DWORD(pid) == GetCurrentProcessId())
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return false;
    const QString exe = ImagePath(process);
    CloseHandle(process);
    return QFileInfo(exe).completeBaseName().compare(LauncherTitle, Qt::CaseInsensitive) == 0;
}

} // namespace LauncherHandover

void TerminateLauncher() {
    const QList<qint64> owners = LauncherHandover::WindowOwners(LauncherTitle).value_or(QList<qint64>());
    for (qint64 pid : owners) {
        // The right to terminate is what limits this to processes the user may end.
        HANDLE process =
            OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
        if (!process)
            continue;
        // Both checks are needed because a window title alone could belong to any program,
        // including this one.
        if (DWORD(pid) != GetCurrentProcessId() &&
            QFileInfo(ImagePath(process)).completeBaseName().compare(LauncherTitle, Qt::CaseInsensitive) == 0)
            TerminateProcess(process, 4);
        CloseHandle(process);
    }
}
