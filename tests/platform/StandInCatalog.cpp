// A stand-in for the catalogue, started by the real launcher in tests. It works in its current folder:
// writes "started", waits for "go", then does what KALVERO_STANDIN asks and writes "done".
//   terminate: ends the launcher as the catalogue does on its first showing
//   window:    plays a foreign program whose hidden window is titled KALVERO_STANDIN_TITLE
#include "platform/LauncherHandover.h"

#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

namespace {

void Touch(const QString& name) {
    QFile file(name);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray::number(QCoreApplication::applicationPid()));
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QByteArray mode = qgetenv("KALVERO_STANDIN");
    QWindow window;
    if (mode == "window") {
        window.setTitle(qEnvironmentVariable("KALVERO_STANDIN_TITLE"));
        window.create();
        QGuiApplication::sync();
    }
    Touch(QStringLiteral("started"));
    while (!QFile::exists(QStringLiteral("go")))
        QThread::msleep(20);
    if (mode == "terminate")
        TerminateLauncher();
    Touch(QStringLiteral("done"));
    return 0;
}
