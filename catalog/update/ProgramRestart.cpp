#include "ProgramRestart.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {

bool g_restart = false;
constexpr char kRestartOf[] = "KALVERO_RESTART_OF";

bool Running(qint64 pid) {
#ifdef Q_OS_UNIX
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    return pid > 0;
#endif
}

} // namespace

void RequestRestart() {
    g_restart = true;
}

bool RestartRequested() {
    return g_restart;
}

bool StartRestartedProgram() {
    if (!g_restart)
        return true;
    g_restart = false;
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments(QCoreApplication::arguments().mid(1));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kRestartOf), QString::number(QCoreApplication::applicationPid()));
    // The launcher that started this run has gone long ago; its number may be another program's by now.
    env.remove(QStringLiteral("KALVERO_LAUNCHER_PID"));
    process.setProcessEnvironment(env);
    return process.startDetached();
}

InstanceLock AcquireInstanceLockAfterRestart(const QString& name) {
    const qint64 previous = qEnvironmentVariableIntValue(kRestartOf);
    qunsetenv(kRestartOf);
    InstanceLock lock = AcquireInstanceLock(name);
    const QDeadlineTimer limit(20000);
    while (lock == InstanceLock::AlreadyRunning && Running(previous) && !limit.hasExpired()) {
        QThread::msleep(50);
        lock = AcquireInstanceLock(name);
    }
    // The run it replaces may have ended between the last try and the look at it.
    return lock == InstanceLock::AlreadyRunning && previous > 0 ? AcquireInstanceLock(name) : lock;
}
