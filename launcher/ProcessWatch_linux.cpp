#include "ProcessWatch.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A zombie still answers kill(pid, 0); it has ended all the same.
bool ProcessAlive(qint64 pid) {
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

} // namespace

ProcessWatch::ProcessWatch(qint64 pid, QObject* parent) : QObject(parent), m_pid(pid) {
    // A pidfd becomes readable when the process ends and cannot be fooled by a reused pid.
    m_handle = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (m_handle >= 0) {
        m_notifier = new QSocketNotifier(m_handle, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ProcessWatch::Finish);
        return;
    }
    if (errno == ESRCH) {
        QTimer::singleShot(0, this, &ProcessWatch::Finish);
        return;
    }
    // Kernels without pidfd (or a sandbox that forbids it): look now and then.
    m_poll = new QTimer(this);
    m_poll->setInterval(250);
    connect(m_poll, &QTimer::timeout, this, [this] {
        if (!ProcessAlive(m_pid))
            Finish();
    });
    m_poll->start();
}

ProcessWatch::~ProcessWatch() {
    delete m_notifier;
    if (m_handle >= 0)
        ::close(m_handle);
}

void ProcessWatch::Finish() {
    if (m_done)
        return;
    m_done = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_poll)
        m_poll->stop();
    emit ended();
}
