/*
 * Shows waits for the database server. The constructor installs this object as the presenter, and
 * the destructor removes it and ends any wait still shown. The busy cursor comes first, and the
 * note label appears only once ShowIn has given it a window. askRetry lifts the cursor while its
 * modal box is open.
 */
#include "ServerWaitIndicator.h"

#include "common/uGlobal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

TServerWaitIndicator::TServerWaitIndicator() {
    InstallServerWaitPresenter(this);
}

TServerWaitIndicator::~TServerWaitIndicator() {
    InstallServerWaitPresenter(nullptr);
    waitEnded();
}

void TServerWaitIndicator::waitStarted(const QString& note) {
    // Qt stacks override cursors, so the flag keeps one cursor per wait, matched by one restore in
    // waitEnded.
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_cursorSet = true;
    }
    if (!m_window)
        return; // the start: the launcher's splash still stands for the program
    if (!m_note) {
        m_note = new QLabel(m_window);
        m_note->setObjectName(QStringLiteral("lblServerWait"));
        m_note->setStyleSheet(QStringLiteral("QLabel { background: #fff3b0; color: #000000; "
                                             "border: 1px solid #8a6d00; padding: 6px 12px; }"));
    }
    m_note->setText(note);
    m_note->setAccessibleName(note);
    m_note->adjustSize();
    // The note is centred 8 px below the top: a 1000 px window and a 200 px note give x = 400.
    m_note->move((m_window->width() - m_note->width()) / 2, 8);
    m_note->raise();
    m_note->show();
}

void TServerWaitIndicator::waitEnded() {
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    if (m_note)
        m_note->hide();
}

bool TServerWaitIndicator::askRetry(const QString& text) {
    // The box is parented to the window only while that window is visible.
    QMessageBox box(QMessageBox::Warning, MainCaption(), text, QMessageBox::NoButton,
                    m_window && m_window->isVisible() ? m_window.data() : nullptr);
    QPushButton* retry = box.addButton(QStringLiteral("Повторить"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Закрыть"), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    // The busy cursor is for the window; the box takes clicks.
    const bool cursorWasSet = m_cursorSet;
    if (cursorWasSet)
        QApplication::restoreOverrideCursor();
    box.exec();
    if (cursorWasSet)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    return box.clickedButton() == retry;
}
