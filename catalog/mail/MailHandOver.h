#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QProcess;

// Hands a mailto: address to the user's mail program and knows whether that worked.
//
// On Linux, QDesktopServices::openUrl reports success as soon as xdg-open has started, even when no mail
// program exists (xdg-open then falls back to a web browser, or fails later). Here a registered handler for
// x-scheme-handler/mailto is required first, then xdg-open runs and its exit status is the answer. A handler
// still running when the short wait ends (a mail program that xdg-open starts in the foreground) counts as
// success and is left running. Elsewhere QDesktopServices::openUrl answers.
namespace MailHandOver {

// How long an opener that is still running may yet fail before it counts as taken.
inline constexpr int kTakenWaitMs = 2000;

// The .desktop file name registered for mailto: ("" when none is registered or its file is missing).
// Asks `xdg-mime query default x-scheme-handler/mailto`; without xdg-mime, reads the mimeapps.list files of
// the XDG config and data folders.
QString MailtoHandler();

// Opens the address and waits for the answer in a local event loop; true when a mail program took it.
bool Open(const QString& mailtoUrl, int waitMs = kTakenWaitMs);

} // namespace MailHandOver

// One hand-over that never blocks its thread: the handler query and the opener run as processes of their own
// and Finished reports the answer (always queued, exactly once per Start).
class TMailHandOver final : public QObject {
    Q_OBJECT
public:
    explicit TMailHandOver(QObject* parent = nullptr);
    ~TMailHandOver() override;

    void Start(const QString& mailtoUrl, int waitMs = MailHandOver::kTakenWaitMs);
    bool Running() const { return m_running; }

signals:
    void Finished(bool taken);

private:
    void HandlerKnown(const QString& handler);
    void Finish(bool taken);

    QString m_url;
    int m_waitMs = MailHandOver::kTakenWaitMs;
    bool m_running = false;
    QPointer<QProcess> m_query;
    QPointer<QProcess> m_open;
    QTimer m_wait;
};
