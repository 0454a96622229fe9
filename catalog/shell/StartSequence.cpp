#include "StartSequence.h"

#include "ServerWaitIndicator.h"
#include "common/uGlobal.h"
#include "data/uPDB.h"
#include "order/Basket.h"
#include "order/uZakaz.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "uMain.h"
#include "update/EditionUpdates.h"
#include "update/ProgramRestart.h"
#include "widgets/FormStyles.h"
#include "widgets/KalveroApplication.h"
#include "widgets/uMesageDlg7.h"
#include "windows/uAbout.h"
#include "windows/uShadow.h"

#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <csignal>

namespace {

bool g_loopRunning = false;
bool g_endRequested = false; // asked to end before the message loop ran

// Messages asked for before the message dialog's turn in the creation order (the connection's questions
// while the main window is created) create it early rather than go unseen.
class TEarlyMessagePresenter final : public IMessagePresenter {
public:
    bool showMessage(const QString& text, const QString& caption, bool oneButton) override {
        return CreateMesageDlg()->showMessage(text, caption, oneButton);
    }
};
TEarlyMessagePresenter g_earlyPresenter;

} // namespace

void StartStepReached(const char* step) {
#ifdef Q_OS_UNIX
    if (qgetenv("KALVERO_STOP_AT_STEP") == step)
        ::raise(SIGSTOP);
#else
    Q_UNUSED(step);
#endif
}

int StartPauseMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KALVERO_START_PAUSE_MS", &ok);
    return ok && ms >= 0 ? ms : 1500;
}

void StartPause(const std::function<void(int)>& wait) {
    const int ms = StartPauseMs();
    if (wait)
        wait(ms);
    else
        QThread::msleep(ms); // a plain sleep: the launcher's splash, another process, stays meanwhile
}

void CreateProgramWindows(TBasket& basket, const std::function<void(const char*)>& created) {
    const auto told = [&created](const char* name) {
        if (created)
            created(name);
    };
    InstallMessagePresenter(&g_earlyPresenter);
    fMain = new TfMain(basket);
    told("fMain");
    QCoreApplication::processEvents();
    CreateMesageDlg();
    told("fMesageDlg");
    fZakaz = new TfZakaz(basket, fMain);
    told("fZakaz");
    fAbout = new TfAbout;
    told("fAbout");
    fShadow = new TfShadow;
    told("fShadow");
    fMain->SetPeers({fAbout, fZakaz, fShadow});
}

void DestroyProgramWindows() {
    // The order form goes before the main window, its host.
    delete fZakaz;
    delete fMain;
    DestroyMesageDlg();
    delete fAbout;
    delete fShadow;
}

void ShowLoopErrorBox() {
    QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("error"), QMessageBox::Ok, fMain);
    box.exec();
}

void EndProgram() {
    // A wait for the database server ends at once; the action that waited aborts silently.
    if (pDB)
        pDB->StopWaiting();
    QApplication::closeAllWindows();
    if (g_loopRunning)
        QCoreApplication::exit(0);
    else
        g_endRequested = true;
}

int RunCatalog(TKalveroApplication& app, const TStartSteps& steps) {
    Q_UNUSED(app);
    // A second copy ends at once, silently; a failed lock lets the start go on.
    if (AcquireInstanceLockAfterRestart(QStringLiteral("KalveroCatalog")) == InstanceLock::AlreadyRunning)
        return 0;
    // Logout, shutdown and Ctrl+C end the program like closing its window; a signal that arrives before the
    // loop runs waits in the notifier until it does.
    TerminationSignals endRequests;
    endRequests.install();
    QObject::connect(&endRequests, &TerminationSignals::received, &endRequests, [] { EndProgram(); });
    // A wait for the catalogue's server shows in the window and asks the user when it lasts.
    TServerWaitIndicator serverWait;
    // A catalogue on a server that stays away cannot go on: told once, the program ends like a closed window.
    TKalveroApplication::SetConnectionLostEnd([] {
        // What the customer ticked and typed is shown to be copied before the program goes.
        if (fZakaz)
            fZakaz->KeepUnsentOrder();
        EndProgram();
    });
    // Held back since main began; from here on only our handler sees them, also while a message of the start
    // is up (the connection holds them back again while the database client swaps its handlers in).
    TerminationSignals::release();
    InstallFontSubstitutes();
    ApplySkin(QLatin1String(kSkinName));
    // The customer's ticks, shared by the sizes table and the order form, for the whole run.
    TBasket basket;
    CreateProgramWindows(basket, steps.windowCreated);
    StartStepReached("windows");
    serverWait.ShowIn(fMain);
    if (fMain->StartRefused()) {
        DestroyProgramWindows();
        return 1;
    }
    endRequests.install(); // should anything loaded meanwhile have put handlers of its own in place
    if (!g_endRequested)
        StartPause(steps.pause);
    AppStarted = true;
    g_loopRunning = !g_endRequested;
    // Newer editions are looked for once the window shows; accepting one ends this run and starts the next.
    TEditionUpdates editions([] { EndProgram(); });
    try {
        if (g_loopRunning) {
            fMain->showMaximized();
            QTimer::singleShot(0, [] { StartStepReached("shown"); });
            editions.Begin(fMain);
            QApplication::exec();
        }
    } catch (...) {
        ShowLoopErrorBox();
    }
    g_loopRunning = false;
    DestroyProgramWindows();
    return 0;
}
