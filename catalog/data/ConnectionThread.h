#pragma once

#include <functional>

class QObject;
class QThread;

// A thread of its own for one server connection. The database client blocks in the network for as long as
// a stalled server or a dropped network lasts (minutes); only work done on a thread that can be left behind
// keeps the window alive meanwhile. Work runs one item at a time, in the order posted.
class TConnectionThread final {
public:
    TConnectionThread();
    // Ends the thread once the work posted before has run. A thread still stuck in a call after a short
    // while is left behind (it ends by itself when the call returns) and counted by LeftBehind().
    ~TConnectionThread();
    TConnectionThread(const TConnectionThread&) = delete;
    TConnectionThread& operator=(const TConnectionThread&) = delete;

    void post(std::function<void()> work);

    // Threads left behind that are still inside a call: the process must not wait for them at its end.
    static int LeftBehind();

private:
    QThread* m_thread;
    QObject* m_context; // lives in the thread; posted work runs in its event loop
};
