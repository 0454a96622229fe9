#pragma once

#include <QByteArray>
#include <QString>

// The embedded Firebird engine works inside the catalogue's process. Left to itself it keeps its locks in one
// machine-wide folder (created with the rights of the first user) and opens a database exclusively, so one
// user's catalogue, or a stuck one, keeps every other user out. These helpers give the engine folders of the
// user's own and let it share a read-only catalogue with other processes; everything here must happen before
// the client library starts.

// True when the bytes are the start of a Firebird database whose header marks it read-only.
bool IsReadOnlyDatabaseHeader(const QByteArray& header);
bool IsReadOnlyDatabaseFile(const QString& path);

// The firebird.conf of the engine folder that this program prepares for a read-only catalogue.
QByteArray SharedEngineConfig();

// Points the engine's lock and temporary folders (FIREBIRD_LOCK, FIREBIRD_TMP) into `stateDir` unless the
// user set them. Must run before the client library's first call.
void PrepareEngineFolders(const QString& stateDir);

// Points the engine's lock and temporary folders (FIREBIRD_LOCK, FIREBIRD_TMP) into `stateDir`, a folder of
// this user's own, unless the user set them. For a read-only database it also prepares an engine folder of
// its own there (FIREBIRD, unless set) whose configuration opens the file shared, so several users can read
// the same catalogue at once. Does nothing once the client library is loaded (its settings are taken then).
void PrepareEmbeddedEngine(const QString& stateDir, const QString& databasePath);

// The user named both the lock and the temporary folder (FIREBIRD_LOCK, FIREBIRD_TMP): the engine needs no
// folder of ours.
bool EngineFoldersSetByUser();

// What the catalogue says when the user's private folder cannot be had (`problem` names the folder and why):
// the engine would otherwise fall back to the machine-wide /tmp/firebird, where another user decides.
QString NoPrivateEngineFolderText(const QString& problem);

// Shuts the engine down in order; the connections must be closed first. Nothing happens when the client
// library was never loaded.
void ShutdownEmbeddedEngine();
