#pragma once

#include <QString>

// Where and how the catalogue connects. The defaults are the catalogue's fixed values; an optional
// "KalveroCatalog.ini" beside the program may name another database (for example "dbhost:/srv/KALVERO.FDB"
// on a Firebird server), user or password, so no secret has to live in the program itself.
//
// The file is UTF-8, section [database], keys database, user, password, role and timeout. Values are taken
// literally (everything after the first "=", blanks trimmed: "a,b", "\", quotes and ";" are ordinary
// characters); a line that starts with ";" is a comment.
//
// The built-in user and password serve only the catalogue file opened inside the program, whose engine does
// not check them. A server checks them: a database on a server needs user and password in the file, so no
// copy of the program ever sends a password nobody configured.
struct CatalogSettings {
    QString database; // default: ProgramDir + "KALVERO.FDB"
    QString userName = QStringLiteral("sysdba");
    QString password = QStringLiteral("quillbent");
    QString role;            // the server's role to read with (the builder's reader role)
    int timeoutSeconds = 15; // how long a server may keep silent before the user is asked
    bool embedded = true;    // false once the database names a server
    // [replacement] diameter, width: how far (per cent either way) a replacement's overall diameter and
    // section width may lie from the size it replaces.
    double replacementDiameterPercent = 1.5;
    double replacementWidthPercent = 5.0;
    QString file; // the settings file read, empty without one
};

inline constexpr char kSettingsFileName[] = "KalveroCatalog.ini";

// Reads the settings beside the program. Throws ECatalogError naming the file (and the key or line) when the
// file cannot be read, is no UTF-8 text (a NUL or another control character, bytes UTF-8 has no character
// for), or holds an unknown key, an empty database name or one that ParseDatabaseName refuses, a
// timeout that is no number of seconds from 1 to 600, a tolerance that is no per cent from 0 to 20, or names
// a server without user or password.
CatalogSettings LoadCatalogSettings(const QString& programDir);

// Whether a database name reaches a Firebird server (ParseDatabaseName in DatabaseAddress.h has the forms).
bool IsServerDatabaseName(const QString& database);

// The name under which the embedded engine can open a local database file. Firebird takes every name whose
// real path holds ":" for "host:path", even after resolving links, so such a file (a catalogue in
// "/media/Kalvero 2:1/") is opened from a copy in the user's cache folder, refreshed when the original
// changes; the catalogue only reads it. Any other name comes back as it is.
QString FirebirdLocalPath(const QString& path);
