// How many statements the catalogue asks of its connection: a seat on a slow link pays several round trips
// for each. The table list and the table descriptions are read once per connection, whichever checks ask,
// and give what the driver gives; the start, a refresh, a pattern's details and the value lists stay within
// their counts on a fixture catalogue with technical data (a count, not a time).
#include "MainWindowFixture.h"
#include "WindowTestMain.h"
#include "data/CatalogDescription.h"
#include "query/CatalogLayout.h"
#include "query/CatalogProfileReader.h"
#include "query/OpeningLists.h"
#include "query/PatternExtrasQuery.h"
#include "query/TechnicalQuery.h"
#include "tyres/SizeLists.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace TestSupport;

namespace {

enum class Operation { Start, Refresh, PatternClick, ValueLists };

QStringList Sorted(QStringList list) {
    list.sort(Qt::CaseInsensitive);
    return list;
}

// What a profile shows, pictures by their pixels.
QStringList ProfileFacts(const CatalogProfile& profile) {
    QStringList facts{profile.dealer.name, profile.dealer.address, profile.dealer.phones,
                      QString::number(profile.builtin)};
    for (const auto* bar : {&profile.makers, &profile.applications})
        for (const FilterSlot& slot : *bar) {
            QStringList categories;
            for (int id : slot.categories)
                categories << QString::number(id);
            facts << QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(slot.used)
                         .arg(slot.id)
                         .arg(slot.caption, slot.placeholder, categories.join(QLatin1Char(',')))
                         .arg(QString::number(
                             qHashBits(slot.picture.constBits(), slot.picture.sizeInBytes())));
        }
    for (auto brand = profile.brands.cbegin(); brand != profile.brands.cend(); ++brand)
        facts << QStringLiteral("%1 %2 %3")
                     .arg(brand.key())
                     .arg(brand->name)
                     .arg(qHashBits(brand->logo.constBits(), brand->logo.sizeInBytes()));
    return facts;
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

    // What one statement reads on Firebird is what the separate statements read: both value lists (alone
    // and with the technical data's presence), and for every pattern its sizes (all of them, and narrowed to
    // a rim diameter), its descriptions, its picture (several chunks long for most) and its first size's
    // technical data.
    void joinedStatementsAnswerAsTheSeparateOnes() {
        auto db = OpenCatalog(m_catalog);
        QVERIFY(db);
        const TechnicalDataPresence presence = ReadTechnicalDataPresence(*db);
        QVERIFY(presence.dimensions && presence.loads);
        for (const QLocale& locale : {QLocale(QLocale::Russian), QLocale(QLocale::English)}) {
            const SizeListsEntries both = BothSizeListsEntries(*db, locale);
            QCOMPARE(both.widths, WidthListEntries(*db, locale));
            QCOMPARE(both.diameters, DiameterListEntries(*db, locale));
            const OpeningLists opening = ReadOpeningLists(*db, locale);
            QCOMPARE(opening.lists.widths, both.widths);
            QCOMPARE(opening.lists.diameters, both.diameters);
            QVERIFY(opening.technical.dimensions == presence.dimensions &&
                    opening.technical.loads == presence.loads &&
                    opening.technical.loadEnvelope == presence.loadEnvelope);
        }
        // The same lists brought along with the profile's statement, and the same profile.
        const CatalogProfile alone = ReadCatalogProfile(*db);
        ProfileRider rider{OpeningListsSql(*db), kOpeningListsColumns};
        QVERIFY(!rider.sql.isEmpty());
        db->ResetCounts();
        const CatalogProfile together = ReadCatalogProfile(*db, {&rider});
        QVERIFY(rider.read);
        QCOMPARE(db->Counts().Total(), 1);
        QCOMPARE(ProfileFacts(together), ProfileFacts(alone));
        for (const QLocale& locale : {QLocale(QLocale::Russian), QLocale(QLocale::English)}) {
            const OpeningLists read = ReadOpeningLists(*db, locale);
            const OpeningLists brought = OpeningListsOfRows(*db, rider.rows.rows, locale);
            QCOMPARE(brought.lists.widths, read.lists.widths);
            QCOMPARE(brought.lists.diameters, read.lists.diameters);
            QVERIFY(brought.technical.dimensions == read.technical.dimensions &&
                    brought.technical.loads == read.technical.loads &&
                    brought.technical.loadEnvelope == read.technical.loadEnvelope);
        }
        auto patterns = db->OpenQuery(QStringLiteral(
            "select p.cnm_protector, p.narchive, max(s.ndisksize) from p_picture p left join p_size s on "
            "s.nid_picture = p.nid_picture group by p.cnm_protector, p.narchive"));
        QVERIFY(patterns && patterns->recordCount() > 5);
        int withPicture = 0, withChunks = 0, withLoads = 0;
        for (; !patterns->eof(); patterns->next()) {
            const QString key = PatternKey(patterns->value(0));
            const QString archive = ArchiveMatchSql(patterns->value(1));
            const QString name = patterns->value(0).toString();
            const QString diameter =
                patterns->value(2).isNull()
                    ? QString()
                    : QStringLiteral(" and p_size.nDiskSize = ") + patterns->value(2).toString();
            for (const SqlStatement& sizesSql : {PatternSizesSql(key, QString(), QString(), archive),
                                                 PatternSizesSql(key, QString(), diameter, archive)}) {
                const std::optional<PatternExtras> extras =
                    ReadPatternExtras(*db, key, archive, sizesSql, QStringLiteral("placeholder.jpg"), true);
                QVERIFY2(extras && extras->picture, qPrintable(name));
                const FetchedRows sizes = db->FetchRows(FirebirdSizesSql(sizesSql));
                QCOMPARE(extras->sizes.fields.count(), sizes.fields.count());
                for (int c = 0; c < sizes.fields.count(); ++c) {
                    QCOMPARE(extras->sizes.fields.fieldName(c), sizes.fields.fieldName(c));
                    QCOMPARE(extras->sizes.fields.field(c).metaType(), sizes.fields.field(c).metaType());
                }
                QCOMPARE(extras->sizes.rows, sizes.rows);
                if (!sizes.rows.isEmpty())
                    QVERIFY(extras->technicalRead);
                const int sizeId = sizes.rows.isEmpty() ? 0 : sizes.rows.front().front().toInt();

                QVector<DescriptionRow> descriptions;
                auto ds = db->OpenQuery(DescriptionsSql(key, archive));
                for (; ds && !ds->eof(); ds->next())
                    descriptions.append({ds->fieldByName(QStringLiteral("nid_category")).toInt(),
                                         ds->fieldByName(QStringLiteral("cDescr")).toString()});
                QCOMPARE(extras->descriptions.size(), descriptions.size());
                for (int i = 0; i < descriptions.size(); ++i) {
                    QCOMPARE(extras->descriptions[i].category, descriptions[i].category);
                    QCOMPARE(extras->descriptions[i].text, descriptions[i].text);
                }

                // The picture as the three statements find it: name, presence, bytes.
                QString stored;
                db->QueryString(PictureFileNameSql(key), stored);
                stored = stored.trimmed();
                const bool named = !stored.isEmpty() && stored != QLatin1String("n/a") &&
                                   db->QueryInt(PictureCountSql(stored)) > 0;
                QCOMPARE(extras->picture->kind == PatternPicture::Kind::Placeholder, !named);
                if (named) {
                    QCOMPARE(extras->picture->name, stored);
                    auto bytes = db->OpenQuery(PictureBytesSql(stored));
                    QVERIFY(bytes && !bytes->eof());
                    if (extras->picture->kind == PatternPicture::Kind::Stored) {
                        QCOMPARE(extras->picture->bytes,
                                 bytes->fieldByName(QStringLiteral("image")).toByteArray());
                        withPicture += !extras->picture->bytes.isEmpty();
                        withChunks += extras->picture->bytes.size() > 8000;
                    }
                }

                if (sizeId != 0) {
                    const TechnicalData alone = ReadTechnicalData(*db, sizeId);
                    const TechnicalData& joined = extras->technical;
                    QVERIFY(joined.overallDiameter == alone.overallDiameter &&
                            joined.sectionWidth == alone.sectionWidth &&
                            joined.staticLoadedRadius == alone.staticLoadedRadius &&
                            joined.rollingCircumference == alone.rollingCircumference);
                    QCOMPARE(joined.rims, alone.rims);
                    QVERIFY(joined.loads == alone.loads);
                    withLoads += !alone.loads.isEmpty();
                }
            }
        }
        // The fixture holds what the comparison needs.
        QVERIFY(withPicture > 0);
        QVERIFY(withChunks > 0);
        QVERIFY(withLoads > 0);
    }

    // The start's profile and lists with the catalogue's description brought along: the same as read apart,
    // the description the same as the system tables give it (and kept: no read of them follows); a
    // catalogue without a table the statement names (made elsewhere, or without technical data) is read
    // again as it is, with the same result.
    void openingBringsTheDescriptionAlong_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("as built") << QStringList();
        QTest::newRow("no technical data")
            << QStringList{TechnicalLoadTable(), TechnicalSizeTable(), LoadEnvelopeTable()};
        QTest::newRow("no brands") << QStringList{QString::fromLatin1(kBrandTable)};
    }
    void openingBringsTheDescriptionAlong() {
        QFETCH(QStringList, dropped);
        QString catalog = m_catalog;
        QTemporaryDir copy;
        if (!dropped.isEmpty()) {
            BuildOptions options;
            options.drawArtwork = true;
            options.readOnly = false;
            catalog = BuildFixture(copy.path(), TechnicalCatalogSource(), options);
            auto db = OpenCatalog(catalog);
            QVERIFY(db);
            for (const QString& table : dropped) {
                QSqlQuery drop(db->database());
                KVERIFY_SQL(drop, drop.exec(QStringLiteral("DROP TABLE ") + table));
            }
        }
        CatalogDescription described;
        CatalogProfile alone;
        OpeningLists apart;
        {
            auto db = OpenCatalog(catalog);
            QVERIFY(db);
            described = CatalogDescriptionOfRows(db->FetchRows(CatalogDescriptionSql()).rows);
            alone = ReadCatalogProfile(*db);
            apart = ReadOpeningLists(*db);
        }
        QVERIFY(described.tables.size() > 10);
        auto db = OpenCatalog(catalog);
        QVERIFY(db);
        const CatalogOpened opened = ReadCatalogOpened(*db);
        if (dropped.isEmpty())
            QCOMPARE(db->Counts().Total(), 1);
        QCOMPARE(ProfileFacts(opened.profile), ProfileFacts(alone));
        QCOMPARE(opened.lists.lists.widths, apart.lists.widths);
        QCOMPARE(opened.lists.lists.diameters, apart.lists.diameters);
        QVERIFY(opened.lists.technical.dimensions == apart.technical.dimensions &&
                opened.lists.technical.loads == apart.technical.loads &&
                opened.lists.technical.loadEnvelope == apart.technical.loadEnvelope);
        QCOMPARE(opened.lists.technical.dimensions, !dropped.contains(TechnicalSizeTable()));
        // Nothing is presumed any longer.
        QVERIFY(!db->HasTable(QStringLiteral("no_such")));
        QCOMPARE(db->Tables(), described.tables);
        for (const QString& table : described.tables)
            QCOMPARE(db->TableColumns(table), described.columns.value(table.toUpper()));
        if (dropped.isEmpty())
            QCOMPARE(db->Counts().tableListReads, 0);
    }

