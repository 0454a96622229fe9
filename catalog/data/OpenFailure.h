#pragma once

#include <QString>

// What the user reads when the catalogue cannot be opened at start, in the program's language; the engine's
// own message (English, technical) goes into the details. database is the file or "host:path" as configured.
QString OpenFailureText(const QString& engineMessage, const QString& database);
