#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end used by the handler; one receiver per process.
int g_writeFd = -1;
int g_readFd = -1;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n =
        ::write(g_writeFd, &byte, 1); // async-signal-safe; a full pipe drops it
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    g_writeFd = fds[0];
    g_readFd = fds[1];
    m_notifier = new QSocketNotifier(g_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals() {
    if (g_writeFd < 0)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
    delete m_notifier;
    ::close(g_writeFd);
    ::close(g_readFd);
    g_writeFd = g_readFd = -1;
}

namespace {
bool InstallHandler() {
    if (g_writeFd < 0)
        return false;
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool all = true;
    for (int number : kSignals)
        all = ::sigaction(number, &action, nullptr) == 0 && all;
    return all;
}
} // namespace

bool TerminationSignals::install() {
    return InstallHandler();
}

namespace {
sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : kSignals)
        sigaddset(&set, number);
    return set;
}
} // namespace

void TerminationSignals::holdBack() {
    const sigset_t set = TerminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void TerminationSignals::release() {
    const sigset_t set = TerminationSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void TerminationSignals::takeBack() {
    InstallHandler();
    ignoreBrokenPipe();
    release();
}

namespace {
void OnBrokenPipe(int) {}
} // namespace

void TerminationSignals::ignoreBrokenPipe() {
    // A handler that does nothing rather than SIG_IGN: the write fails with EPIPE all the same, and the
    // programs started from here (the mail program, the next run) get the default back at exec.
    struct sigaction action {};
    action.sa_handler = &OnBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

void TerminationSignals::readPending() {
    unsigned char byte = 0;
    while (::read(g_readFd, &byte, 1) == 1)
        emit received(byte);
}
