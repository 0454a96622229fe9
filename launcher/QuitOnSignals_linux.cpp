/*
 * The signal handler writes one byte into one end of a socket pair; a notifier on the other end
 * drains the bytes in the event loop and calls QCoreApplication::quit.
 */
#include "QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_writeFd = -1;

void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // POSIX allows write in a signal handler; errno is restored for the interrupted code.
    [[maybe_unused]] const ssize_t n = ::write(g_writeFd, &byte, 1);
    errno = saved;
}

} // namespace

void QuitOnTerminationSignals(QObject* owner) {
    int fds[2];
    // Installs once; a later call, or a failed socketpair, leaves the handlers as they were.
    if (g_writeFd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    g_writeFd = fds[0];
    auto* notifier = new QSocketNotifier(fds[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [readFd = fds[1]] {
        char byte = 0;
        while (::read(readFd, &byte, 1) == 1) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}
