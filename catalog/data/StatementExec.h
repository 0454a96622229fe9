#pragma once

#include "SqlStatement.h"

#include <QSqlQuery>

// Runs the statement on the query: a text without values as it stands, one with values prepared and its
// values bound in order. False when it did not run (the query's lastError says why).
inline bool ExecStatement(QSqlQuery& query, const SqlStatement& statement) {
    if (statement.values.isEmpty())
        return query.exec(statement.text);
    if (!query.prepare(statement.text))
        return false;
    for (const QVariant& value : statement.values)
        query.addBindValue(value);
    return query.exec();
}
