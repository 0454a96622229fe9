#pragma once

#include <QString>

// The ADO connection strings of the "mssql" and "msaccess" engines, piece by piece as the catalogue has
// always built them, and their ODBC equivalents for the drivers on this platform (FreeTDS, MDBTools).
QString BuildMssqlConnectionString(const QString& password, const QString& userName, const QString& database,
                                   const QString& server);
QString BuildAccessConnectionString(const QString& database, const QString& password);

// Folder part of a path up to and including its last delimiter ("/" or "\"); empty when there is none.
QString FolderPart(const QString& path);

// Translates an ADO connection string ("Provider=SQLOLEDB.1;..." or "Provider=Microsoft.Jet.OLEDB.4.0;...")
// into an ODBC connection string for QODBC. Values are quoted so that ";" or "}" in them cannot add keys.
QString AdoToOdbcConnectionString(const QString& adoConnectionString);
