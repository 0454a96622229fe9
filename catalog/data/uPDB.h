#pragma once

#include "DataSet.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class QEventLoop;
class TConnectionThread;
struct CatalogDescription;

// The connection object: hides which engine holds the catalogue ("mysql", "firebird", "mssql", "msaccess",
// compared exactly) and runs SELECT statements, handing back results that the caller owns. Every statement
// is fetched whole and ended before it returns, so an idle program holds no cursor or transaction.
//
// A Firebird server is reached from a thread of the connection's own: the caller waits with its window
// alive (the installed IServerWaitPresenter shows a busy note after a moment and, after
// ServerTimeoutSeconds, asks whether to try again). A lost connection is made again and the statement run
// again — the catalogue only reads, so a repeat is harmless; only when the server stays away is
// EConnectionLost thrown.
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
    // The server's role the user reads with (Firebird); empty: none.
    QString Role;
    // How long a server may keep silent before the user is asked whether to go on waiting.
    int ServerTimeoutSeconds = 15;

    // Opens the connection for Engine. embedded: the firebird database is a local file opened inside the
    // process. Connection errors of mysql, firebird and mssql are thrown (ECatalogError with the engine's
    // message); msaccess errors are shown or swallowed here. An empty Engine asks and then aborts silently.
    void Connect(bool embedded);

    // Statements take their values bound (SqlStatement; a constant text converts to one).
    // Empty SQL: null, nothing runs. An engine that matches no branch: null.
    std::unique_ptr<TDataSet> OpenQuery(const SqlStatement& sql, const QString& updateTableName = QString());
    // Empty SQL: null. An engine that matches no branch: a source without data set.
    std::unique_ptr<TDataSource> OpenDataSource(const SqlStatement& sql,
                                                const QString& updateTableName = QString());
    // First column of the first row as an integer; -1 without a row (and for empty SQL).
    int QueryInt(const SqlStatement& sql);
    // First column of the first row as text into result; "n/a" without a row; empty SQL leaves result alone.
    void QueryString(const SqlStatement& sql, QString& result);
    // A new, closed data set on the firebird connection.
    std::unique_ptr<TDataSet> NewFibDataSet();
    // Every row of the statement, on the connection's thread like any statement.
    FetchedRows FetchRows(const SqlStatement& sql);

    // The column description of a table (empty when there is no such table), and the tables of the
    // catalogue; on the connection's thread like any statement. A read-only Firebird catalogue (what the
    // builder makes) cannot change while it is open: both are read once per connection and kept, since over
    // a slow link each read of the system tables costs several round trips. A new connection (a reconnect,
    // another edition) reads them again; a writable catalogue or another engine is asked each time.
    QSqlRecord TableRecord(const QString& table);
    QStringList Tables();
    // Whether the catalogue has that table (any case), from the kept table list.
    bool HasTable(const QString& table);
    // The column names of a table or view (any case; empty when there is none). On Firebird one statement
    // reads the table list and every table's columns together; other engines describe each table.
    QStringList TableColumns(const QString& table);
    // A Firebird catalogue in read-only mode (what the builder makes): nothing in it changes while it is
    // open, so what the builder derived from its rows still holds.
    bool CatalogReadOnly();

    // A statement built on the catalogue's description before it is read, to read the description along
    // with it (one statement fewer at the start of a seat on a slow link). From PresumeEveryTable on,
    // HasTable answers yes to every table and CatalogReadOnly yes on Firebird, each noted, nothing is read
    // from the catalogue for the description, and a failing statement throws without asking the connection
    // (the presumption may be what failed). AdoptDescription ends it, keeps the description as if read and
    // tells whether every answer given holds for it (false too where a question could not be presumed: the
    // table list, a table's columns); the caller builds again where it does not. EndPresumption ends it
    // with nothing learnt.
    void PresumeEveryTable();
    bool AdoptDescription(const CatalogDescription& description);
    void EndPresumption();

    // What this connection asked of its engine since the counts were last reset: the benchmark and the tests
    // count the statements of a user's action with them.
    struct StatementCounts {
        int statements = 0; // SELECT statements run (each a prepare, an execute and its fetches)
        // Statements the driver runs by itself: Qt's QIBASE reads the system tables for every scaled
        // (NUMERIC, DECIMAL) column of a result when it describes the result.
        int driverStatements = 0;
        int tableListReads = 0; // system-table reads behind Tables() (on Firebird with every table's columns)
        int tableDescriptionReads = 0; // system-table reads behind TableRecord()
        int connections = 0;           // connections made (the first and every reconnect)
        int Total() const { return statements + driverStatements + tableListReads + tableDescriptionReads; }
    };
    const StatementCounts& Counts() const { return m_counts; }
    void ResetCounts() { m_counts = {}; }

    // The statements of one user action on a server share one transaction: begun with the first and
    // committed after the last without waiting for the answer, two round trips fewer for each statement
    // (the catalogue is read-only: one snapshot reads what many would). Nested calls join the outermost; a
    // connection made anew in between begins its own. An embedded catalogue has no round trips to save.
    // TReadTogether pairs them.
    void BeginReadTogether();
    void EndReadTogether();

    bool isConnected() const;
    bool isServerConnection() const { return m_serverConnection; }
    // The connection of a database opened inside this process; invalid for a server connection, whose
    // connection belongs to its own thread.
    QSqlDatabase database() const;
    const QString& connectionName() const { return m_connectionName; }

    // The program ends: every wait for the server returns at once (the waiting action aborts silently), and
    // so does every later one.
    void StopWaiting();

