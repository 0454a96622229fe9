#include "uPDB.h"

#include "CatalogDescription.h"
#include "CatalogSettings.h"
#include "ConnectionLost.h"
#include "ConnectionStrings.h"
#include "ConnectionThread.h"
#include "DatabaseAddress.h"
#include "EmbeddedEngine.h"
#include "MessagePresenter.h"
#include "OpenFailure.h"
#include "ServerWait.h"
#include "common/Errors.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

TpDB* pDB = nullptr;

void InitDatabaseModule() {
    if (!pDB)
        pDB = new TpDB;
}

void ReleaseDatabaseModule() {
    // Closes the connection while the Qt SQL plugins are still loaded.
    delete pDB;
    pDB = nullptr;
}

namespace {
QAtomicInt g_connectionCounter;
// A wait shorter than this shows nothing; a longer one shows the busy note.
constexpr int kBusyNoteAfterMs = 500;

// Runs when the process ends through exit() with the catalogue still attached: Qt calls exit() itself when
// its display goes away. The engine's own exit handlers would then wait for the open attachment for ever,
// keeping the process and its locks alive; closing it and shutting the engine down first lets exit() finish.
void DetachBeforeExit() {
    if (!pDB || !pDB->isConnected())
        return;
#ifdef Q_OS_UNIX
    // Should the engine hang regardless, the process still ends.
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(10);
#endif
    ReleaseDatabaseModule();
    ShutdownEmbeddedEngine();
}

// Registered after the engine is loaded, so it runs before the engine's own exit handlers.
void GuardExitOnce() {
    static const bool registered = std::atexit(&DetachBeforeExit) == 0;
    Q_UNUSED(registered);
}
} // namespace

