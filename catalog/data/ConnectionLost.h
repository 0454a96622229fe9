#pragma once

#include "common/Errors.h"

// A database error after which the connection itself is gone (the server stopped, the network went down):
// no later query can succeed, so the program tells the user once and ends.
class EConnectionLost final : public ECatalogError {
public:
    using ECatalogError::ECatalogError;
};

// What a failed statement means. Only a server can be lost: an engine inside the process that no longer
// answers has met a damaged file, which is said as such (naming the file) and the program goes on.
enum class QueryFailure { Statement, ConnectionLost, DamagedFile };

// serverConnection: the database is reached over the network; connectionAnswers: the smallest statement
// still runs; message: the engine's text of the failure.
QueryFailure ClassifyQueryFailure(bool serverConnection, bool connectionAnswers, const QString& message);

// The engine's text says the file itself is damaged or not a database.
bool SaysFileIsDamaged(const QString& engineMessage);

// "Файл каталога повреждён или не читается: <file>" and the engine's text below it.
QString DamagedFileText(const QString& file, const QString& engineMessage);