private:
    enum class WaitEnd { Done, TimedOut, Stopped };
    struct Job;
    // Runs work with the name of the open connection: here, or on the connection's thread for a server.
    void perform(const std::function<void(const QString& connection)>& work);
    FetchedRows fetch(const SqlStatement& sql);
    // Opens a server connection on a fresh thread; returns the engine's text of a failure, empty on success.
    QString openServerConnection(int timeoutMs, bool* timedOut);
    bool reconnect();
    void post(const std::shared_ptr<Job>& job);
    WaitEnd await(const std::shared_ptr<Job>& job, int timeoutMs);
    void pause(int ms);
    void endServerThread();
    QString serverDescribed() const;

    void connectFirebird(bool embedded);
    void connectMysql();
    void connectOdbc(const QString& adoString, bool access);
    bool engineKnown() const;
    // Throws the error of a failed query: EConnectionLost when a server connection no longer answers at all,
    // the damaged-file message when the embedded engine cannot read its file.
    [[noreturn]] void throwQueryError(const QString& message) const;

    QString m_connectionName;
    bool m_created = false; // the engine's connection exists (the legacy guard against a second Connect)
    bool m_serverConnection = false;             // reached over the network, so it can be lost
    std::unique_ptr<TConnectionThread> m_thread; // a Firebird server's connection lives there
    QVector<QEventLoop*> m_waits;                // the waits running now, innermost last
    bool m_stopping = false;
    int m_busyDepth = 0;
    StatementCounts m_counts;
    int m_togetherDepth = 0;
    bool m_togetherBegun = false; // the shared transaction was begun on this connection
    // Kept for the connection they were read on; forgotten when it is made anew.
    std::optional<QStringList> m_tables;
    QHash<QString, QSqlRecord> m_tableRecords;
    QHash<QString, QStringList> m_columns; // by upper-case name; Firebird's, read with the table list
    bool m_descriptionKept = false;        // the catalogue is read-only: what was read stays true
    void forgetCatalogueDescription();
    void readCatalogueDescription();
    void keepDescription(const CatalogDescription& description);
    struct Presumption {
        QStringList tables;    // asked for and presumed present
        bool readOnly = false; // presumed read-only
        bool unsure = false;   // a question that could not be presumed was asked
    };
    std::optional<Presumption> m_presumed;
};

// One user action's statements in one transaction of the connection (TpDB::BeginReadTogether); no
// connection: nothing.
class TReadTogether final {
public:
    explicit TReadTogether(TpDB* db) : m_db(db) {
        if (m_db)
            m_db->BeginReadTogether();
    }
    ~TReadTogether() {
        if (m_db)
            m_db->EndReadTogether();
    }
    TReadTogether(const TReadTogether&) = delete;
    TReadTogether& operator=(const TReadTogether&) = delete;

private:
    TpDB* m_db;
};

// The scaled (NUMERIC, DECIMAL) columns among a Firebird result's fields: QIBASE runs a statement of its own
// for each when it describes the result.
int ScaledColumns(const QSqlRecord& fields);

// The smallest statement each engine answers: asked after a failed query, to tell a bad statement from a
// connection that is gone.
QString ConnectionProbeSql(const QString& engine);

// The catalogue's one connection, created empty when the program starts.
extern TpDB* pDB;
void InitDatabaseModule();
// Closes the connection at the end of the program, before the application object goes.
void ReleaseDatabaseModule();
