/*
 * Drives what the user sees of edition updates in a running window. Begin reports a fallback note,
 * then schedules StartCheck after g_startDelayMs. StartCheck builds a TEditionFetcher from the
 * current edition's address, trusted catalogue and store, and routes its Downloading signal to the
 * corner progress panel and its Finished signal to Finished. Finished hides the panel, then offers
 * a restart, tells of a refused or full-disk edition, or re-arms StartCheck after a growing pause
 * counted by m_failures across checks. Every text reaches the user through Notify: the test hook
 * when set, otherwise a non-modal box held back while a modal widget is up.
 */
#include "EditionUpdates.h"

#include "EditionChoice.h"
#include "EditionFetcher.h"
#include "ProgramRestart.h"
#include "common/uGlobal.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Shared by all instances; when set, Notify calls it instead of building a box.
std::function<bool(const QString&, bool)> g_hook;
// Static, so SetStartDelayMs applies to every Begin called after it.
int g_startDelayMs = 500;

// "75 КБ", "2,6 МБ": precise enough for a small pack and for a big one.
QString Amount(qint64 bytes) {
    // Below 1 MiB it rounds up to whole KB (1 byte gives "1 КБ", 76800 gives "75 КБ"); above, one
    // decimal with a comma (2726297 bytes gives "2,6 МБ").
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 КБ").arg((bytes + 1023) / 1024);
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1)
               .replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" МБ");
}

} // namespace

void TEditionUpdates::SetNoticeHook(std::function<bool(const QString&, bool)> hook) {
    g_hook = std::move(hook);
}

void TEditionUpdates::SetStartDelayMs(int ms) {
    g_startDelayMs = ms;
}

QString TEditionUpdates::OfferText() {
    return QStringLiteral("Доступен новый выпуск каталога — перезапустить?");
}

TEditionUpdates::TEditionUpdates(std::function<void()> restart, QObject* parent)
    : QObject(parent), m_restart(std::move(restart)) {}

TEditionUpdates::~TEditionUpdates() {
    // The fetcher waits for its thread; a download stops and keeps what it has for the next run.
    delete m_fetcher;
    // m_progress is a QPointer, so when the window has already destroyed the panel this deletes
    // nothing.
    delete m_progress;
}

void TEditionUpdates::Begin(QWidget* window) {
    m_window = window;
    const TEditionChoice& edition = CurrentEdition();
    if (!edition.FallbackNote().isEmpty())
        Notify(edition.FallbackNote(), false);
    if (edition.StoreFolder().isEmpty() || !edition.Settings().check)
        return;
    // Set before the timer fires, so CheckScheduled is true as soon as Begin returns.
    m_checkScheduled = true;
    QTimer::singleShot(g_startDelayMs, this, &TEditionUpdates::StartCheck);
}

void TEditionUpdates::StartCheck() {
    // Retries come back through here, so the previous fetcher, kept after Finished so its result
    // could be read, is freed first.
    delete m_fetcher; // the check before, which failed
    m_fetcher = nullptr;
    const TEditionChoice& edition = CurrentEdition();
    // An address in the settings overrides the catalogue's own; an empty one falls back to it.
    const QString text =
        edition.Settings().address.isEmpty() ? edition.Trusted().address : edition.Settings().address;
    TEditionFetcher::Setup setup;
    setup.address = ParseUpdateAddress(text, edition.ProgramFolder());
    if (setup.address.kind == UpdateAddress::Kind::None)
        return;
    // A refused address is reported on stderr only, and no fetcher is left, so no retry is
    // scheduled.
    if (setup.address.kind == UpdateAddress::Kind::Refused) {
        std::fprintf(stderr, "KalveroCatalog: %s\n", qUtf8Printable(setup.address.problem));
        return;
    }
    setup.trusted = edition.Trusted();
    setup.currentNumber = edition.Opened().number;
    setup.store = edition.StoreFolder();
    setup.program = ProgramVersion();
    m_fetcher = new TEditionFetcher(setup);
    connect(m_fetcher, &TEditionFetcher::Downloading, this, &TEditionUpdates::ShowProgress);
    connect(m_fetcher, &TEditionFetcher::Finished, this, &TEditionUpdates::Finished);
    m_fetcher->Start();
}

