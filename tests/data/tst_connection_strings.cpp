/*
 * Checks the exact connection strings the data layer builds and how TpDB::Connect reacts to each
 * engine name. The string tests compare whole strings. The translation tests pass builder output,
 * or a hand-written ADO string, through AdoToOdbcConnectionString. The Connect tests install a
 * RecordingPresenter before connecting and remove it afterwards, so anything the data layer asks
 * the user is recorded instead of shown, and every question gets the answer "no".
 */
#include "common/Errors.h"
#include "data/ConnectionStrings.h"
#include "data/MessagePresenter.h"
#include "data/uPDB.h"

#include <QtTest>

namespace {

// Records what the data layer asked, answering nothing but "no".
class RecordingPresenter final : public IMessagePresenter {
public:
    // Each prompt is stored in the order it arrives and answered false, so a confirmation question
    // is always declined and the caller's "no" branch runs.
    bool showMessage(const QString& text, const QString& caption, bool oneButton) override {
        calls.append({text, caption, oneButton});
        return false;
    }
    struct Call {
        QString text, caption;
        bool oneButton;
    };
    QList<Call> calls;
};

} // namespace

class TestConnectionStrings final : public QObject {
    Q_OBJECT
private slots:
    void mssqlString() {
        QCOMPARE(BuildMssqlConnectionString("pw", "sa", "Kalvero", "srv"),
                 QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;Password=pw;User ID=sa;"
                                "Initial Catalog=Kalvero;Data Source=srv;"));
    }

    void accessString_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // The system database is put in the catalogue's folder, so c:\data\cat.mdb gives
        // c:\data\sys.mdw. The Database Password key appears only in this row, the only one with a
        // password.
        QTest::newRow("folder and password")
            << "c:\\data\\cat.mdb"
            << "secret"
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\data\\cat.mdb;User ID=Admin;"
               "Jet OLEDB:Database Password=secret;Jet OLEDB:Create System Database=true;"
               "Jet OLEDB:System database=c:\\data\\sys.mdw;Jet OLEDB:Database Locking Mode=0;";
        // With no folder the system database is a bare sys.mdw, and an empty password leaves out
        // the password key.
        QTest::newRow("no folder, no password")
            << "cat.mdb"
            << ""
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=cat.mdb;User ID=Admin;"
               "Jet OLEDB:Create System Database=true;Jet OLEDB:System database=sys.mdw;"
               "Jet OLEDB:Database Locking Mode=0;";
        QTest::newRow("unix folder")
            << "/srv/cat.mdb"
            << ""
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/cat.mdb;User ID=Admin;"
               "Jet OLEDB:Create System Database=true;Jet OLEDB:System database=/srv/sys.mdw;"
               "Jet OLEDB:Database Locking Mode=0;";
    }
    void accessString() {
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QCOMPARE(BuildAccessConnectionString(database, password), expected);
    }

    // Each row gives an ADO-style string and the exact ODBC string expected from it. In the second
    // row the quoted password keeps its ";" inside one value, and its "}" is doubled inside the
    // braces, because a single "}" would close the value.
    void odbcTranslation_data() {
        QTest::addColumn<QString>("ado");
        QTest::addColumn<QString>("odbc");
        // The Data Source "db.local,1433" is split at the comma into SERVER and PORT, each value
        // is wrapped in braces, and the FreeTDS settings are appended.
        QTest::newRow("sql server")
            << BuildMssqlConnectionString("pw", "sa", "Kalvero", "db.local,1433")
            << "DRIVER={FreeTDS};SERVER={db.local};PORT={1433};DATABASE={Kalvero};UID={sa};"
               "PWD={pw};TDS_Version=7.4;ClientCharset=UTF-8;";
        // A ";" in the password must not end the value and smuggle in another key.
        QTest::newRow("password with separators")
            << "Provider=SQLOLEDB.1;Password=\"a;DRIVER=x}\";User ID=sa;Initial Catalog=K;Data Source=h;"
            << "DRIVER={FreeTDS};SERVER={h};DATABASE={K};UID={sa};PWD={a;DRIVER=x}}};TDS_Version=7.4;"
               "ClientCharset=UTF-8;";
        // From an Access string only the Data Source remains, as DBQ for the MDBTools driver; the
        // user and the Jet options do not appear.
        QTest::newRow("access") << BuildAccessConnectionString("/srv/cat.mdb", "")
                                << "DRIVER={MDBTools};DBQ={/srv/cat.mdb};";
    }
    void odbcTranslation() {
        QFETCH(QString, ado);
        QFETCH(QString, odbc);
        QCOMPARE(AdoToOdbcConnectionString(ado), odbc);
    }

    // No SQL Server listens here: the driver's error must reach the caller.
    void mssqlFailureReachesCaller() {
        TpDB db;
        db.Engine = QStringLiteral("mssql");
        db.Server = QStringLiteral("127.0.0.1,1");
        db.Database = QStringLiteral("Kalvero");
        db.UserName = QStringLiteral("sa");
        db.Password = QStringLiteral("pw");
        QVERIFY_THROWS_EXCEPTION(ECatalogError, db.Connect(false));
        QVERIFY(!db.isConnected());
    }

    void accessFailureShownOnceThenClosed() {
        RecordingPresenter presenter;
        InstallMessagePresenter(&presenter);
        TpDB db;
        db.Engine = QStringLiteral("msaccess");
        db.Database = QStringLiteral("/nonexistent/folder/cat.mdb");
        // For Access the failure goes to the presenter instead of being thrown: one one-button
        // message with some text and an empty caption.
        db.Connect(false); // returns normally
        InstallMessagePresenter(nullptr);
        QVERIFY(!db.isConnected());
        QCOMPARE(presenter.calls.size(), 1);
        QVERIFY(!presenter.calls.first().text.isEmpty());
        QCOMPARE(presenter.calls.first().caption, QString());
        QVERIFY(presenter.calls.first().oneButton);
        // The connection exists from then on; a second Connect does nothing.
        db.Connect(false);
        QCOMPARE(presenter.calls.size(), 1);
    }

    void emptyEngineAsksThenAborts() {
        RecordingPresenter presenter;
        InstallMessagePresenter(&presenter);
        TpDB db;
        // With Engine left empty, Connect(true) asks a two-button question, and the presenter's
        // false answer turns into an EAbort thrown from Connect.
        QVERIFY_THROWS_EXCEPTION(EAbort, db.Connect(true));
        InstallMessagePresenter(nullptr);
        QCOMPARE(presenter.calls.size(), 1);
        QCOMPARE(presenter.calls.first().text, QStringLiteral("Не указан engine"));
        QCOMPARE(presenter.calls.first().caption, QStringLiteral("Подтверждение"));
        QVERIFY(!presenter.calls.first().oneButton);
    }

    void unknownEngineDoesNothing_data() {
        QTest::addColumn<QString>("engine");
        // Engine names are matched with their letter case, so "Firebird" is treated like any
        // unknown name; the Firebird tests use "firebird".
        QTest::newRow("letter case") << "Firebird";
        QTest::newRow("other name") << "oracle";
    }
    void unknownEngineDoesNothing() {
        QFETCH(QString, engine);
        RecordingPresenter presenter;
        InstallMessagePresenter(&presenter);
        TpDB db;
        db.Engine = engine;
        db.Database = QStringLiteral("/nonexistent.fdb");
        // An unknown engine causes neither a prompt nor an exception. Afterwards OpenQuery gives a
        // null result, and OpenDataSource gives a source that has no data set.
        db.Connect(true);
        InstallMessagePresenter(nullptr);
        QVERIFY(presenter.calls.isEmpty());
        QVERIFY(!db.isConnected());
        QVERIFY(!db.OpenQuery(QStringLiteral("select 1 from rdb$database")));
        auto source = db.OpenDataSource(QStringLiteral("select 1 from rdb$database"));
        QVERIFY(source);
        QVERIFY(!source->hasDataSet());
    }
};

QTEST_GUILESS_MAIN(TestConnectionStrings)
#include "tst_connection_strings.moc"
