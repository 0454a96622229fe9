#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

// Tells once when a process that is not our child (a detached start) has ended.
class ProcessWatch final : public QObject {
    Q_OBJECT
public:
    explicit ProcessWatch(qint64 pid, QObject* parent = nullptr);
    ~ProcessWatch() override;

signals:
    void ended();

private:
    void Finish();

    qint64 m_pid;
    int m_handle = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_poll = nullptr;
    bool m_done = false;
};
