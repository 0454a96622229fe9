#include "platform/NoDisplayGuard.h"
#include "platform/TerminationSignals.h"
#include "uSplash.h"

#include <QApplication>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <optional>

int main(int argc, char* argv[]) {
    // A session whose stderr went away must not end the launcher at its first message.
    TerminationSignals::ignoreBrokenPipe();
    // Answered before anything needs a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "Usage: KalveroCatalogStart [Qt options]\n\n"
                "Shows the Kalvero splash and starts KalveroCatalog (from the current folder first, then\n"
                "the search path); the catalogue ends the launcher once its window shows.\n\n"
                "  -h, --help     show this text\n"
                "  -v, --version  show the version\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("KalveroCatalogStart %s\n", KALVERO_VERSION);
            return 0;
        }
    }
    std::optional<NoDisplayGuard> noDisplay(std::in_place, "KalveroCatalogStart");
    QApplication app(argc, argv);
    noDisplay.reset();
    // Logout, shutdown and Ctrl+C quit through the event loop, so the launcher ends with code 0.
    TerminationSignals endRequests;
    endRequests.install();
    QObject::connect(&endRequests, &TerminationSignals::received, &app, &QCoreApplication::quit);
    // No display name: Qt would append it to every window title.
    QCoreApplication::setApplicationName(QStringLiteral("KalveroCatalogStart"));

    // The catalogue finds the launcher by this window's title; it is created, never shown.
    QWindow applicationWindow;
    applicationWindow.setTitle(QStringLiteral("KalveroCatalogStart"));
    applicationWindow.create();

    TfSplash fSplash;
    // Nothing else would end the launcher when its catalogue is gone (already running, or not startable).
    QObject::connect(&fSplash, &TfSplash::catalogueGone, &app, &QCoreApplication::quit);
    fSplash.show();
    return app.exec();
}
