/*
 * Waits for the process handle, opened with SYNCHRONIZE only, through a QWinEventNotifier; Finish
 * emits ended at most once.
 */
#include "ProcessWatch.h"

#include <QTimer>
#include <QWinEventNotifier>

#include <windows.h>

ProcessWatch::ProcessWatch(qint64 pid, QObject* parent) : QObject(parent), m_pid(pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process) {
        // Opening failed: taken as ended, reported from the event loop so callers can connect
        // first.
        QTimer::singleShot(0, this, &ProcessWatch::Finish);
        return;
    }
    auto* notifier = new QWinEventNotifier(process, this);
    connect(notifier, &QWinEventNotifier::activated, this, [this, notifier, process] {
        notifier->setEnabled(false);
        CloseHandle(process);
        Finish();
    });
}

ProcessWatch::~ProcessWatch() = default;

void ProcessWatch::Finish() {
    if (m_done)
        return;
    m_done = true;
    emit ended();
}
