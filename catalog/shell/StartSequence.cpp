#include "StartSequence.h"

#include "FormStyles.h"
#include "KalveroApplication.h"
#include "common/uGlobal.h"
#include "order/uZakaz.h"
#include "platform/SingleInstance.h"
#include "uMain.h"
#include "uMesageDlg7.h"
#include "windows/uAbout.h"
#include "windows/uShadow.h"

#include <QMessageBox>
#include <QThread>

namespace {

std::function<void(int)> g_pause;
std::function<void(const char*)> g_created;

void Created(const char* name) {
    if (g_created)
        g_created(name);
}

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

int StartPauseMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KALVERO_START_PAUSE_MS", &ok);
    return ok && ms >= 0 ? ms : 1500;
}

void SetStartPauseFunction(std::function<void(int)> wait) {
    g_pause = std::move(wait);
}

void StartPause() {
    const int ms = StartPauseMs();
    if (g_pause)
        g_pause(ms);
    else
        QThread::msleep(ms); // a plain sleep: the launcher's splash, another process, stays meanwhile
}

void SetWindowCreatedHook(std::function<void(const char*)> hook) {
    g_created = std::move(hook);
}

void CreateProgramWindows() {
    InstallMessagePresenter(&g_earlyPresenter);
    fMain = new TfMain;
    Created("fMain");
    QCoreApplication::processEvents();
    CreateMesageDlg();
    Created("fMesageDlg");
    fZakaz = new TfZakaz;
    Created("fZakaz");
    fAbout = new TfAbout;
    Created("fAbout");
    fShadow = new TfShadow;
    Created("fShadow");
}

void DestroyProgramWindows() {
    delete fMain;
    DestroyMesageDlg();
    delete fZakaz;
    delete fAbout;
    delete fShadow;
}

void ShowLoopErrorBox() {
    QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("error"), QMessageBox::Ok, fMain);
    box.exec();
}

int RunCatalog(TKalveroApplication& app) {
    Q_UNUSED(app);
    // A second copy ends at once, silently; a failed lock lets the start go on.
    if (AcquireInstanceLock(QStringLiteral("KalveroCatalog")) == InstanceLock::AlreadyRunning)
        return 0;
    InstallFontSubstitutes();
    ApplySkin(QLatin1String(kSkinName));
    CreateProgramWindows();
    StartPause();
    AppStarted = true;
    try {
        fMain->showMaximized();
        QApplication::exec();
    } catch (...) {
        ShowLoopErrorBox();
    }
    DestroyProgramWindows();
    return 0;
}
