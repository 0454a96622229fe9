#include "ConnectionThread.h"

#include <QAtomicInt>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

namespace {
QAtomicInt g_leftBehind;
// Closing a connection takes a round trip; a thread that needs longer is stuck and is left behind.
constexpr int kEndWaitMs = 300;
} // namespace

TConnectionThread::TConnectionThread() : m_thread(new QThread), m_context(new QObject) {
    m_thread->setObjectName(QStringLiteral("database connection"));
    m_context->moveToThread(m_thread);
    m_thread->start();
}

TConnectionThread::~TConnectionThread() {
    m_thread->quit();
    if (m_thread->wait(kEndWaitMs)) {
        delete m_context; // its thread has ended: nothing runs in it any more
        delete m_thread;
        return;
    }
    // Stuck in the network: the call returns some day (or the process ends first). The objects go when it
    // does; deleting a running thread would end the program.
    g_leftBehind.ref();
    QThread* thread = m_thread;
    QObject* context = m_context;
    auto handled = std::make_shared<std::atomic_bool>(false);
    const auto finished = [thread, context, handled] {
        if (handled->exchange(true))
            return;
        g_leftBehind.deref();
        delete context;
        thread->deleteLater();
    };
    QObject::connect(thread, &QThread::finished, thread, finished, Qt::DirectConnection);
    if (thread->isFinished()) // before the handler was connected
        finished();
}

void TConnectionThread::post(std::function<void()> work) {
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

int TConnectionThread::LeftBehind() {
    return g_leftBehind.loadRelaxed();
}
