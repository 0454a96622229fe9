#include "SingleInstance.h"

#include "RuntimeDir.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QSet<QString> g_held; // names this process holds: asking again is no second copy

// The holder's process id, which it writes into the lock file once it has the lock; 0 while not written.
pid_t RecordedHolder(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? pid_t(std::strtol(text, nullptr, 10)) : 0;
}

void RecordHolder(int fd) {
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) == pid.size())
        return; // a lock file that cannot hold the number still locks; only the wait below is lost
}

bool InstanceHolderEnding(pid_t pid) {
    // The kernel frees a flock only once an ending process has let go of its memory, which takes a moment
    // for a large one: a copy killed just now still holds the lock while it is going. It is going when a
    // SIGKILL is pending, it is exiting (PF_EXITING in the task flags) or it is a zombie.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr qulonglong kExiting = 0x4;
    if (fields.size() < 7 || fields[0] == "Z" || fields[0] == "X" || (fields[6].toULongLong() & kExiting))
        return true;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    constexpr qulonglong kKill = 1ULL << (SIGKILL - 1);
    for (const QByteArray& l : status.readAll().split('\n'))
        if ((l.startsWith("SigPnd:") || l.startsWith("ShdPnd:")) &&
            (l.mid(7).trimmed().toULongLong(nullptr, 16) & kKill))
            return true;
    return false;
}

} // namespace

InstanceLock AcquireInstanceLock(const QString& name) {
    if (g_held.contains(name))
        return InstanceLock::Acquired;
    // flock() locks belong to the open file description, which the kernel closes when the process ends.
    const QString dir = PrivateRuntimeDir();
    if (dir.isEmpty())
        return InstanceLock::Failed;
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/%1-%2.lock").arg(name).arg(getuid()));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return InstanceLock::Failed;
    // A holder that is being killed lets go within moments: waited for, so a start right after the kill is
    // not taken for a second copy. A living holder is answered at once.
    const QDeadlineTimer limit(5000);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            RecordHolder(fd); // fd stays open on purpose until the process ends
            g_held.insert(name);
            return InstanceLock::Acquired;
        }
        const int err = errno;
        if (err != EWOULDBLOCK || !InstanceHolderEnding(RecordedHolder(fd)) || limit.hasExpired()) {
            ::close(fd);
            return err == EWOULDBLOCK ? InstanceLock::AlreadyRunning : InstanceLock::Failed;
        }
        QThread::msleep(10);
    }
}
