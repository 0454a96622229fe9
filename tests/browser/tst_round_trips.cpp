// How many statements the catalogue asks of its connection: a seat on a slow link pays several round trips
// for each. The table list and the table descriptions are read once per connection, whichever checks ask,
// and give what the driver gives; the start, a refresh, a pattern's details and the value lists stay within
// their counts on a fixture catalogue with technical data (a count, not a time).
#include "MainWindowFixture.h"
#include "WindowTestMain.h"
#include "query/CatalogLayout.h"
#include "query/CatalogProfileReader.h"
#include "query/TechnicalQuery.h"
#include "tyres/SizeLists.h"

#include <QSqlRecord>
#include <QtTest>

using namespace TestSupport;

namespace {

enum class Operation { Start, Refresh, PatternClick, ValueLists };

QStringList Sorted(QStringList list) {
    list.sort(Qt::CaseInsensitive);
    return list;
}

} // namespace

class TestRoundTrips final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_catalog;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        BuildOptions options;
        options.drawArtwork = true; // the pictures the patterns name, so a click reads one
        m_catalog = BuildFixture(m_dir.path(), TechnicalCatalogSource(), options);
    }

    // Every check of the start on one connection: one read of the system tables, and the answers the
    // driver's own table list and descriptions give.
    void checksShareOneTableListRead() {
        auto db = OpenCatalog(m_catalog);
        QVERIFY(db);
        db->ResetCounts();
        const bool stored = HasStoredSizeLists(*db);
        QCOMPARE(HasStoredSizeLists(*db), stored);
        (void)ReadCatalogProfile(*db);
        const TechnicalDataPresence technical = ReadTechnicalDataPresence(*db);
        QVERIFY(technical.dimensions && technical.loads);
        (void)ReadPatternListForm(*db);
        const QStringList tables = db->Tables();
        QCOMPARE(db->Counts().tableListReads, 1);
        QCOMPARE(db->Counts().tableDescriptionReads, 0);

        QSqlDatabase driver = db->database();
        QCOMPARE(Sorted(tables), Sorted(driver.tables()));
        for (const QString& table :
             tables + QStringList{QStringLiteral("P_SIZE"), QStringLiteral("no_such")}) {
            QStringList described;
            const QSqlRecord record = driver.record(table);
            for (int i = 0; i < record.count(); ++i)
                described << record.fieldName(i);
            QCOMPARE(db->TableColumns(table), described);
        }
        QCOMPARE(db->Counts().tableListReads, 1);
    }

    // A new connection (another edition, a new seat) knows nothing of the previous one's tables.
    void newConnectionReadsTheTableListAgain() {
        for (int connection = 0; connection < 2; ++connection) {
            auto db = OpenCatalog(m_catalog);
            QVERIFY(db);
            QVERIFY(db->HasTable(QStringLiteral("p_size")));
            QVERIFY(!db->HasTable(QStringLiteral("no_such")));
            QCOMPARE(db->Counts().tableListReads, 1);
        }
    }

    void operationsStayWithinTheirStatements_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("most");
        // The start: the table list and columns, the profile's three tables, the technical data's presence,
        // the first list and both value lists.
        QTest::newRow("start") << Operation::Start << 8;
        QTest::newRow("refresh") << Operation::Refresh << 1;
        // The sizes; then the descriptions, the picture and the first size's technical data together.
        QTest::newRow("pattern click") << Operation::PatternClick << 2;
        QTest::newRow("value lists") << Operation::ValueLists << 2;
    }
    void operationsStayWithinTheirStatements() {
        QFETCH(Operation, operation);
        QFETCH(int, most);
        MainWindowFixture window(m_catalog);
        QVERIFY2(window.errors.isEmpty(), qPrintable(window.errors.join(QLatin1Char('\n'))));
        if (operation != Operation::Start)
            pDB->ResetCounts();
        switch (operation) {
        case Operation::Start:
            break;
        case Operation::Refresh:
            fMain->Browser()->RefreshPatternList();
            break;
        case Operation::PatternClick:
            QVERIFY(window.ChoosePattern(QStringLiteral("Optitrac DT812")));
            QVERIFY(fMain->Controls().cxGrid1TableView1->rowCount() > 0);
            break;
        case Operation::ValueLists:
            fMain->Browser()->FillSizeLists();
            break;
        }
        QVERIFY2(window.errors.isEmpty(), qPrintable(window.errors.join(QLatin1Char('\n'))));
        const TpDB::StatementCounts counts = pDB->Counts();
        QVERIFY2(counts.Total() <= most, qPrintable(QStringLiteral("%1 statements").arg(counts.Total())));
        // The system tables only where the start reads them, once.
        QCOMPARE(counts.tableListReads, operation == Operation::Start ? 1 : 0);
        QCOMPARE(counts.tableDescriptionReads, 0);
    }
};

KALVERO_WINDOW_TEST_MAIN(TestRoundTrips)
#include "tst_round_trips.moc"
