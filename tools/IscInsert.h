#pragma once

// Only for the builder's sources that call the Firebird client directly.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <ibase.h>

#include <memory>
#include <vector>

// One INSERT prepared once and executed for every row, its parameters rebound in place. The Qt driver closes
// the statement's cursor before each execution, which an INSERT does not have: the client then raises and
// catches an error inside for every row, and the big tables pay for it once a row.
//
// Values are converted as the Qt driver converts them on a UTF8 connection, so a row stores the same as
// through QSqlQuery: a null variant or a null string or byte array is NULL, text goes as UTF-8 (cut at the
// parameter's length), a scaled number is rounded from its double, a blob is written in the driver's
// segments.
class IscInsert {
public:
    IscInsert(isc_db_handle* db, isc_tr_handle* tr, const QString& sql);
    ~IscInsert();
    IscInsert(const IscInsert&) = delete;
    IscInsert& operator=(const IscInsert&) = delete;

    void bind(int index, const QVariant& value);
    // Runs the statement with the values bound since the last run; throws BuildError naming `what`.
    void exec(const QString& what);

private:
    isc_db_handle* m_db;
    isc_tr_handle* m_tr;
    isc_stmt_handle m_stmt = 0;
    QString m_sql;
    std::unique_ptr<char[]> m_daMemory;
    XSQLDA* m_da = nullptr;
    std::vector<std::vector<char>> m_buffers;
    std::vector<short> m_nulls;
    std::vector<QVariant> m_values;
};

// A transaction for the load: no undo log (a failed build throws the whole database away) and the
// driver's other settings.
void StartLoadTransaction(isc_db_handle* db, isc_tr_handle* tr);
void CommitTransaction(isc_tr_handle* tr);
void RollbackTransaction(isc_tr_handle* tr);
