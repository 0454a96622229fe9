#pragma once

#include <QString>

// Where and how the catalogue connects. The defaults are the catalogue's fixed values; an optional
// "KalveroCatalog.ini" beside the program may name another database (for example "dbhost:/srv/KALVERO.FDB"
// on a Firebird server), user or password, so no secret has to live in the program itself.
struct CatalogSettings {
    QString database; // default: ProgramDir + "KALVERO.FDB"
    QString userName = QStringLiteral("sysdba");
    QString password = QStringLiteral("quillbent");
    bool embedded = true; // false once the database names a server
};

inline constexpr char kSettingsFileName[] = "KalveroCatalog.ini";

CatalogSettings LoadCatalogSettings(const QString& programDir);
