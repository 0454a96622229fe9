#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QMessageBox;
class QProgressBar;
class QWidget;
class TEditionFetcher;

// What the user sees of editions in a running catalogue: the note of a start that fell back from a fetched
// edition that did not open, the download's progress in a corner of the window, the offer "Доступен новый
// выпуск каталога — перезапустить?" once a newer edition is installed, and a refused edition told once. None
// of it is modal: the customer goes on browsing meanwhile. A download that failed (stopped, or its bytes
// unlike the signed ones) is tried again while the program runs, after pauses that grow with each failure.
class TEditionUpdates final : public QObject {
    Q_OBJECT
public:
    // restart: ends this run so that the program starts again (the start sequence's end, after
    // RequestRestart).
    explicit TEditionUpdates(std::function<void()> restart, QObject* parent = nullptr);
    ~TEditionUpdates() override;

    // Once the main window shows: tells a fall-back of this start, then looks for a newer edition in the
    // background when the catalogue names an address and the check is on.
    void Begin(QWidget* window);

    // Tests: called instead of showing a box, with the text and whether it asks (the offer); an offer is
    // answered with the returned value.
    static void SetNoticeHook(std::function<bool(const QString& text, bool offer)> hook);
    // Tests: the wait between the window showing and the check (500 ms by default).
    static void SetStartDelayMs(int ms);

    static QString OfferText();
    // Whether Begin found an edition store, the check switched on, and so set the check going.
    bool CheckScheduled() const { return m_checkScheduled; }

private:
    void StartCheck();
    void ShowProgress(int edition, qint64 done, qint64 total);
    void HideProgress();
    void Finished();
    // Shows a box when no modal window is up (the order form, a message), else as soon as there is none.
    void Notify(const QString& text, bool offer);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void PlaceProgress();

    std::function<void()> m_restart;
    QPointer<QWidget> m_window;
    TEditionFetcher* m_fetcher = nullptr;
    bool m_checkScheduled = false;
    int m_failures = 0; // failed downloads in a row in this run
    QPointer<QWidget> m_progress;
    QLabel* m_progressText = nullptr;
    QProgressBar* m_progressBar = nullptr;
};
