#pragma once

#include <QString>
#include <QtGlobal>

// Stands guard while the application object connects to the window system. Qt aborts the process when no
// display can be reached (none named, or the named one gone); under the guard the program instead says so in
// one line on stderr and ends with status 1. What Qt reports on the way is held back and passed on only once
// the connection is made, so a missing display prints nothing else.
class NoDisplayGuard final {
public:
    explicit NoDisplayGuard(const char* programName);
    ~NoDisplayGuard();
    NoDisplayGuard(const NoDisplayGuard&) = delete;
    NoDisplayGuard& operator=(const NoDisplayGuard&) = delete;

    // The line that is printed: "<program>: no display: run under xvfb-run or set QT_QPA_PLATFORM=offscreen".
    static QByteArray Message(const char* programName);

private:
    QtMessageHandler m_previous = nullptr;
};