    // The description packed a run of lines a row is the description the plain statement gives; a row lost
    // on the way leaves it unread rather than short.
    void packedDescriptionIsThePlainOne() {
        auto db = OpenCatalog(m_catalog);
        QVERIFY(db);
        const CatalogDescription plain =
            CatalogDescriptionOfRows(db->FetchRows(CatalogDescriptionSql()).rows);
        QVERIFY(plain.readOnly);
        QVector<QVector<QVariant>> packed = db->FetchRows(PackedCatalogDescriptionSql()).rows;
        QVERIFY(packed.size() > 1);
        std::reverse(packed.begin(), packed.end());
        const std::optional<CatalogDescription> unpacked = CatalogDescriptionOfPackedRows(packed);
        QVERIFY(unpacked);
        QCOMPARE(unpacked->tables, plain.tables);
        QCOMPARE(unpacked->columns, plain.columns);
        QVERIFY(*unpacked == plain);
        packed.removeAt(1);
        QVERIFY(!CatalogDescriptionOfPackedRows(packed));
    }

    void operationsStayWithinTheirStatements_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("most");
        // The start: the profile (its three tables, the technical data's presence, both value lists and the
        // table list with every table's columns in one statement) and the first list.
        QTest::newRow("start") << Operation::Start << 2;
        QTest::newRow("refresh") << Operation::Refresh << 1;
        // The sizes, the descriptions, the picture and the first size's technical data together.
        QTest::newRow("pattern click") << Operation::PatternClick << 1;
        QTest::newRow("value lists") << Operation::ValueLists << 1;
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
        // The system tables only with the start's profile, never on their own.
        QCOMPARE(counts.tableListReads, 0);
        QCOMPARE(counts.tableDescriptionReads, 0);
    }
};

KALVERO_WINDOW_TEST_MAIN(TestRoundTrips)
#include "tst_round_trips.moc"
