#pragma once

#include "data/ServerWait.h"

#include <QPointer>

class QLabel;
class QWidget;

// Shows a wait for the database server: a busy cursor and a note at the top of the main window (read out by
// screen readers as a label), and asks in a box whether to go on waiting once the server keeps silent. Until
// it is given the window (while the window is made) only the cursor shows.
class TServerWaitIndicator final : public IServerWaitPresenter {
public:
    TServerWaitIndicator();
    ~TServerWaitIndicator() override;
    void ShowIn(QWidget* window) { m_window = window; }
    void waitStarted(const QString& note) override;
    void waitEnded() override;
    bool askRetry(const QString& text) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_note;
    bool m_cursorSet = false;
};