TpDB::TpDB() : m_connectionName(QStringLiteral("TpDB-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))) {}

TpDB::~TpDB() {
    if (m_thread) {
        endServerThread();
        return;
    }
    if (m_created) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool TpDB::engineKnown() const {
    return Engine == QLatin1String("mysql") || Engine == QLatin1String("firebird") ||
           Engine == QLatin1String("mssql") || Engine == QLatin1String("msaccess");
}

QSqlDatabase TpDB::database() const {
    return m_created && !m_thread ? QSqlDatabase::database(m_connectionName, false) : QSqlDatabase();
}

bool TpDB::isConnected() const {
    if (m_thread)
        return true; // the thread holds an open connection (made again when it is lost)
    return m_created && database().isOpen();
}

void TpDB::Connect(bool embedded) {
    if (m_created)
        return;
    forgetCatalogueDescription();
    if (Engine.isEmpty()) {
        ShowMessageDlg(QStringLiteral("Не указан engine"), QStringLiteral("Подтверждение"), false);
        Abort();
    }
    if (Engine == QLatin1String("mysql"))
        connectMysql();
    else if (Engine == QLatin1String("firebird"))
        connectFirebird(embedded);
    else if (Engine == QLatin1String("mssql"))
        connectOdbc(ConnectionString.isEmpty()
                        ? BuildMssqlConnectionString(Password, UserName, Database, Server)
                        : ConnectionString,
                    false);
    else if (Engine == QLatin1String("msaccess"))
        connectOdbc(BuildAccessConnectionString(Database, Password), true);
    if (m_created && !m_thread)
        ++m_counts.connections; // a server's is counted where its thread opens it
}

void TpDB::connectFirebird(bool embedded) {
    m_serverConnection = !embedded;
    if (!embedded && QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        m_created = true;
        bool timedOut = false;
        const QString failure = openServerConnection(ServerTimeoutSeconds * 1000, &timedOut);
        if (failure.isEmpty())
            return;
        endServerThread();
        m_created = false;
        if (timedOut)
            throw ECatalogError(
                ServerSilentText(serverDescribed(), ServerTimeoutSeconds).section(QLatin1Char('\n'), 0, 0));
        throw ECatalogError(OpenFailureText(failure, Database, serverDescribed()), failure);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    m_created = true;
    // Embedded: a plain local path without host, which Firebird opens inside this process. Otherwise the name
    // is used as given, so "host:/path/file.fdb" reaches a Firebird server.
    QString name = Database;
    if (embedded)
        name = QDir::toNativeSeparators(FirebirdLocalPath(Database));
    db.setDatabaseName(name);
    db.setUserName(UserName);
    db.setPassword(Password);
    if (!Role.isEmpty())
        db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + Role);
    if (!db.open()) {
        // Told in the user's language, naming the file (and the server with its port); the engine's own
        // text goes along as the details.
        const QString message = db.lastError().text();
        throw ECatalogError(OpenFailureText(message, Database, embedded ? QString() : serverDescribed()),
                            message);
    }
    GuardExitOnce();
}

QString TpDB::serverDescribed() const {
    return ParseDatabaseName(Database).Described();
}

// ---- the server's own thread ------------------------------------------------------------------------

// One piece of work on the connection's thread. The thread writes the outcome; the waiting side reads it once
// `done` is set, which happens on the waiting side's thread through its event queue.
struct TpDB::Job {
    std::function<void(const QString&)> work;
    QString connection;
    QString probeSql;
    // written by the connection's thread
    bool failed = false;
    bool answers = false;
    QString message;
    std::exception_ptr other;
    // the waiting side's
    bool done = false;
    QEventLoop* loop = nullptr;
};

// Runs the job on the connection's thread; a failed statement is followed by the probe, which tells a bad
// statement from a connection that is gone. The outcome reaches the waiting side through its event queue.
void TpDB::post(const std::shared_ptr<Job>& job) {
    m_thread->post([job] {
        try {
            job->work(job->connection);
        } catch (const ECatalogError& e) {
            job->failed = true;
            job->message = e.message();
            if (!job->probeSql.isEmpty()) {
                QSqlQuery probe(QSqlDatabase::database(job->connection, false));
                job->answers = probe.exec(job->probeSql) && probe.next();
            }
        } catch (...) {
            job->other = std::current_exception();
        }
        QMetaObject::invokeMethod(
            qApp,
            [job] {
                job->done = true;
                if (job->loop)
                    job->loop->quit();
            },
            Qt::QueuedConnection);
    });
}

TpDB::WaitEnd TpDB::await(const std::shared_ptr<Job>& job, int timeoutMs) {
    if (m_stopping)
        return WaitEnd::Stopped;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    limit.start(timeoutMs);
    job->loop = &loop;
    m_waits.append(&loop);
    const auto leave = qScopeGuard([&] {
        job->loop = nullptr;
        m_waits.removeOne(&loop);
    });
    // The window keeps answering meanwhile: repaints, the order's fields, closing, logout.
    const int end = loop.exec();
    if (job->done)
        return WaitEnd::Done;
    if (end == 1)
        return WaitEnd::TimedOut;
    // StopWaiting, or the application leaves its event loops (the last window closed): it ends.
    m_stopping = true;
    return WaitEnd::Stopped;
}

void TpDB::pause(int ms) {
    if (m_stopping)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    m_waits.append(&loop);
    loop.exec();
    m_waits.removeOne(&loop);
}

void TpDB::StopWaiting() {
    m_stopping = true;
    for (QEventLoop* loop : std::as_const(m_waits))
        loop->exit(2);
}

void TpDB::endServerThread() {
    if (!m_thread)
        return;
    const QString connection = m_connectionName;
    m_thread->post([connection] {
        {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    });
    m_thread.reset(); // a thread stuck in the network is left behind
}

QString TpDB::openServerConnection(int timeoutMs, bool* timedOut) {
    *timedOut = false;
    endServerThread();
    // A new connection may reach another server or another file: what was read of the catalogue goes.
    forgetCatalogueDescription();
    m_togetherBegun = false; // a new connection has no transaction of its own yet
    ++m_counts.connections;
    m_thread = std::make_unique<TConnectionThread>();
    m_connectionName = QStringLiteral("TpDB-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    const QString name = Database;
    const QString user = UserName;
    const QString password = Password;
    const QString role = Role;
    auto job = std::make_shared<Job>();
    job->connection = m_connectionName;
    job->work = [name, user, password, role](const QString& connection) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connection);
        db.setDatabaseName(name);
        db.setUserName(user);
        db.setPassword(password);
        if (!role.isEmpty())
            db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + role);
        if (!db.open())
            throw ECatalogError(db.lastError().text());
    };
    post(job);
    switch (await(job, timeoutMs)) {
    case WaitEnd::Done:
        if (job->other)
            std::rethrow_exception(job->other);
        if (job->failed)
            return job->message.isEmpty() ? QStringLiteral("connection failed") : job->message;
        return {};
    case WaitEnd::TimedOut:
        *timedOut = true;
        return QStringLiteral("timed out");
    case WaitEnd::Stopped:
        break;
    }
    throw EAbort();
}

// The lost connection made again while the server comes back (a restart takes seconds); the user decides
// when it stays away.
bool TpDB::reconnect() {
    const int timeoutMs = ServerTimeoutSeconds * 1000;
    for (;;) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            bool timedOut = false;
            const QString failure =
                openServerConnection(int(qMax<qint64>(1000, timeoutMs - clock.elapsed())), &timedOut);
            if (failure.isEmpty())
                return true;
            if (!timedOut && !SaysServerUnreachable(failure))
                throw ECatalogError(OpenFailureText(failure, Database, serverDescribed()), failure);
            if (!timedOut)
                pause(500);
            if (m_stopping)
                throw EAbort();
        }
        if (!ServerWaitPresenter()->askRetry(ServerGoneText(serverDescribed())))
            return false;
    }
}

