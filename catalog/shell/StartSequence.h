#pragma once

#include <functional>

class TKalveroApplication;

// The start of the catalogue after the application object exists: the single-instance lock, the windows in
// their fixed order, the start pause, AppStarted, the main window maximised and the message loop.
int RunCatalog(TKalveroApplication& app);

// Creates the program's windows in their order: fMain, one round of pending events, fMesageDlg, fZakaz,
// fAbout, fShadow.
void CreateProgramWindows();
// Destroys them before the application object goes.
void DestroyProgramWindows();

// The start pause (1500 ms by default; KALVERO_START_PAUSE_MS overrides it). Tests replace the wait itself.
int StartPauseMs();
void SetStartPauseFunction(std::function<void(int ms)> wait);
void StartPause();

// Tests: told the name of each window right after it was created ("fMain", "fMesageDlg", "fZakaz", "fAbout",
// "fShadow").
void SetWindowCreatedHook(std::function<void(const char* name)> hook);

// Ends the program from inside the message loop: every window closes (a modal window's own loop ends with
// it) and the message loop ends, so the program ends with code 0. Outside the loop (tests) the windows only
// close.
void EndProgram();

// The box for an exception that escaped the message loop: the text "error", no title, one OK button.
void ShowLoopErrorBox();
