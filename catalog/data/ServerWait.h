#pragma once

#include <QString>

// How a wait for the database server shows in the program. The data layer waits with the window alive and
// tells this presenter; the shell installs one that shows a busy cursor and a note, and asks the user.
class IServerWaitPresenter {
public:
    virtual ~IServerWaitPresenter() = default;
    // The server has not answered for a moment: show that the program waits (note: what for).
    virtual void waitStarted(const QString& note) = 0;
    virtual void waitEnded() = 0;
    // The server does not answer (text says which and for how long): true to try again, false to give up.
    virtual bool askRetry(const QString& text) = 0;
};

// Installs the presenter (not owned); nullptr restores the fallback, which shows nothing and gives up.
void InstallServerWaitPresenter(IServerWaitPresenter* presenter);
IServerWaitPresenter* ServerWaitPresenter();

// The texts of a wait.
QString ServerWaitNote();
QString ServerSilentText(const QString& server, int seconds);
QString ServerGoneText(const QString& server);
