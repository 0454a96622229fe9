#include "uPDB.h"

#include "CatalogSettings.h"
#include "ConnectionLost.h"
#include "ConnectionStrings.h"
#include "DatabaseAddress.h"
#include "EmbeddedEngine.h"
#include "MessagePresenter.h"
#include "OpenFailure.h"
#include "common/Errors.h"

#include <QAtomicInt>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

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
    return m_created ? QSqlDatabase::database(m_connectionName, false) : QSqlDatabase();
}

bool TpDB::isConnected() const {
    return m_created && database().isOpen();
}

void TpDB::Connect(bool embedded) {
    if (m_created)
        return;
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
}

void TpDB::connectFirebird(bool embedded) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    m_created = true;
    // Embedded: a plain local path without host, which Firebird opens inside this process. Otherwise the name
    // is used as given, so "host:/path/file.fdb" reaches a Firebird server.
    m_serverConnection = !embedded;
    QString name = Database;
    if (embedded)
        name = QDir::toNativeSeparators(FirebirdLocalPath(Database));
    db.setDatabaseName(name);
    db.setUserName(UserName);
    db.setPassword(Password);
    if (!db.open()) {
        // Told in the user's language, naming the file (and the server with its port); the engine's own
        // text goes along as the details.
        const QString message = db.lastError().text();
        throw ECatalogError(
            OpenFailureText(message, Database, embedded ? QString() : ParseDatabaseName(Database).Described()),
            message);
    }
    GuardExitOnce();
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

std::unique_ptr<TDataSet> TpDB::OpenQuery(const QString& sql, const QString& /*updateTableName*/) {
    // The update table served the legacy data sets' generated write statements; the catalogue only reads.
    if (sql.isEmpty() || !engineKnown() || !m_created)
        return nullptr;
    auto ds = std::make_unique<TDataSet>(database());
    ds->setSelectSql(sql);
    try {
        ds->open();
    } catch (const ECatalogError& e) {
        throwQueryError(e.message());
    }
    return ds;
}

std::unique_ptr<TDataSource> TpDB::OpenDataSource(const QString& sql, const QString& /*updateTableName*/) {
    if (sql.isEmpty())
        return nullptr;
    if (!engineKnown() || !m_created)
        return std::make_unique<TDataSource>(nullptr);
    auto model = std::make_unique<QSqlQueryModel>();
    model->setQuery(sql, database());
    if (model->lastError().isValid())
        throwQueryError(model->lastError().text());
    return std::make_unique<TDataSource>(std::move(model));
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

int TpDB::QueryInt(const QString& sql) {
    auto ds = OpenQuery(sql);
    if (!ds || ds->recordCount() == 0)
        return -1;
    return ds->value(0).toInt();
}

void TpDB::QueryString(const QString& sql, QString& result) {
    if (sql.isEmpty())
        return;
    auto ds = OpenQuery(sql);
    if (!ds || ds->recordCount() == 0) {
        result = QStringLiteral("n/a");
        return;
    }
    result = ds->value(0).toString();
}
