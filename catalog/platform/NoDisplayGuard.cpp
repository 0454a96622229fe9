/*
 * Swaps in a Qt message handler for the guard's lifetime through file-scope globals. A fatal
 * message becomes the one-line notice and an immediate exit with status 1. Every other message is
 * queued, and the destructor restores the previous handler before replaying the queue.
 */
#include "NoDisplayGuard.h"

#include <QList>

#include <cstdio>
#include <cstdlib>

namespace {

const char* g_program = "";
struct HeldMessage {
    QtMsgType type;
    QString text;
};
QList<HeldMessage>* g_held = nullptr;

void Guard(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
        const QByteArray line = NoDisplayGuard::Message(g_program);
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
        // Nothing was started yet that would need an orderly exit.
        std::_Exit(1);
    }
    if (g_held)
        g_held->append({type, text});
}

} // namespace

QByteArray NoDisplayGuard::Message(const char* programName) {
    return QByteArray(programName) + ": no display: run under xvfb-run or set QT_QPA_PLATFORM=offscreen\n";
}

NoDisplayGuard::NoDisplayGuard(const char* programName) {
    g_program = programName;
    g_held = new QList<HeldMessage>;
    m_previous = qInstallMessageHandler(&Guard);
}

NoDisplayGuard::~NoDisplayGuard() {
    qInstallMessageHandler(m_previous);
    // The list is moved out and the global cleared before replaying, so the replayed messages go
    // to the restored handler rather than back into the queue.
    const QList<HeldMessage> held = std::move(*g_held);
    delete g_held;
    g_held = nullptr;
    for (const HeldMessage& m : held) {
        if (m.type == QtWarningMsg || m.type == QtCriticalMsg)
            qWarning("%s", qPrintable(m.text));
        else
            qDebug("%s", qPrintable(m.text));
    }
}
