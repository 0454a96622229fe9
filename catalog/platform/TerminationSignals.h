#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the requests to end the program that arrive as signals (logout and shutdown send SIGTERM or SIGHUP,
// Ctrl+C SIGINT) into an ordinary Qt signal on the event loop: the handler itself only writes a byte.
// Libraries loaded later may install handlers of their own (the Firebird client does on its first use);
// install() takes the signals back and may be called again at any time.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Makes this object the receiver of the signals; true when every handler was installed.
    bool install();

    // Holds the signals back in the calling thread and in every thread started from it afterwards; called
    // first thing in main, so no thread of the program takes them while a library swaps its handlers in.
    static void holdBack();
    // Lets the calling thread take them again (the ones that arrived meanwhile come now); the other threads
    // keep holding them back, so they always reach the handler in place for the program.
    static void release();
    // After a library that swaps the handlers has loaded (the database client, on the first connection):
    // puts the handler of the receiver in place again and lets the calling thread take the signals.
    static void takeBack();
    // A closed pipe (the stderr of a session that went away, `| true`) makes writes to it fail with EPIPE,
    // which the program ignores, instead of ending the program.
    static void ignoreBrokenPipe();

signals:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};