void TpDB::perform(const std::function<void(const QString& connection)>& work) {
    if (!m_thread) {
        try {
            work(m_connectionName);
        } catch (const ECatalogError& e) {
            // Under a presumed description the presumption may be what failed: the caller reads again
            // without it, and asks the connection then.
            if (m_presumed)
                throw ECatalogError(e.message());
            throwQueryError(e.message());
        }
        return;
    }
    if (m_stopping)
        throw EAbort();
    if (m_togetherDepth > 0 && !m_togetherBegun) {
        // Posted, not awaited: the thread runs it ahead of the statement. Should it fail, each statement
        // runs in a transaction of its own, as without it.
        m_togetherBegun = true;
        const QString connection = m_connectionName;
        m_thread->post([connection] { QSqlDatabase::database(connection, false).transaction(); });
    }
    // One busy note for the whole wait, however many tries it takes.
    QTimer busy;
    bool busyShown = false;
    if (m_busyDepth++ == 0) {
        busy.setSingleShot(true);
        QObject::connect(&busy, &QTimer::timeout, &busy, [&busyShown] {
            busyShown = true;
            ServerWaitPresenter()->waitStarted(ServerWaitNote());
        });
        busy.start(kBusyNoteAfterMs);
    }
    const auto done = qScopeGuard([&] {
        --m_busyDepth;
        if (busyShown)
            ServerWaitPresenter()->waitEnded();
    });
    // Under a presumed description a failure is most likely the presumption's: no probe, one round trip
    // fewer; the caller's next statement finds a lost connection.
    const QString probeSql = m_presumed ? QString() : ConnectionProbeSql(Engine);
    for (;;) {
        auto job = std::make_shared<Job>();
        job->work = work;
        job->connection = m_connectionName;
        job->probeSql = probeSql;
        post(job);
        WaitEnd end = await(job, ServerTimeoutSeconds * 1000);
        if (end == WaitEnd::TimedOut) {
            if (!ServerWaitPresenter()->askRetry(ServerSilentText(serverDescribed(), ServerTimeoutSeconds)))
                throw EConnectionLost(ServerSilentText(serverDescribed(), ServerTimeoutSeconds), true);
            if (!job->done) {
                // The old connection may be stuck for minutes: a new one, and the statement again.
                if (!reconnect())
                    throw EConnectionLost(ServerGoneText(serverDescribed()), true);
                continue;
            }
            end = WaitEnd::Done; // answered while the user was asked
        }
        if (end == WaitEnd::Stopped)
            throw EAbort();
        if (job->other)
            std::rethrow_exception(job->other);
        if (!job->failed)
            return;
        if (job->answers || m_presumed)
            throw ECatalogError(job->message);
        if (!reconnect())
            throw EConnectionLost(job->message, true);
    }
}

