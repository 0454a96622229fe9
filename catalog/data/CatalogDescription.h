#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

// What a Firebird catalogue says of itself: its tables and every relation's columns, and whether the
// database is in read-only mode (only then can nothing in it change while it is open).
struct CatalogDescription {
    QStringList tables;                  // relations without a view definition, in the catalogue's order
    QHash<QString, QStringList> columns; // by upper-case relation name, in the columns' order
    bool readOnly = false;

    bool operator==(const CatalogDescription&) const = default;
};

// Every relation with its columns in one statement: what QIBASE's tables() and record() read one statement
// each. Rows: relation name, 1 for a table, column name (null for a relation without one), read-only mode.
QString CatalogDescriptionSql();
CatalogDescription CatalogDescriptionOfRows(const QVector<QVector<QVariant>>& rows);

// The same description packed into few rows of kPackedDescriptionColumns columns, for a statement that
// brings it along with its own (whose rows may be long and so cost a round trip every few rows on a slow
// link). Null when the rows do not hold it whole.
inline constexpr int kPackedDescriptionColumns = 3;
QString PackedCatalogDescriptionSql();
std::optional<CatalogDescription> CatalogDescriptionOfPackedRows(const QVector<QVector<QVariant>>& rows);
