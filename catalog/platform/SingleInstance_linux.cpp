#include "SingleInstance.h"

#include "RuntimeDir.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock AcquireInstanceLock(const QString& name) {
    // flock() locks belong to the open file description, which the kernel closes when the process ends.
    const QString dir = PrivateRuntimeDir();
    if (dir.isEmpty())
        return InstanceLock::Failed;
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/%1-%2.lock").arg(name).arg(getuid()));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return InstanceLock::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return InstanceLock::Acquired; // fd stays open on purpose until the process ends
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? InstanceLock::AlreadyRunning : InstanceLock::Failed;
}
