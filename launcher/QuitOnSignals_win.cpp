#include "QuitOnSignals.h"

// Windows ends a windowed program through its windows, which Qt handles already.
void QuitOnTerminationSignals(QObject*) {}
