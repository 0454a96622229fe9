#pragma once

class QObject;

// SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C) quit the application through its event loop, so
// the launcher ends with code 0 like any ordinary quit. The handler only writes a byte to a socket that the
// event loop watches. `owner` keeps the watcher alive.
void QuitOnTerminationSignals(QObject* owner);
