#pragma once

#include <QString>

// What a database name in the settings names, read as the Firebird 3 client reads it:
//   local file      "/srv/KALVERO.FDB", "KALVERO.FDB", "C:\Kalvero\KALVERO.FDB", "/media/cd:rom/KALVERO.FDB"
//   server          "host:path", "host/port:path", "host/service:path", "[IPv6 or any host]/port:path",
//                   "inet://host:port/path" (also inet4://, inet6://, with "[...]" around an IPv6 address)
// A name with a host part is never taken for a local file: a host part that is no host name, an IPv6 address
// outside brackets, a port outside 1..65535, or a form this program does not connect through (named pipes,
// other protocols) is refused with the reason.
struct DatabaseAddress {
    enum class Kind { LocalFile, Server, Refused };
    Kind kind = Kind::LocalFile;
    QString host;   // Server: without brackets
    QString port;   // Server: a port number or a service name; empty for the default
    QString path;   // Server: the file or alias as the server sees it; LocalFile: the name
    QString reason; // Refused: why, in Russian

    // "host, порт 3050" (the default port when none is given): how messages name the server.
    QString Described() const;
};

inline constexpr int kFirebirdDefaultPort = 3050;

DatabaseAddress ParseDatabaseName(const QString& name);
