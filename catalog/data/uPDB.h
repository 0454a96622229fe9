#pragma once

#include "DataSet.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

// The connection object: hides which engine holds the catalogue ("mysql", "firebird", "mssql", "msaccess",
// compared exactly) and runs SELECT statements, handing back results that the caller owns.
class TpDB final {
public:
    TpDB();
    ~TpDB();
    TpDB(const TpDB&) = delete;
    TpDB& operator=(const TpDB&) = delete;

    QString Engine;
    QString Server;
    QString Database;
    QString UserName;
    QString Password;
    QString ConnectionString;
    bool Exclusive = false;

    // Opens the connection for Engine. embedded: the firebird database is a local file opened inside the
    // process. Connection errors of mysql, firebird and mssql are thrown (ECatalogError with the engine's
    // message); msaccess errors are shown or swallowed here. An empty Engine asks and then aborts silently.
    void Connect(bool embedded);

    // Empty SQL: null, nothing runs. An engine that matches no branch: null.
    std::unique_ptr<TDataSet> OpenQuery(const QString& sql, const QString& updateTableName = QString());
    // Empty SQL: null. An engine that matches no branch: a source without data set.
    std::unique_ptr<TDataSource> OpenDataSource(const QString& sql,
                                                const QString& updateTableName = QString());
    // First column of the first row as an integer; -1 without a row (and for empty SQL).
    int QueryInt(const QString& sql);
    // First column of the first row as text into result; "n/a" without a row; empty SQL leaves result alone.
    void QueryString(const QString& sql, QString& result);
    // A new, closed data set on the firebird connection.
    std::unique_ptr<TDataSet> NewFibDataSet();

    bool isConnected() const;
    QSqlDatabase database() const;
    const QString& connectionName() const { return m_connectionName; }

private:
    void connectFirebird(bool embedded);
    void connectMysql();
    void connectOdbc(const QString& adoString, bool access);
    bool engineKnown() const;
    // Throws the error of a failed query: EConnectionLost when a server connection no longer answers at all,
    // the damaged-file message when the embedded engine cannot read its file.
    [[noreturn]] void throwQueryError(const QString& message) const;

    QString m_connectionName;
    bool m_created = false; // the engine's connection exists (the legacy guard against a second Connect)
    bool m_serverConnection = false; // reached over the network, so it can be lost
};

// The smallest statement each engine answers: asked after a failed query, to tell a bad statement from a
// connection that is gone.
QString ConnectionProbeSql(const QString& engine);

// The catalogue's one connection, created empty when the program starts.
extern TpDB* pDB;
void InitDatabaseModule();
// Closes the connection at the end of the program, before the application object goes.
void ReleaseDatabaseModule();
