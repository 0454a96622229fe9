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
// With rowsPerRun above 1 the rows go that many at a time through one EXECUTE BLOCK that holds the INSERT
// once per row: a call into the engine (and the start of a request there) costs about as much as storing a
// row, and Firebird 3 has no batch interface to send many rows in one call. The rows left at the end go one
// by one. A table whose INSERT has a blob parameter, or a type the block cannot declare, goes row by row.
//
// Values are converted as the Qt driver converts them on a UTF8 connection, so a row stores the same as
// through QSqlQuery: a null variant or a null string or byte array is NULL, text goes as UTF-8 (cut at the
// parameter's length), a scaled number is rounded from its double, a blob is written in the driver's
// segments. A value is converted when it is bound.
class IscInsert {
public:
    IscInsert(isc_db_handle* db, isc_tr_handle* tr, const QString& sql, int rowsPerRun = 1);
    ~IscInsert();
    IscInsert(const IscInsert&) = delete;
    IscInsert& operator=(const IscInsert&) = delete;

    void bind(int index, const QVariant& value);
    void bindInt(int index, qint64 value);
    // A null string is NULL.
    void bindText(int index, const QString& value);
    void bindNull(int index);
    // Runs the statement with the values bound since the last run (or queues the row for the next block);
    // throws BuildError naming `what`.
    void exec(const QString& what);
    // The same, `describe()` giving the row's name only when it is needed.
    template <class Describe> void add(Describe&& describe) {
        if (!queue())
            fail(describe());
    }
    // Stores the rows still queued; call before the transaction ends or other statements read the table.
    void finish();
    int rowsPerRun() const { return m_rowsPerRun; }

private:
    struct Prepared;
    bool queue();
    [[noreturn]] void fail(const QString& what);
    XSQLVAR& slot(int index);
    void storeVariant(XSQLVAR& var, const QVariant& value);

    isc_db_handle* m_db;
    isc_tr_handle* m_tr;
    QString m_sql;
    std::unique_ptr<Prepared> m_row;   // the INSERT for one row
    std::unique_ptr<Prepared> m_block; // rowsPerRun rows; null when rows go one by one
    int m_rowsPerRun = 1;
    int m_queued = 0;    // rows bound into the block and not yet stored
    QString m_lastError; // the engine's text of the last failed run
};

// A transaction for the load: no undo log (a failed build throws the whole database away) and the
// driver's other settings.
void StartLoadTransaction(isc_db_handle* db, isc_tr_handle* tr);
void CommitTransaction(isc_tr_handle* tr);
void RollbackTransaction(isc_tr_handle* tr);