void TpDB::connectMysql() {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connectionName);
    m_created = true;
    m_serverConnection = true;
    QString host = Server;
    int port = -1;
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = p;
            host = host.left(colon);
        }
    }
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(Database);
    db.setUserName(UserName);
    db.setPassword(Password);
    if (!db.open())
        throw ECatalogError(db.lastError().text());
}

void TpDB::connectOdbc(const QString& adoString, bool access) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
    m_created = true;
    m_serverConnection = !access;
    db.setDatabaseName(AdoToOdbcConnectionString(adoString));
    if (access && Exclusive)
        db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_WRITE"));
    if (db.open())
        return;
    const QString message = db.lastError().text();
    if (!access)
        throw ECatalogError(message);
    // Access: a file held by another user is expected on shared discs and passes silently.
    if (message.contains(QLatin1String("file already in use")) ||
        message.contains(QStringLiteral("файл уже используется")))
        return;
    ShowMessageDlg(message, QString(), true);
}

std::unique_ptr<TDataSet> TpDB::NewFibDataSet() {
    return std::make_unique<TDataSet>(database());
}

FetchedRows TpDB::fetch(const SqlStatement& sql) {
    // Shared with the connection's thread, which may outlive this call when the user stops waiting.
    auto rows = std::make_shared<FetchedRows>();
    ++m_counts.statements;
    perform([rows, sql](const QString& connection) {
        *rows = FetchAllRows(QSqlDatabase::database(connection, false), sql);
    });
    if (Engine == QLatin1String("firebird"))
        m_counts.driverStatements += ScaledColumns(rows->fields);
    return std::move(*rows);
}

std::unique_ptr<TDataSet> TpDB::OpenQuery(const SqlStatement& sql, const QString& /*updateTableName*/) {
    // The update table served the legacy data sets' generated write statements; the catalogue only reads.
    if (sql.isEmpty() || !engineKnown() || !m_created)
        return nullptr;
    auto ds = std::make_unique<TDataSet>(database());
    ds->setSelectSql(sql.text);
    ds->open(fetch(sql));
    return ds;
}

std::unique_ptr<TDataSource> TpDB::OpenDataSource(const SqlStatement& sql,
                                                  const QString& /*updateTableName*/) {
    if (sql.isEmpty())
        return nullptr;
    if (!engineKnown() || !m_created)
        return std::make_unique<TDataSource>(nullptr);
    return std::make_unique<TDataSource>(std::make_unique<TFetchedRowsModel>(fetch(sql)));
}

QSqlRecord TpDB::TableRecord(const QString& table) {
    if (!m_created)
        return {};
    if (const auto kept = m_tableRecords.constFind(table); kept != m_tableRecords.cend())
        return *kept;
    auto record = std::make_shared<QSqlRecord>();
    perform([record, table](const QString& connection) {
        *record = QSqlDatabase::database(connection, false).record(table);
    });
    ++m_counts.tableDescriptionReads;
    if (m_descriptionKept)
        m_tableRecords.insert(table, *record);
    return *record;
}

void TpDB::readCatalogueDescription() {
    if (m_presumed || (m_tables && m_descriptionKept) || !m_created)
        return;
    if (Engine != QLatin1String("firebird")) {
        // Whether another engine's catalogue may change meanwhile is not known: asked each time, as the
        // driver answers.
        auto tables = std::make_shared<QStringList>();
        perform([tables](const QString& connection) {
            *tables = QSqlDatabase::database(connection, false).tables();
        });
        ++m_counts.tableListReads;
        m_tables = *tables;
        return;
    }
    const FetchedRows rows = fetch(CatalogDescriptionSql());
    --m_counts.statements; // counted as the table list's read
    ++m_counts.tableListReads;
    keepDescription(CatalogDescriptionOfRows(rows.rows));
}

void TpDB::keepDescription(const CatalogDescription& description) {
    m_tables = description.tables;
    m_columns = description.columns;
    // A writable catalogue may change under the open connection (the builder's own, a test's): it is read
    // again for every question.
    m_descriptionKept = description.readOnly;
}

void TpDB::PresumeEveryTable() {
    m_presumed = Presumption{};
}

