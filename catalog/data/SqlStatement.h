#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <utility>

// A statement's text with a "?" for each value, and the values bound to them in order. Every value that comes
// from a row, a control or a file reaches the engine this way (or as a number the program formats from a
// typed value), never as text of the statement: a quote, "--" or ";" in a value is only a character of it.
// A constant text converts to a statement without values.
struct SqlStatement {
    QString text;
    QVariantList values;

    SqlStatement() = default;
    SqlStatement(QString statementText, QVariantList boundValues = {}) // NOLINT: a text is a statement
        : text(std::move(statementText)), values(std::move(boundValues)) {}
    SqlStatement(const char* statementText) : text(QString::fromUtf8(statementText)) {} // NOLINT

    bool isEmpty() const { return text.isEmpty(); }
};
