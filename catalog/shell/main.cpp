#include "StartSequence.h"
#include "common/uGlobal.h"
#include "data/ConnectionThread.h"
#include "data/EmbeddedEngine.h"
#include "data/uPDB.h"
#include "platform/NoDisplayGuard.h"
#include "platform/TerminationSignals.h"
#include "update/ProgramRestart.h"
#include "widgets/KalveroApplication.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

bool HasOption(int argc, char** argv, const char* longName, const char* shortName) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], longName) == 0 || std::strcmp(argv[i], shortName) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Answered before anything needs a display.
    if (HasOption(argc, argv, "--help", "-h")) {
        std::printf(
            "Usage: KalveroCatalog [Qt options]\n\n"
            "The Kalvero tyre catalogue. It opens the catalogue database KALVERO.FDB beside the program\n"
            "(or the one named in KalveroCatalog.ini there) and shows it; only one copy runs per user.\n\n"
            "  -h, --help     show this text\n"
            "  -v, --version  show the version\n");
        return 0;
    }
    if (HasOption(argc, argv, "--version", "-v")) {
        std::printf("KalveroCatalog %s\n", KALVERO_VERSION);
        return 0;
    }
    // Until the catalogue's own handlers are in place for good, logout and Ctrl+C wait; they are not lost.
    TerminationSignals::holdBack();
    // A session whose stderr went away must not end the catalogue at its first message.
    TerminationSignals::ignoreBrokenPipe();
    StartStepReached("start");
    // Before anything that may keep a start waiting (the display, the session bus, the database engine): a
    // second copy leaves at once, whatever the first one is doing. A failed lock lets the start go on.
    if (AcquireInstanceLockAfterRestart(QStringLiteral("KalveroCatalog")) == InstanceLock::AlreadyRunning)
        return 0;
    StartStepReached("locked");
    InitGlobals();
    InitDatabaseModule();
    int code = 0;
    {
        std::optional<NoDisplayGuard> noDisplay(std::in_place, "KalveroCatalog");
        TKalveroApplication app(argc, argv);
        noDisplay.reset();
        StartStepReached("application");
        // Ties the windows to the installed menu entry (a Wayland compositor takes the icon from it).
        QGuiApplication::setDesktopFileName(QStringLiteral("kalvero-catalog"));
        // Qt knows the executable's folder only once the application object exists.
        if (qEnvironmentVariableIsEmpty("KALVERO_PROGRAM_DIR"))
            SetProgramDir(QCoreApplication::applicationDirPath());
        code = RunCatalog(app);
        // The connection closes while the SQL plugins are still loaded, then the engine stops in order.
        ReleaseDatabaseModule();
        // A connection stuck in the network (a stalled server) would hold the client library's exit for
        // minutes: the program ends without it, as it would end by a signal.
        if (TConnectionThread::LeftBehind() > 0) {
            std::fflush(nullptr);
            std::_Exit(code);
        }
        ShutdownEmbeddedEngine();
        // A newly fetched edition opens in the next run, started once this one has let go of everything.
        StartRestartedProgram();
    }
    return code;
}
