#pragma once

#include <QString>

// Folder of the running program, ending with "/". Every data file of the catalogue is found relative to it.
// Set once at start; tests and the catalogue's own settings may point it elsewhere.
extern QString ProgramDir;
// The main window's title, also the title of the catalogue's error boxes.
QString MainCaption();
// False until the start sequence has created every window, true from just before the message loop.
extern bool AppStarted;

// Sets ProgramDir from the running executable, or from KALVERO_PROGRAM_DIR when that is set.
void InitGlobals();
void SetProgramDir(const QString& dir);

bool IsValidEmailChars(const QString& text);
bool IsValidEmail(const QString& text);

// The single-byte round trip of the catalogue's texts: a text needing more than 255 UTF-16 units comes back
// empty; any other text comes back as it was. Characters that Windows-1251 cannot hold are kept, not
// replaced: inside the program every text is Unicode, and a silent "?" would change what the user reads.
QString WideRoundTrip(const QString& text);

// Half of a width difference, rounded to the nearest integer with halves to the even neighbour.
int HalfRoundedToEven(int difference);