bool TpDB::AdoptDescription(const CatalogDescription& description) {
    const std::optional<Presumption> presumed = std::exchange(m_presumed, std::nullopt);
    keepDescription(description);
    if (!presumed)
        return true;
    if (presumed->unsure || (presumed->readOnly && !description.readOnly))
        return false;
    for (const QString& table : presumed->tables)
        if (!description.tables.contains(table, Qt::CaseInsensitive))
            return false;
    return true;
}

void TpDB::EndPresumption() {
    m_presumed.reset();
}

QStringList TpDB::Tables() {
    if (m_presumed)
        m_presumed->unsure = true;
    readCatalogueDescription();
    return m_tables.value_or(QStringList());
}

bool TpDB::HasTable(const QString& table) {
    if (m_presumed) {
        m_presumed->tables << table;
        return true;
    }
    return Tables().contains(table, Qt::CaseInsensitive);
}

QStringList TpDB::TableColumns(const QString& table) {
    if (m_presumed) {
        m_presumed->unsure = true;
        return {};
    }
    readCatalogueDescription();
    if (m_descriptionKept)
        // As the driver finds a table: an unquoted name in any case.
        return m_columns.value(table.toUpper());
    QStringList names;
    const QSqlRecord record = TableRecord(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

bool TpDB::CatalogReadOnly() {
    if (m_presumed) {
        if (Engine != QLatin1String("firebird"))
            return false;
        m_presumed->readOnly = true;
        return true;
    }
    readCatalogueDescription();
    return Engine == QLatin1String("firebird") && m_descriptionKept;
}

FetchedRows TpDB::FetchRows(const SqlStatement& sql) {
    if (!engineKnown() || !m_created)
        return {};
    return fetch(sql);
}

void TpDB::forgetCatalogueDescription() {
    m_descriptionKept = false;
    m_tables.reset();
    m_tableRecords.clear();
    m_columns.clear();
}

void TpDB::BeginReadTogether() {
    ++m_togetherDepth;
}

void TpDB::EndReadTogether() {
    if (m_togetherDepth == 0 || --m_togetherDepth > 0 || !m_togetherBegun)
        return;
    m_togetherBegun = false;
    if (!m_thread)
        return;
    // Nobody waits for the commit: the next action's first statement runs after it on the connection's
    // thread.
    const QString connection = m_connectionName;
    m_thread->post([connection] { QSqlDatabase::database(connection, false).commit(); });
}

int ScaledColumns(const QSqlRecord& fields) {
    // The driver gives a scaled column its scale as precision; a double precision column has none.
    int scaled = 0;
    for (int i = 0; i < fields.count(); ++i)
        if (fields.field(i).metaType().id() == QMetaType::Double && fields.field(i).precision() > 0)
            ++scaled;
    return scaled;
}

QString ConnectionProbeSql(const QString& engine) {
    if (engine == QLatin1String("firebird"))
        return QStringLiteral("select 1 from rdb$database");
    if (engine == QLatin1String("mysql") || engine == QLatin1String("mssql"))
        return QStringLiteral("select 1");
    return {}; // an Access file is opened by the driver itself: no server to lose
}

void TpDB::throwQueryError(const QString& message) const {
    const QString probeSql = ConnectionProbeSql(Engine);
    if (probeSql.isEmpty())
        throw ECatalogError(message);
    QSqlQuery probe(database());
    const bool answers = probe.exec(probeSql) && probe.next();
    switch (ClassifyQueryFailure(m_serverConnection, answers, message)) {
    case QueryFailure::ConnectionLost:
        throw EConnectionLost(message);
    case QueryFailure::DamagedFile:
        throw ECatalogError(DamagedFileText(Database, message));
    case QueryFailure::Statement:
        break;
    }
    throw ECatalogError(message);
}

int TpDB::QueryInt(const SqlStatement& sql) {
    auto ds = OpenQuery(sql);
    if (!ds || ds->recordCount() == 0)
        return -1;
    return ds->value(0).toInt();
}

void TpDB::QueryString(const SqlStatement& sql, QString& result) {
    if (sql.isEmpty())
        return;
    auto ds = OpenQuery(sql);
    if (!ds || ds->recordCount() == 0) {
        result = QStringLiteral("n/a");
        return;
    }
    result = ds->value(0).toString();
}
