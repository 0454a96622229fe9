#pragma once

#include "platform/SingleInstance.h"

#include <QString>

// The catalogue starting itself again to open a newly fetched edition. The new run starts once this one has
// ended in order (windows closed, engine shut down); it waits for this run's single-instance lock instead of
// taking itself for a second copy.

// Asked from the offer; EndProgram() then ends this run as closing the window would.
void RequestRestart();
bool RestartRequested();
// At the very end of main(): starts the program again when asked, with this run's arguments. Returns false
// when it could not be started.
bool StartRestartedProgram();
// Takes the lock as AcquireInstanceLock does; a program started by StartRestartedProgram first waits (at
// most 20 s) while the run it replaces still holds it.
InstanceLock AcquireInstanceLockAfterRestart(const QString& name);
