#pragma once

#include <QAtomicInt>
#include <QString>
#include <QThread>

#include <memory>

// A slow link between a seat and its server, for the benchmark: a TCP relay on loopback that holds every
// piece of data for a fixed time in each direction, on a thread of its own so the benchmark's waits do not
// hold it up. It counts the round trips it carries: a client's request that follows an answer of the server
// starts a new one.
//
// Written here because the machines' kernel has no netem, and a relay of a few dozen lines is smaller than
// any tool that could stand in for it.
class TDelayedLink final {
public:
    // Relays 127.0.0.1:listenPort() to targetHost:targetPort, each direction delayed by delayMs.
    TDelayedLink(const QString& targetHost, quint16 targetPort, int delayMs);
    ~TDelayedLink();
    TDelayedLink(const TDelayedLink&) = delete;
    TDelayedLink& operator=(const TDelayedLink&) = delete;

    quint16 listenPort() const { return m_port; }
    int roundTrips() const { return m_roundTrips.loadRelaxed(); }
    void resetRoundTrips() { m_roundTrips.storeRelaxed(0); }

private:
    QThread m_thread;
    quint16 m_port = 0;
    QAtomicInt m_roundTrips;
};
