#include "SingleInstance.h"

#include <windows.h>

InstanceLock AcquireInstanceLock(const QString& name) {
    // The handle is never closed: the system frees the mutex with the process.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, reinterpret_cast<LPCWSTR>(name.utf16()));
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return InstanceLock::AlreadyRunning;
    return mutex ? InstanceLock::Acquired : InstanceLock::Failed;
}
