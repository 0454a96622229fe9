/*
 * Runs a loopback TCP relay on its own thread. The server is moved to the thread and listens
 * there; for each client it opens an upstream socket and joins the two with a pair of pipes that
 * hold each read for the delay. The two pipes of a connection share one flag that drives the
 * round-trip counter; the destructor stops the thread, whose end deletes the server.
 */
#include "DelayedLink.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QQueue>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>
#include <cstdio>

namespace {

// One direction of one connection: what was read waits in order until its time has come.
class TDelayedPipe final : public QObject {
public:
    // Parented to the source socket, so the pipe goes with it; data is taken on each readyRead.
    TDelayedPipe(QTcpSocket* from, QTcpSocket* to, int delayMs, std::function<void()> onData,
                 const char* name)
        : QObject(from), m_from(from), m_to(to), m_delayMs(delayMs), m_onData(std::move(onData)),
          m_name(name) {
        m_clock.start();
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &TDelayedPipe::deliver);
        connect(from, &QTcpSocket::readyRead, this, &TDelayedPipe::take);
    }

private:
    void take() {
        const QByteArray bytes = m_from->readAll();
        if (bytes.isEmpty())
            return;
        if (qEnvironmentVariableIsSet("BENCH_LINK_TRACE")) {
            QByteArray ops;
            for (int i = 0; i + 4 <= bytes.size() && i < 64; i += 4)
                ops += QByteArray::number(qFromBigEndian<qint32>(bytes.constData() + i)) + ' ';
            std::fprintf(stderr, "%s %lld: %s\n", m_name, qlonglong(bytes.size()), ops.constData());
        }
        if (m_onData)
            m_onData();
        // Each piece is due at its arrival plus the delay; arrivals are in order, so the head is
        // always the earliest and only it drives the timer.
        m_waiting.enqueue({m_clock.elapsed() + m_delayMs, bytes});
        if (!m_timer.isActive())
            m_timer.start(m_delayMs);
    }
    void deliver() {
        const qint64 now = m_clock.elapsed();
        // Once the destination socket is gone, everything waiting is dropped.
        while (!m_waiting.isEmpty() && m_waiting.head().due <= now)
            if (m_to)
                m_to->write(m_waiting.dequeue().bytes);
            else
                m_waiting.clear();
        if (!m_waiting.isEmpty())
            m_timer.start(int(m_waiting.head().due - now));
    }

    struct Piece {
        qint64 due;
        QByteArray bytes;
    };
    QTcpSocket* m_from;
    QPointer<QTcpSocket> m_to;
    int m_delayMs;
    std::function<void()> m_onData;
    const char* m_name;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QQueue<Piece> m_waiting;
};

} // namespace

TDelayedLink::TDelayedLink(const QString& targetHost, quint16 targetPort, int delayMs) {
    // The constructor blocks on this until the thread has listened, so listenPort is set on return
    // and the captured reference stays valid.
    QSemaphore listening;
    auto* server = new QTcpServer;
    server->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::started, server, [&, server] {
        server->listen(QHostAddress::LocalHost);
        m_port = server->serverPort();
        listening.release();
    });
    QObject::connect(&m_thread, &QThread::finished, server, &QObject::deleteLater);
    QObject::connect(server, &QTcpServer::newConnection, server, [=, this] {
        while (QTcpSocket* client = server->nextPendingConnection()) {
            // Child of the client: deleting the client deletes the upstream socket and both pipes
            // parented to them.
            auto* upstream = new QTcpSocket(client);
            for (QTcpSocket* s : {client, upstream})
                s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // The client spoke after the server last did: a new round trip.
            auto lastWasServer = std::make_shared<bool>(true);
            new TDelayedPipe(
                client, upstream, delayMs,
                [this, lastWasServer] {
                    // The flag starts true, so the client's first bytes count one; more client
                    // bytes before any answer count none.
                    if (*lastWasServer)
                        m_roundTrips.ref();
                    *lastWasServer = false;
                },
                ">");
            new TDelayedPipe(
                upstream, client, delayMs, [lastWasServer] { *lastWasServer = true; }, "<");
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            // The server side closing closes the client too, whose disconnected then deletes the
            // pair.
            QObject::connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            upstream->connectToHost(targetHost, targetPort);
        }
    });
    m_thread.start();
    listening.acquire();
}

TDelayedLink::~TDelayedLink() {
    m_thread.quit();
    m_thread.wait();
}
