#pragma once

#include <QString>

// A named lock held for the life of the process and freed by the system when the process ends, also on a
// crash. One per user session.
enum class InstanceLock { Acquired, AlreadyRunning, Failed };

// Tries to take the lock of the given name; the lock is never released while the process runs, and asking
// again for a lock this process holds answers Acquired.
InstanceLock AcquireInstanceLock(const QString& name);
