#include "TerminationSignals.h"

// Windows ends a windowed program through its windows (WM_QUERYENDSESSION, WM_CLOSE), which Qt turns into
// ordinary close events: there is nothing to take over here.
TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;

bool TerminationSignals::install() {
    return true;
}

void TerminationSignals::holdBack() {}

void TerminationSignals::release() {}

void TerminationSignals::takeBack() {}

void TerminationSignals::ignoreBrokenPipe() {}

void TerminationSignals::readPending() {}
