#include "uSplash.h"

#include <QApplication>
#include <QWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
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
