#pragma once

#include <functional>

class TBasket;
class TKalveroApplication;

// What a caller may watch of the start or put in place of its steps (tests): told the name of each window
// right after it was created ("fMain", "fMesageDlg", "fZakaz", "fAbout", "fShadow"), and the wait of the
// start pause (a plain sleep when empty).
struct TStartSteps {
    std::function<void(const char* name)> windowCreated;
    std::function<void(int ms)> pause;
};

// The start of the catalogue after the application object exists: the single-instance lock (main takes it
// before the application object; asked again here it holds, for tests that start here), the basket and
// the windows in their fixed order, the start pause, AppStarted, the main window maximised and the message
// loop.
int RunCatalog(TKalveroApplication& app, const TStartSteps& steps = {});

// Creates the program's windows in their order: fMain, one round of pending events, fMesageDlg, fZakaz,
// fAbout, fShadow. Each gets the basket and the windows it works with; the basket outlives them.
void CreateProgramWindows(TBasket& basket, const std::function<void(const char* name)>& created = {});
// Destroys them before the application object goes.
void DestroyProgramWindows();

// A test's look at one moment of the start: when KALVERO_STOP_AT_STEP names the step, the process stops
// itself there (SIGSTOP) until it is continued. The steps in their order: "start" (before the single-instance
// lock), "locked", "application" (the application object made), "windows" (every window created), "shown"
// (the message loop runs with the main window shown).
void StartStepReached(const char* step);

// The start pause (1500 ms by default; KALVERO_START_PAUSE_MS overrides it), waited by wait when given.
int StartPauseMs();
void StartPause(const std::function<void(int ms)>& wait = {});

// Ends the program from inside the message loop: every window closes (a modal window's own loop ends with
// it) and the message loop ends, so the program ends with code 0. Outside the loop (tests) the windows only
// close.
void EndProgram();

// The box for an exception that escaped the message loop: the text "error", no title, one OK button.
void ShowLoopErrorBox();
