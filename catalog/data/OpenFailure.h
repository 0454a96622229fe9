#pragma once

#include <QString>

// What the user reads when the catalogue cannot be opened, in the program's language; the engine's own
// message (English, technical) is kept apart as the details. database is the file as configured; server, for
// a connection over the network, the server as "host, порт N" (empty for the embedded engine).
QString OpenFailureText(const QString& engineMessage, const QString& database, const QString& server = {});
