#include "SingleInstance.h"

#include <QSet>

#include <windows.h>

InstanceLock AcquireInstanceLock(const QString& name) {
    static QSet<QString> held; // asking again in the same process is no second copy
    if (held.contains(name))
        return InstanceLock::Acquired;
    // The handle is never closed: the system frees the mutex with the process.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, reinterpret_cast<LPCWSTR>(name.utf16()));
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return InstanceLock::AlreadyRunning;
    if (!mutex)
        return InstanceLock::Failed;
    held.insert(name);
    return InstanceLock::Acquired;
}