void TEditionUpdates::ShowProgress(int edition, qint64 done, qint64 total) {
    if (!m_window)
        return;
    // The panel is built on the first progress report and reused; the event filter installed with
    // it keeps it in the corner when the window resizes.
    if (!m_progress) {
        auto* frame = new QFrame(m_window);
        frame->setObjectName(QStringLiteral("pnEditionDownload"));
        frame->setStyleSheet(
            QStringLiteral("#pnEditionDownload { background: #fff3b0; border: 1px solid #8a6d00; }"
                           "QLabel { color: #000000; }"));
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(10, 4, 10, 4);
        m_progressText = new QLabel(frame);
        m_progressText->setObjectName(QStringLiteral("lblEditionDownload"));
        m_progressBar = new QProgressBar(frame);
        m_progressBar->setObjectName(QStringLiteral("pbEditionDownload"));
        // Range 0..1000 gives tenths of a percent: 1.3 MB of 2.6 MB sets 500.
        m_progressBar->setRange(0, 1000);
        m_progressBar->setTextVisible(false);
        m_progressBar->setFixedWidth(160);
        m_progressBar->setAccessibleName(QStringLiteral("Загрузка нового выпуска каталога"));
        row->addWidget(m_progressText);
        row->addWidget(m_progressBar);
        m_progress = frame;
        m_window->installEventFilter(this);
    }
    const QString text =
        QStringLiteral("Загрузка выпуска %1: %2 из %3").arg(edition).arg(Amount(done), Amount(total));
    m_progressText->setText(text);
    m_progressText->setAccessibleName(text);
    // A total of 0 (unknown) shows an empty bar instead of dividing by zero.
    m_progressBar->setValue(total > 0 ? int(done * 1000 / total) : 0);
    m_progress->adjustSize();
    PlaceProgress();
    m_progress->raise();
    m_progress->show();
}

// Anchored 12 px from the right and 30 px from the bottom: an 800×600 window with a 300×28 panel
// puts it at (488, 542).
void TEditionUpdates::PlaceProgress() {
    if (m_progress && m_window)
        m_progress->move(m_window->width() - m_progress->width() - 12,
                         m_window->height() - m_progress->height() - 30);
}

bool TEditionUpdates::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        PlaceProgress();
    // The base result is returned so the window still handles its own resize.
    return QObject::eventFilter(watched, event);
}

void TEditionUpdates::HideProgress() {
    if (m_progress)
        m_progress->hide();
}

void TEditionUpdates::Finished() {
    HideProgress();
    using O = TEditionFetcher::Outcome;
    // Finished only arrives from a fetcher StartCheck created and connected, so m_fetcher is set
    // here.
    const O outcome = m_fetcher->Result();
    if (outcome == O::Installed) {
        Notify(OfferText(), true);
        return;
    }
    // A refusal or lack of space is shown only when ShouldTell allows it; otherwise it passes
    // silently.
    if ((outcome == O::Refused || outcome == O::NoSpace) && m_fetcher->ShouldTell()) {
        // An edition number of 0 or less is unknown, so the text names none.
        const QString which =
            m_fetcher->Edition() > 0 ? QStringLiteral(" %1").arg(m_fetcher->Edition()) : QString();
        Notify(
            QStringLiteral("Новый выпуск каталога%1 не установлен: %2.\nКаталог работает в прежнем выпуске.")
                .arg(which, m_fetcher->Problem()),
            false);
    }
    // A server gone away after a failed download may come back: the tries go on.
    if (outcome == O::Interrupted || m_fetcher->BadTransfer() ||
        (outcome == O::Unreachable && m_failures > 0)) {
        // A plain Unreachable is retried only after an earlier failure in this run; a first check
        // that finds no server stops until the next start.
        ++m_failures;
        // The pause is the larger of the back-off for this failure count and the wait the fetcher
        // itself asks for.
        const qint64 pause = std::max(TEditionFetcher::RetryPauseMs(m_failures), m_fetcher->RetryInMs());
        // PreciseTimer keeps long pauses exact instead of letting the coarse timer's slack stretch
        // them.
        QTimer::singleShot(std::chrono::milliseconds(pause), Qt::PreciseTimer, this,
                           &TEditionUpdates::StartCheck);
    }
}

void TEditionUpdates::Notify(const QString& text, bool offer) {
    if (g_hook) {
        // The hook's answer counts only for an offer; for a notice it is ignored.
        if (g_hook(text, offer) && offer) {
            // RequestRestart is recorded before m_restart ends the run, so StartRestartedProgram
            // at the end of main starts the program again.
            RequestRestart();
            if (m_restart)
                m_restart();
        }
        return;
    }
    // A box over the order form or a message would wait behind it; it comes when they are closed.
    if (QApplication::activeModalWidget() || !m_window || !m_window->isVisible()) {
        // Polls every 500 ms until no modal widget is up and the window is visible; with this as
        // context the retry is dropped if this object is destroyed.
        QTimer::singleShot(500, this, [this, text, offer] { Notify(text, offer); });
        return;
    }
    auto* box = new QMessageBox(offer ? QMessageBox::Question : QMessageBox::Warning, MainCaption(), text,
                                QMessageBox::NoButton, m_window);
    // Deleted on close and non-modal, so the user keeps browsing while it is up.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setObjectName(offer ? QStringLiteral("EditionOffer") : QStringLiteral("EditionNotice"));
    if (offer) {
        QPushButton* yes = box->addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        box->addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        box->setDefaultButton(yes);
        // Only the Yes button restarts; No just closes the box.
        connect(box, &QMessageBox::buttonClicked, this, [this, yes](QAbstractButton* button) {
            if (button != yes)
                return;
            RequestRestart();
            if (m_restart)
                m_restart();
        });
    } else {
        box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    box->show();
}
