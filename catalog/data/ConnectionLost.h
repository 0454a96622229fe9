#pragma once

#include "common/Errors.h"

// A database error after which the connection itself is gone and could not be made again (the server
// stays away, or the user chose to close rather than wait): the program keeps the typed order for the user
// and ends. told: the user has just been asked and answered, so no further box says it.
class EConnectionLost final : public ECatalogError {
public:
    explicit EConnectionLost(QString message, bool told = false)
        : ECatalogError(std::move(message)), m_told(told) {}
    bool told() const { return m_told; }

private:
    bool m_told;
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

// The engine's text says the server cannot be reached or the connection broke (as opposed to a server that
// answered and refused: wrong password, no such file).
bool SaysServerUnreachable(const QString& engineMessage);
