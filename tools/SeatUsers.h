#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A seat of a shop reads the catalogue on the shop's Firebird server as a user of its own that holds only
// this role: SELECT on the catalogue's tables and nothing else. The server's administrator could shut the
// database down, switch it to read-write and create users; a seat must not be able to.
inline constexpr char kReaderRole[] = "KALVERO_READER";
// The server user the builder grants the role to unless told other names.
inline constexpr char kDefaultSeatUser[] = "KALVERO_SEAT";

// A server user name as Firebird stores it (upper case); throws BuildError for anything but a plain
// identifier (a letter, then letters, digits, "_" or "$", at most 31 characters), which keeps the name out
// of the statements' syntax.
QString SeatUserName(const QString& name);

// Creates the reader role in db, grants it SELECT on every table and view of the catalogue, and grants the
// role to each seat user (names checked by SeatUserName). Run before the database goes read-only.
void GrantReaderRole(QSqlDatabase& db, const QStringList& seatUsers);

enum class SeatUserChange { Added, PasswordChanged };

// Creates the user on the server, or changes its password when the server has it already, through the
// server's service manager as its administrator. server: "host" or "host/port". Passwords travel in the
// request, never on a command line. Answers which was done; throws BuildError with the server's message.
SeatUserChange AddSeatUser(const QString& server, const QString& user, const QString& password,
                           const QString& adminUser, const QString& adminPassword);
