#pragma once

#include <QString>

// A folder that belongs to this user alone and lives no longer than the machine's uptime (or the session):
// $XDG_RUNTIME_DIR when it is the user's own private folder, else "<temp>/kalvero-<uid>" created with mode
// 0700 and checked to be a real folder owned by the user. Empty when neither can be had.
// Locks and the engine's working files go here, so another user or a stuck process of someone else can
// never block this user's start.
QString PrivateRuntimeDir();

// A sub-folder of PrivateRuntimeDir(), created 0700 when missing; empty when it cannot be had.
QString PrivateRuntimeSubDir(const QString& name);

// Why PrivateRuntimeDir() came back empty, in Russian, naming the folder: a link, something else than a
// folder, another user's folder, one open to others, or the system's own error. Empty when it can be had.
QString PrivateRuntimeDirProblem();
