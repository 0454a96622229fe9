#pragma once

#include "data/ServerWait.h"

#include <QPointer>

class QLabel;
class QWidget;

// Shows a wait for the database server: a busy cursor and a note at the top of the main window (read out by
// screen readers as a label), and asks in a box whether to go on waiting once the server keeps silent.
class TServerWaitIndicator final : public IServerWaitPresenter {
public:
    TServerWaitIndicator();
    ~TServerWaitIndicator() override;
    void waitStarted(const QString& note) override;
    void waitEnded() override;
    bool askRetry(const QString& text) override;

private:
    QPointer<QLabel> m_note;
    bool m_cursorSet = false;
};
