// The statements the program runs against the reference statements they stand for: the same rows in the same
// order on the demo catalogue, on a small catalogue of awkward rows, on a made-up one and on catalogues made
// by another tool with the columns in other tables, over many filter combinations. Also the value lists the
// builder stores against the lists their statements give.
#include "ReferenceStatements.h"
#include "TestSupport.h"
#include "data/uPDB.h"
#include "query/CatalogLayout.h"
#include "query/OpeningLists.h"
#include "query/PatternQuery.h"
#include "query/StoredPatternList.h"
#include "query/TechnicalQuery.h"
#include "tyres/PatternDetails.h"
#include "tyres/SizeLists.h"

#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

Q_DECLARE_METATYPE(PatternListForm)

// Row lists must be equal; a difference names the case and shows both lists.
#define COMPARE_ROWS(actual, expected, what)                                                                 \
    do {                                                                                                     \
        const QStringList actual_ = (actual);                                                                \
        const QStringList expected_ = (expected);                                                            \
        if (actual_ != expected_)                                                                            \
            QFAIL(qPrintable(                                                                                \
                QStringLiteral("%1\nreference:\n%2\nrun:\n%3")                                               \
                    .arg(what, expected_.join(QLatin1Char('\n')), actual_.join(QLatin1Char('\n')))));        \
    } while (0)

// The reference sizes statement orders by rim diameter only: the same rows, and the same order up to rows
// that tie on the diameter (column 6), whose order the engine's plan decides.
#define COMPARE_UP_TO_DIAMETER_TIES(actual, reference, what)                                                 \
    do {                                                                                                     \
        const QStringList actual_ = (actual);                                                                \
        const QStringList reference_ = (reference);                                                          \
        if (RunsOfEqualDiameter(actual_) != RunsOfEqualDiameter(reference_))                                 \
            QFAIL(qPrintable(                                                                                \
                QStringLiteral("%1\nreference:\n%2\nrun:\n%3")                                               \
                    .arg(what, reference_.join(QLatin1Char('\n')), actual_.join(QLatin1Char('\n')))));       \
    } while (0)

namespace {

// Consecutive rows with the same rim diameter, each run's rows sorted.
QVector<QStringList> RunsOfEqualDiameter(const QStringList& rows) {
    QVector<QStringList> runs;
    QString diameter;
    for (const QString& row : rows) {
        const QString d = row.section(QLatin1Char('|'), 6, 6);
        if (runs.isEmpty() || d != diameter)
            runs.append(QStringList());
        diameter = d;
        runs.last() << row;
    }
    for (QStringList& run : runs)
        run.sort();
    return runs;
}

const QLocale kComma(QLocale::Russian, QLocale::Russia);

// Every column of every row, in result order.
QStringList ResultRows(TpDB& db, const SqlStatement& sql) {
    auto ds = db.OpenQuery(sql);
    QStringList rows;
    for (; ds && !ds->eof(); ds->next()) {
        QStringList cells;
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const QVariant v = ds->value(i);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The rows of a stored list as a model of pages of `pageRows` reads them (the list statement's columns only),
// either top to bottom (each page continues from the one before it) or bottom to top (each page counted
// from the start); every row's `ntotal` is the model's count. A load listing up to fewLoadRows rows is read
// from its load rows.
QStringList StoredListRows(TpDB& db, const PatternFilter& filter, int pageRows, bool bottomUp,
                           int fewLoadRows = kFewStoredLoadRows,
                           std::optional<StoredListReach> reach = std::nullopt) {
    auto pager = std::make_unique<TStoredPatternPager>(&db, filter, reach ? *reach : StoredListReachOf(db),
                                                       fewLoadRows);
    FetchedRows first = pager->Rows(0, pageRows, nullptr, -1);
    const int totalColumn = first.fields.indexOf(QStringLiteral("ntotal"));
    const int total = first.rows.isEmpty() ? 0 : first.rows.front().value(totalColumn).toInt();
    TFetchedRowsModel model(std::move(first), total, std::move(pager), pageRows);
    QStringList rows(total);
    for (int i = 0; i < total; ++i) {
        const int row = bottomUp ? total - 1 - i : i;
        const QSqlRecord record = model.record(row);
        if (record.value(totalColumn).toInt() != total)
            return {QStringLiteral("row %1 counts %2, not %3")
                        .arg(row)
                        .arg(record.value(totalColumn).toInt())
                        .arg(total)};
        QStringList cells;
        for (int c = 0; c < totalColumn - 1; ++c)
            cells << (record.isNull(c) ? QStringLiteral("<null>") : record.value(c).toString());
        rows[row] = cells.join(QLatin1Char('|'));
    }
    if (model.heldPages() > TFetchedRowsModel::kHeldPages)
        return {QStringLiteral("%1 pages held").arg(model.heldPages())};
    return rows;
}

// Runs an isql-fb script as a dealer would; fails the running test when it does not end well.
void RunIsqlScript(const QString& isql, const QString& script) {
    QProcess run; // ended by its destructor should the test fail while it runs
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), script});
    QVERIFY2(run.waitForFinished(120000), "isql-fb did not end");
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, run.readAll().constData());
}

// The awkward rows: apostrophes, one name under two makers and twice under one maker (brands differ),
// discontinued patterns, NULL and empty widths, inch texts, numerically equal width texts, sizes on equal
// diameters, sections of several applications.
QMap<QString, QByteArray> AcceptanceSource() {
    QMap<QString, QByteArray> files = SmallCatalogSource();
    files[QStringLiteral("patterns.txt")] += Rows({
        "11|3|O'Neil||0||",
        "12|2|Twin||5||",   // Twin a third time, under Trelleborg
        "13|2|Twin||7||",   // and again under Trelleborg with another brand
        "14|4|XM108|1|3||", // discontinued twice under one maker
        "15|5|D'Or's||0||",
    });
    files[QStringLiteral("sizes.txt")] += Rows({
        "11|11|9.5R20|9.5-20|9.5|20|120A8|8PR|TL|X|A11|2",
        "12|11|9.5R20 B|9.5-20|09.5|20|||||A12|2",
        "13|11|14\"1/2-20|14-20|14\"1/2|20|||||A13|2",
        "14|12|420/85R28|16.9R28|420|28|||||A14|1,3",
        "15|12|420/85R28 B|16.9R28|420.0|28|||||A15|1",
        "16|13|NoWidth|NoWidth||28|||||A16|1",
        "17|13|EmptyWidth|EmptyWidth||24.5|||||A17|4",
        "18|14|Old|Old|16.9||||||A18|1",
        "19|15|600/65R28|600/65-28|600|28|||||A19|5",
        "20|15|600/65R28 B|600/65-28|600|28|||||A20|5",
        "21|15|600/65R28 C|600/65-28|600|28|||||A21|5",
        "22|8|16.9R28 T|16.9-28|16.9|28|||||A22|1",
    });
    files[QStringLiteral("links.txt")] += Rows({
        "11|2|Для самосвалов",
        "12|1|Twin под Trelleborg",
        "12|5|Twin промышленный",
        "13|3|Twin лесной",
        "14|1|Старая",
        "15|4|Карьерная",
        "15|5|Промышленная",
        "3|5|Старая промышленная",
    });
    return files;
}

// A made-up catalogue with patterns in several sections each.
CatalogSource GeneratedSource() {
    CatalogSource src = SyntheticCatalog(300, 6);
    for (int p = 1; p <= 300; p += 3)
        src.links.append({p, 1 + (p * 7) % int(src.sections.size()), QStringLiteral("Ещё раздел")});
    return src;
}

struct FilterCase {
    QString name;
    FilterBar state;
};

// A table of filter combinations: button sets, the archive box, every width and every diameter alone, and
// pairs of both.
QVector<FilterCase> FilterCases(const QStringList& widths, const QStringList& diameters) {
    QVector<FilterCase> cases;
    const std::array<bool, 5> none{false, false, false, false, false};
    for (bool archive : {false, true}) {
        const QString a = archive ? QStringLiteral(" +archive") : QString();
        FilterBar s;
        s.includeDiscontinued = archive;
        cases.append({QStringLiteral("typical") + a, s});
        for (int i = 0; i < 5; ++i) {
            FilterBar m = s;
            m.makerDown[i] = false;
            cases.append({QStringLiteral("maker %1 up").arg(i) + a, m});
            FilterBar one = s;
            one.applicationDown = none;
            one.applicationDown[i] = true;
            cases.append({QStringLiteral("only application %1").arg(i) + a, one});
        }
        FilterBar nothing = s;
        nothing.makerDown = none;
        cases.append({QStringLiteral("no maker") + a, nothing});
        for (int w = 1; w < widths.size(); ++w) {
            FilterBar ws = s;
            ws.widthIndex = w;
            ws.widthEntry = widths[w];
            cases.append({QStringLiteral("width ") + widths[w] + a, ws});
            // Each width with a few diameters, and with one application only.
            for (int d = 1; d < diameters.size(); d += 1 + diameters.size() / 4) {
                FilterBar both = ws;
                both.diameterIndex = d;
                both.diameterEntry = diameters[d];
                cases.append({QStringLiteral("width %1 diameter %2").arg(widths[w], diameters[d]) + a, both});
            }
            FilterBar narrow = ws;
            narrow.applicationDown = none;
            narrow.applicationDown[w % 5] = true;
            cases.append({QStringLiteral("width %1 application %2").arg(widths[w]).arg(w % 5) + a, narrow});
        }
        for (int d = 1; d < diameters.size(); ++d) {
            FilterBar ds = s;
            ds.diameterIndex = d;
            ds.diameterEntry = diameters[d];
            cases.append({QStringLiteral("diameter ") + diameters[d] + a, ds});
        }
    }
    return cases;
}

} // namespace

class TestStatementForms final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QMap<QString, QString> m_catalogs; // fixture name -> catalogue folder

    static void Fixtures() {
        QTest::addColumn<QString>("fixture");
        for (const char* name : {"demo", "acceptance", "generated"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(kComma);
        QVERIFY(m_dir.isValid());
        const QString demo = QStringLiteral(KALVERO_SOURCE_DIR "/demo");
        m_catalogs[QStringLiteral("demo")] = m_dir.filePath(QStringLiteral("demo/"));
        BuildCatalog(ReadCatalogSource(demo), demo, m_catalogs[QStringLiteral("demo")]);
        // Writable, so that one width can be made an empty text, which the source files cannot say (an
        // empty field is NULL there); the lists' statements leave out both.
        m_catalogs[QStringLiteral("acceptance")] =
            BuildFixture(m_dir.filePath(QStringLiteral("acceptance")), AcceptanceSource(), {false, false});
        {
            auto db = TestSupport::OpenCatalog(m_catalogs[QStringLiteral("acceptance")]);
            QSqlQuery empty(db->database());
            KVERIFY_SQL(empty, empty.exec(QStringLiteral(
                                   "UPDATE p_size SET cNM_ProtWidth = '' WHERE nid_size = 17")));
            QCOMPARE(empty.numRowsAffected(), 1);
        }
        m_catalogs[QStringLiteral("generated")] = m_dir.filePath(QStringLiteral("generated/"));
        BuildCatalog(GeneratedSource(), QString(), m_catalogs[QStringLiteral("generated")]);
    }

    void patternListAndSizes_data() { Fixtures(); }
    void patternListAndSizes() {
        QFETCH(QString, fixture);
        auto db = TestSupport::OpenCatalog(m_catalogs[fixture]);
        const QStringList widths = LoadWidthEntries(*db, kComma);
        const QStringList diameters = LoadDiameterEntries(*db, kComma);
        QVERIFY(widths.size() > 3 && diameters.size() > 3);
        // The builder's stored rows are read only in a read-only catalogue, but compared in every one.
        QCOMPARE(ReadsStoredPatternList(*db), fixture != QLatin1String("acceptance"));
        const StoredListReach reach = StoredListReachOf(*db);
        QVERIFY(reach.sizeSearch && reach.loads && reach.sizeRowsFiltered);
        // The form for stored sizes without their rows' maker and archive mark (an earlier builder's).
        StoredListReach earlier = reach;
        earlier.sizeRowsFiltered = false;
        int listed = 0, sizesCompared = 0, storedCompared = 0;
        QVector<FilterCase> cases = FilterCases(widths, diameters);
        // Size searches for designations the catalogue holds (every few of them), alone, with the
        // discontinued, with one application and with a width chosen too; and one it does not hold.
        auto names =
            db->OpenQuery(QStringLiteral("select distinct cnm_size from p_size where cnm_size is not null"));
        QVERIFY(names);
        const int step = 1 + names->recordCount() / 12;
        QStringList searched{QStringLiteral("999/99R99")};
        for (int i = 0; !names->eof(); names->next(), ++i)
            if (i % step == 0)
                searched << names->asString(QStringLiteral("cnm_size"));
        for (int i = 0; i < searched.size(); ++i) {
            FilterBar search;
            search.sizeSearch = searched[i];
            cases.append({QStringLiteral("search ") + searched[i], search});
            search.includeDiscontinued = true;
            cases.append({QStringLiteral("search +archive ") + searched[i], search});
            FilterBar narrow = search;
            narrow.applicationDown = {false, false, false, false, false};
            narrow.applicationDown[i % 5] = true;
            cases.append({QStringLiteral("search %1 application %2").arg(searched[i]).arg(i % 5), narrow});
            FilterBar width = search;
            width.widthIndex = 1 + i % (int(widths.size()) - 1);
            width.widthEntry = widths[width.widthIndex];
            cases.append({QStringLiteral("search %1 width %2").arg(searched[i], width.widthEntry), width});
        }
        int searchesListed = 0;
        for (const FilterCase& c : std::as_const(cases)) {
            const PatternFilter filter = FilterOf(c.state, kComma);
            const QString referenceSql = ReferencePatternListSql(c.state, kComma);
            const QStringList reference = ResultRows(*db, referenceSql);
            COMPARE_ROWS(ResultRows(*db, PatternListSql(filter)), reference, c.name);
            if (StoredListAnswers(filter, reach)) {
                // Short pages, so most lists take several and the held pages run out (a width's or a
                // diameter's pages each sort the rows: longer ones).
                const int pageRows = StoredListContinues(filter) ? 5 : 17;
                COMPARE_ROWS(StoredListRows(*db, filter, pageRows, false), reference,
                             c.name + QLatin1String(" stored"));
                COMPARE_ROWS(StoredListRows(*db, filter, 2 * pageRows + 1, true), reference,
                             c.name + QLatin1String(" stored, read from the end"));
                if (!StoredListContinues(filter))
                    COMPARE_ROWS(StoredListRows(*db, filter, pageRows, false, kFewStoredLoadRows, earlier),
                                 reference,
                                 c.name + QLatin1String(" stored, sizes without their rows' marks"));
                TStoredPatternPager pager(db.get(), filter, reach);
                for (int row = 0; row < reference.size(); row += 1 + reference.size() / 6) {
                    const QStringList cells = reference[row].split(QLatin1Char('|'));
                    int first = 0;
                    while (reference[first].section(QLatin1Char('|'), 2, 2) != cells[2] ||
                           reference[first].section(QLatin1Char('|'), 7, 7) != cells[7])
                        ++first;
                    QCOMPARE(pager.RowOfPattern(cells[7].toInt(), cells[2]), first);
                }
                QCOMPARE(pager.RowOfPattern(2, QStringLiteral("no such pattern's name")), -1);
                ++storedCompared;
            }
            if (reference.isEmpty())
                continue;
            ++listed;
            searchesListed += filter.search.active();
            // The sizes of every listed pattern under the same clauses (the typical lists: every pattern).
            const bool all = c.name.startsWith(QLatin1String("typical"));
            auto ds = db->OpenQuery(referenceSql);
            for (int row = 0; ds && !ds->eof(); ds->next(), ++row) {
                if (!all && row % 5 != 0)
                    continue;
                const QString key = PatternKey(ds->fieldByName(QStringLiteral("cnm_protector")));
                const QString archive = ArchiveMatchSql(ds->fieldByName(QStringLiteral("narchive")));
                const QStringList sizes = ResultRows(
                    *db, ReferenceSizesSql(key, WidthFilterSql(filter), DiameterFilterSql(filter), archive));
                QVERIFY2(!sizes.isEmpty(), qPrintable(c.name + QLatin1Char(' ') + key));
                COMPARE_UP_TO_DIAMETER_TIES(ResultRows(*db, ShownPatternSizesSql(key, filter, archive)),
                                            sizes, c.name + QLatin1Char(' ') + key);
                ++sizesCompared;
            }
        }
        QVERIFY(listed > 20);
        QVERIFY(sizesCompared > 20);
        QVERIFY(storedCompared > 20);
        QVERIFY(searchesListed > 10);
    }

    // A name that matches nothing, and one with apostrophes, whatever the filters.
    void sizesOfAwkwardNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("width");
        QTest::newRow("unknown") << "Nothing" << QString();
        QTest::newRow("apostrophes") << "D'Or's" << QString();
        QTest::newRow("apostrophes, equal diameters, width") << "D'Or's"
                                                             << " and p_size.nprotwidth = 600.000";
        QTest::newRow("one name under three makers") << "Twin" << QString();
    }
    void sizesOfAwkwardNames() {
        QFETCH(QString, name);
        QFETCH(QString, width);
        auto db = TestSupport::OpenCatalog(m_catalogs[QStringLiteral("acceptance")]);
        for (const QVariant& narchive : {QVariant(), QVariant(1)}) {
            const QString key = PatternKey(name);
            const QString archive = ArchiveMatchSql(narchive);
            COMPARE_UP_TO_DIAMETER_TIES(ResultRows(*db, PatternSizesSql(key, width, QString(), archive)),
                                        ResultRows(*db, ReferenceSizesSql(key, width, QString(), archive)),
                                        name);
        }
        if (name == QLatin1String("D'Or's")) { // three sizes on one diameter, in size id order
            const QStringList rows =
                ResultRows(*db, PatternSizesSql(PatternKey(name), width, QString(), ArchiveMatchSql({})));
            QStringList ids;
            for (const QString& row : rows)
                ids << row.section(QLatin1Char('|'), 0, 0);
            QCOMPARE(ids, QStringList({"19", "20", "21"}));
        }
    }

    // A load without a size, read from the stored rows page by page, lists what the list statement lists:
    // at loads and speeds the catalogue's load rows name (exactly, and one kilogram more), with the filter
    // bar as a customer sets it.
    void storedLoads_data() { Fixtures(); }
    void storedLoads() {
        QFETCH(QString, fixture);
        auto db = TestSupport::OpenCatalog(m_catalogs[fixture]);
        const StoredListReach reach = StoredListReachOf(*db);
        const FetchedRows points =
            db->FetchRows(QStringLiteral("select distinct nspeed, nload from k_techload"));
        if (points.rows.isEmpty())
            QSKIP("the fixture has no load rows");
        int listed = 0;
        const int step = 1 + int(points.rows.size()) / 6;
        for (int p = 0; p < points.rows.size(); p += step) {
            for (int extra : {0, 1}) {
                QVector<FilterCase> cases;
                FilterBar s;
                cases.append({QStringLiteral("typical"), s});
                s.includeDiscontinued = true;
                cases.append({QStringLiteral("with discontinued"), s});
                FilterBar one = s;
                one.applicationDown = {false, false, false, false, false};
                one.applicationDown[p % 5] = true;
                cases.append({QStringLiteral("application %1").arg(p % 5), one});
                FilterBar maker = s;
                maker.makerDown[p % 5] = false;
                cases.append({QStringLiteral("maker %1 up").arg(p % 5), maker});
                for (const FilterCase& c : std::as_const(cases)) {
                    PatternFilter filter = FilterOf(c.state, kComma);
                    filter.loadSpeedKmh = points.rows[p][0].toInt();
                    filter.minLoadKg = points.rows[p][1].toInt() + extra;
                    const QString name = QStringLiteral("%1 kg at %2 km/h, %3")
                                             .arg(filter.minLoadKg)
                                             .arg(filter.loadSpeedKmh)
                                             .arg(c.name);
                    QVERIFY2(StoredListAnswers(filter, reach), qPrintable(name));
                    const QStringList rows = ResultRows(*db, PatternListSql(filter));
                    // The stored counts count what walking the list counts.
                    const FetchedRows counted = db->FetchRows(StoredPatternCountSql(filter, reach));
                    QCOMPARE(counted.rows.value(0).value(0).toInt(), rows.size());
                    // And the rows of the whole catalogue that reach the load (rows of patterns of
                    // different categories all counted).
                    QCOMPARE(
                        counted.rows.value(0).value(1).toInt(),
                        db->QueryInt(
                            QStringLiteral("select count(*) from k_patternlist l where exists (select 1 "
                                           "from k_patternlistloads z where z.npos = l.npos and z.nspeed >= "
                                           "%1 and z.nload >= %2) or exists (select 1 from "
                                           "k_patternlistloadmixed m where m.npos = l.npos)")
                                .arg(filter.loadSpeedKmh)
                                .arg(filter.minLoadKg)));
                    QCOMPARE(db->QueryInt(StoredPatternCountSql(filter, StoredListReach{true, true, false})),
                             rows.size());
                    // Pages read from the load rows, and walking the list.
                    for (int few : {kFewStoredLoadRows, 0}) {
                        const QString form =
                            few ? QStringLiteral(", from the load rows") : QStringLiteral(", walked");
                        COMPARE_ROWS(StoredListRows(*db, filter, 3, false, few), rows, name + form);
                        COMPARE_ROWS(StoredListRows(*db, filter, 4, true, few), rows,
                                     name + form + QLatin1String(" from the end"));
                    }
                    listed += rows.isEmpty() ? 0 : 1;
                    // With a width the size's own load rows count: the list statement answers.
                    filter.treadWidth = 42000;
                    QVERIFY(!StoredListAnswers(filter, reach));
                }
            }
        }
        QVERIFY(listed > 5);
    }

    // A list row folding two patterns of one maker and name in different categories, each with its own
    // loads: whether the row carries a load depends on the categories asked. Such rows are counted one by one
    // beside the stored counts; counts and pages stay those of the list statement.
    void storedLoadsOfRowsOfMixedCategories() {
        QMap<QString, QByteArray> files = TestSupport::TechnicalCatalogSource();
        files[QStringLiteral("patterns.txt")] += TestSupport::Rows({"11|3|Optitrac DT812||9||"});
        files[QStringLiteral("sizes.txt")] +=
            TestSupport::Rows({"17|11|650/75R32|650/75-32|650|32|||||B17|1"});
        files[QStringLiteral("links.txt")] += TestSupport::Rows({"11|4|Строительная"});
        files[QStringLiteral("techdata.txt")] += TestSupport::Rows({"17|1700|650|||"});
        files[QStringLiteral("loads.txt")] += TestSupport::Rows({"17|30|1.6|6000|"});
        const QString catalog = TestSupport::BuildFixture(m_dir.filePath(QStringLiteral("mixed")), files);
        auto db = TestSupport::OpenCatalog(catalog);
        const StoredListReach reach = StoredListReachOf(*db);
        QVERIFY(reach.loadCounts);
        QCOMPARE(db->QueryInt(QStringLiteral("select count(*) from ") + StoredMixedLoadRowsTable()), 1);
        int listedMixed = 0;
        for (const auto& [kg, kmh] : {std::pair{3000, 10}, {3900, 40}, {4200, 30}, {6000, 30}, {6001, 30}}) {
            QVector<FilterCase> cases{{QStringLiteral("typical"), FilterBar()}};
            for (int button = 0; button < 5; ++button) {
                FilterBar one;
                one.applicationDown = {false, false, false, false, false};
                one.applicationDown[button] = true;
                cases.append({QStringLiteral("application %1").arg(button), one});
            }
            for (const FilterCase& c : std::as_const(cases)) {
                PatternFilter filter = FilterOf(c.state, kComma);
                filter.minLoadKg = kg;
                filter.loadSpeedKmh = kmh;
                const QString name = QStringLiteral("%1 kg at %2 km/h, %3").arg(kg).arg(kmh).arg(c.name);
                const QStringList rows = ResultRows(*db, PatternListSql(filter));
                const FetchedRows counted = db->FetchRows(StoredPatternCountSql(filter, reach));
                QVERIFY2(counted.rows.value(0).value(0).toInt() == rows.size(), qPrintable(name));
                for (int few : {kFewStoredLoadRows, 0})
                    COMPARE_ROWS(StoredListRows(*db, filter, 2, false, few), rows, name);
                listedMixed +=
                    rows.join(QLatin1Char('\n')).contains(QStringLiteral("Optitrac DT812")) ? 1 : 0;
            }
        }
        QVERIFY(listedMixed > 0);
    }

    // Catalogues made by another tool (an isql script, not the builder) with cNM_maker_short and nid_brand in
    // each table the pattern statement joins: the form read from the catalogue lists what the reference
    // lists, in its order, over the filter table and some size searches; the sizes of every pattern too.
    void catalogueMadeElsewhere_data() {
        QTest::addColumn<QString>("makerShortTable");
        QTest::addColumn<QString>("brandTable");
        QTest::addColumn<QString>("brandValue"); // per row of the brand's table
        QTest::addColumn<PatternListForm>("form");
        const struct {
            const char* table;
            const char* value;
            PatternListForm form;
        } brands[] = {
            {"p_picture", "mod(nid_picture, 3) + 2", PatternListForm::Exists},
            {"p_makers", "nid_site + 5", PatternListForm::Exists},
            {"p_site", "nid_site + 5", PatternListForm::Exists},
            // one pattern's sizes of two brands: listed once per brand
            {"p_size", "iif(nid_size = 14, 9, 2)", PatternListForm::SizesJoined},
            // one pattern's sections of two brands
            {"p_pictinparts", "iif(nid_partscat = 5, 4, 3)", PatternListForm::Reference},
            {"p_partscat", "mod(nid_partscat, 2) + 7", PatternListForm::Reference},
        };
        for (const char* makerShort : {"p_makers", "p_site"})
            for (const auto& b : brands)
                QTest::addRow("maker name in %s, brand in %s", makerShort, b.table)
                    << QString::fromLatin1(makerShort) << QString::fromLatin1(b.table)
                    << QString::fromLatin1(b.value) << b.form;
    }
    void catalogueMadeElsewhere() {
        QFETCH(QString, makerShortTable);
        QFETCH(QString, brandTable);
        QFETCH(QString, brandValue);
        QFETCH(PatternListForm, form);
        const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (isql.isEmpty())
            QSKIP("isql-fb is not installed (package firebird3.0-utils)");
        const QString dir =
            m_dir.filePath(QStringLiteral("elsewhere-%1-%2").arg(makerShortTable, brandTable));
        QVERIFY(QDir().mkpath(dir));
        const QString script =
            QStringLiteral(
                "SET NAMES UTF8;\nCREATE DATABASE '%1/KALVERO.FDB' PAGE_SIZE 8192 DEFAULT CHARACTER "
                "SET UTF8;\n")
                .arg(dir) +
            QString::fromUtf8(
                ReadBytes(QStringLiteral(KALVERO_SOURCE_DIR "/tests/browser/fixtures/layout_catalog.sql"))) +
            QStringLiteral(
                "ALTER TABLE %1 ADD cNM_maker_short VARCHAR(40);\nALTER TABLE %2 ADD nid_brand INTEGER;\n"
                "COMMIT;\nUPDATE %1 SET cNM_maker_short = 'Maker ' || nid_site;\n"
                "UPDATE %2 SET nid_brand = %3;\nCOMMIT;\n")
                .arg(makerShortTable, brandTable, brandValue);
        WriteBytes(dir + QStringLiteral("/make.sql"), script.toUtf8());
        RunIsqlScript(isql, dir + QStringLiteral("/make.sql"));
        if (QTest::currentTestFailed())
            return;

        auto db = TestSupport::OpenCatalog(dir + QLatin1Char('/'));
        QCOMPARE(ReadPatternListForm(*db), form);
        QVERIFY(!ReadsStoredPatternList(*db));
        QVERIFY(!ReadTechnicalDataPresence(*db).any()); // no technical data tables at all
        const QStringList widths = WidthListEntries(*db, kComma);
        const QStringList diameters = DiameterListEntries(*db, kComma);
        QVERIFY(widths.size() > 5 && diameters.size() > 5);
        QVector<FilterCase> cases = FilterCases(widths, diameters);
        for (const char* search : {"16.9R28", "480/70R28", "600/65R28", "10.0/80-15.3"}) {
            FilterBar state;
            state.sizeSearch = QString::fromLatin1(search);
            cases.append({QStringLiteral("search ") + state.sizeSearch, state});
        }
        int listed = 0;
        for (const FilterCase& c : cases) {
            const QStringList reference = ResultRows(*db, ReferencePatternListSql(c.state, kComma));
            COMPARE_ROWS(ResultRows(*db, PatternListSql(FilterOf(c.state, kComma), form)), reference, c.name);
            listed += reference.isEmpty() ? 0 : 1;
            if (!c.name.startsWith(QLatin1String("typical")))
                continue;
            for (const QString& row : reference) {
                const QString key = row.section(QLatin1Char('|'), 2, 2);
                const QString archive =
                    ArchiveMatchSql(row.startsWith(QLatin1String("<null>")) ? QVariant() : QVariant(1));
                COMPARE_UP_TO_DIAMETER_TIES(ResultRows(*db, PatternSizesSql(key, {}, {}, archive)),
                                            ResultRows(*db, ReferenceSizesSql(key, {}, {}, archive)),
                                            c.name + key);
            }
        }
        QVERIFY(listed > 20);
        // The pattern whose sizes or sections carry two brands is listed once per brand where the brand's
        // table is joined in full.
        PatternFilter all;
        all.includeDiscontinued = true;
        const QStringList rows = ResultRows(*db, PatternListSql(all, form));
        const int mixed = int(rows.filter(QStringLiteral("|Mixed|")).size());
        QCOMPARE(mixed, brandTable == QLatin1String("p_size") || brandTable == QLatin1String("p_pictinparts")
                            ? 2
                            : 1);
        QCOMPARE(rows.filter(QStringLiteral("|Maker ")).size(), rows.size());
    }

    // The replacement finder's pages, one after the other, give the reference statement's rows in its order,
    // each with the answer's row count: from the stored rows, and through the reference statement itself for
    // a catalogue without them. Questions of catalogue sizes (the size left out) and of typed ones.
    void replacementPages_data() { Fixtures(); }
    void replacementPages() {
        QFETCH(QString, fixture);
        auto db = TestSupport::OpenCatalog(m_catalogs[fixture]);
        QVERIFY(db->HasTable(StoredReplacementSizesTable()));
        const FetchedRows sizes = db->FetchRows(QStringLiteral(
            "select t.nid_size from k_techsize t join p_size s on s.nid_size = t.nid_size where "
            "t.ndiameter is not null and t.nsection is not null and s.ndisksize is not null order by "
            "t.nid_size"));
        if (sizes.rows.isEmpty())
            QSKIP("the fixture has no sizes with dimensions");
        constexpr int kPage = 7;
        int longest = 0;
        const int step = 1 + int(sizes.rows.size()) / 12;
        for (int i = 0; i < sizes.rows.size(); i += step) {
            const int sizeId = sizes.rows[i][0].toInt();
            for (const ReplacementTolerances& tolerances :
                 {ReplacementTolerances{}, ReplacementTolerances{4.0, 15.0}}) {
                std::optional<ReplacementQuestion> q = QuestionForSize(*db, sizeId, tolerances);
                QVERIFY(q);
                for (bool typed : {false, true}) {
                    q->excludeSizeId = typed ? 0 : sizeId;
                    const QString name = QStringLiteral("size %1, ±%2 %/±%3 %%4")
                                             .arg(sizeId)
                                             .arg(tolerances.diameterPercent)
                                             .arg(tolerances.widthPercent)
                                             .arg(typed ? QStringLiteral(", typed") : QString());
                    const QStringList reference = ResultRows(*db, ReplacementSizesSql(*q));
                    for (bool stored : {true, false}) {
                        QStringList paged;
                        for (int skip = 0;; skip += kPage) {
                            const QStringList page =
                                ResultRows(*db, ReplacementPageSql(*q, stored, skip, kPage));
                            for (const QString& row : page) {
                                QCOMPARE(row.section(QLatin1Char('|'), -1).toInt(), reference.size());
                                paged << row.section(QLatin1Char('|'), 0, -2);
                            }
                            if (page.size() < kPage)
                                break;
                        }
                        COMPARE_ROWS(
                            paged, reference,
                            name + (stored ? QStringLiteral(", stored") : QStringLiteral(", statement")));
                    }
                    longest = std::max(longest, int(reference.size()));
                }
            }
        }
        // Some answer ran over three pages.
        if (fixture == QLatin1String("generated"))
            QVERIFY2(longest > 2 * kPage, qPrintable(QString::number(longest)));
    }

    // A typed size's question comes from the size the finder's earlier statement put first (the written
    // width before its equivalents, then by id), for the catalogue's own designations and their equivalents.
    void typedSizeQuestion_data() { Fixtures(); }
    void typedSizeQuestion() {
        QFETCH(QString, fixture);
        auto db = TestSupport::OpenCatalog(m_catalogs[fixture]);
        const FetchedRows designations = db->FetchRows(QStringLiteral(
            "select distinct s.cnm_size from p_size s join k_techsize t on t.nid_size = s.nid_size where "
            "t.ndiameter is not null and t.nsection is not null"));
        if (designations.rows.isEmpty())
            QSKIP("the fixture has no sizes with dimensions");
        QStringList texts{QStringLiteral("16.9R28"), QStringLiteral("420/85R28"),
                          QStringLiteral("600/65 R 28"), QStringLiteral("11.2-24"),
                          QStringLiteral("710/70R42")};
        for (const QVector<QVariant>& row : designations.rows)
            texts << row[0].toString();
        int found = 0;
        for (const QString& text : std::as_const(texts)) {
            const SizeSearch search = MakeSizeSearch(text);
            if (!search.active())
                continue;
            const QString written = TreadWidthSqlNumber(search.candidates.front().widthHundredths);
            const FetchedRows reference = db->FetchRows(
                QStringLiteral("select p_size.nid_size from p_size join k_techsize t on t.nid_size = "
                               "p_size.nid_size where t.ndiameter is not null and t.nsection is not null ") +
                SizeSearchClause(search) +
                QStringLiteral(" order by iif(p_size.nprotwidth = %1, 0, 1), p_size.nid_size").arg(written));
            QVariant first;
            for (const SizeSearch& one : TypedSizeQuestionSearches(search)) {
                const FetchedRows rows = db->FetchRows(TypedSizeQuestionSql(one));
                if (!rows.rows.isEmpty()) {
                    first = rows.rows[0][0];
                    break;
                }
            }
            QCOMPARE(first.isValid(), !reference.rows.isEmpty());
            if (first.isValid()) {
                QCOMPARE(first.toInt(), reference.rows[0][0].toInt());
                ++found;
            }
        }
        QVERIFY(found >= std::min<qsizetype>(designations.rows.size(), 3));
    }

    // The builder keeps the rows of both list statements; the program's lists read from them equal the lists
    // the statements give, and a catalogue without the stored rows still gets its lists.
    void storedValueLists_data() { Fixtures(); }
    void storedValueLists() {
        QFETCH(QString, fixture);
        auto db = TestSupport::OpenCatalog(m_catalogs[fixture]);
        QVERIFY(HasStoredSizeLists(*db));
        QCOMPARE(ResultRows(*db, StoredWidthListSql()), ResultRows(*db, WidthListSql()));
        QCOMPARE(ResultRows(*db, StoredDiameterListSql()), ResultRows(*db, DiameterListSql()));
        for (const QLocale& locale : {kComma, QLocale(QLocale::English, QLocale::UnitedStates)}) {
            QCOMPARE(WidthListEntries(*db, locale), LoadWidthEntries(*db, locale));
            QCOMPARE(DiameterListEntries(*db, locale), LoadDiameterEntries(*db, locale));
        }
    }

    // The opening reads both lists packed many entries a row: lists longer than a row come whole and in
    // their order, the order of the stored positions rather than of the values.
    void openingListsLongerThanAPackedRow() {
        const QString catalog = BuildFixture(m_dir.filePath(QStringLiteral("long-lists")),
                                             TestSupport::TechnicalCatalogSource(), {false, false});
        auto db = TestSupport::OpenCatalog(catalog);
        {
            QSqlQuery add(db->database());
            KVERIFY_SQL(add,
                        add.exec(QStringLiteral(
                            "execute block as declare i integer = 1; begin while (i <= 250) do begin "
                            "insert into k_sizelists (nlist, npos, cnm_ProtWidth) values (1, 1000 + :i, "
                            "mod(:i * 37, 250) + 100); if (i <= 130) then insert into k_sizelists (nlist, "
                            "npos, ndisksize) values (2, 1000 + :i, mod(:i * 11, 130) + 40.5); i = i + 1; "
                            "end end")));
        }
        // Read-only again, as a built catalogue is: only then are the stored rows read.
        db.reset();
        const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
        QVERIFY(!gfix.isEmpty());
        QCOMPARE(QProcess::execute(gfix, {QStringLiteral("-mode"), QStringLiteral("read_only"),
                                          QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                          catalog + QStringLiteral("KALVERO.FDB")}),
                 0);
        db = TestSupport::OpenCatalog(catalog);
        for (const QLocale& locale : {kComma, QLocale(QLocale::English, QLocale::UnitedStates)}) {
            const SizeListsEntries stored = BothSizeListsEntries(*db, locale);
            QVERIFY(stored.widths.size() > 250 && stored.diameters.size() > 130);
            const OpeningLists opening = ReadOpeningLists(*db, locale);
            QCOMPARE(opening.lists.widths, stored.widths);
            QCOMPARE(opening.lists.diameters, stored.diameters);
        }
    }

    // A writable catalogue changed after its build, as a dealer would change it with isql: a size of a width
    // and a rim no other size has, and a load no other size carries. Its lists and its load filter read the
    // live rows; the builder's stored ones no longer hold.
    void changedWritableCatalogue() {
        const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (isql.isEmpty())
            QSKIP("isql-fb is not installed (package firebird3.0-utils)");
        const QString catalog = BuildFixture(m_dir.filePath(QStringLiteral("changed")),
                                             TestSupport::TechnicalCatalogSource(), {false, false});
        const QString script = m_dir.filePath(QStringLiteral("changed/change.sql"));
        WriteBytes(
            script,
            QStringLiteral("SET NAMES UTF8;\nCONNECT '%1KALVERO.FDB' USER 'SYSDBA';\n"
                           "INSERT INTO p_size (nid_size, nid_picture, cnm_size, cNM_ProtWidth, nprotwidth, "
                           "ndisksize) SELECT 9001, nid_picture, '77.7R99', '77.7', 197.358, 99 FROM p_size "
                           "WHERE nid_size = 1;\nINSERT INTO p_sizeinparts (nid_size, nid_partscat) SELECT "
                           "9001, nid_partscat FROM p_sizeinparts WHERE nid_size = 1 ROWS 1;\n"
                           "INSERT INTO k_techload (nid_size, npos, nspeed, npressure, nload) VALUES (9001, "
                           "1, 10, 1.0, 99999);\nCOMMIT;\n")
                .arg(catalog)
                .toUtf8());
        RunIsqlScript(isql, script);
        if (QTest::currentTestFailed())
            return;

        auto db = TestSupport::OpenCatalog(catalog);
        const QStringList widths = LoadWidthEntries(*db, kComma);
        const QStringList diameters = LoadDiameterEntries(*db, kComma);
        // The statements list the added width and rim; the stored rows, as built, do not.
        QVERIFY(widths.contains(QStringLiteral("77,7\"")) && diameters.contains(QStringLiteral("99\"")));
        QVERIFY(!ResultRows(*db, StoredWidthListSql()).contains(QStringLiteral("77.7")));
        QVERIFY(!ResultRows(*db, StoredDiameterListSql()).contains(QStringLiteral("99")));
        QVERIFY(!ReadsStoredSizeLists(*db));
        QCOMPARE(WidthListEntries(*db, kComma), widths);
        QCOMPARE(DiameterListEntries(*db, kComma), diameters);
        const SizeListsEntries both = BothSizeListsEntries(*db, kComma);
        QCOMPARE(both.widths, widths);
        QCOMPARE(both.diameters, diameters);
        const OpeningLists opening = ReadOpeningLists(*db, kComma);
        QCOMPARE(opening.lists.widths, widths);
        QCOMPARE(opening.lists.diameters, diameters);
        QVERIFY(!opening.technical.loadEnvelope);
        auto fresh =
            TestSupport::OpenCatalog(catalog); // the start's read, on a connection that knows nothing
        const CatalogOpened opened = ReadCatalogOpened(*fresh, kComma);
        QCOMPARE(opened.lists.lists.widths, widths);
        QCOMPARE(opened.lists.lists.diameters, diameters);
        QVERIFY(!opened.lists.technical.loadEnvelope);

        // The load only the added size carries finds its pattern; the stored envelope would find none.
        PatternFilter load = FilterOf(FilterBar(), kComma);
        load.minLoadKg = 99999;
        load.loadSpeedKmh = 10;
        load.loadEnvelope = ReadTechnicalDataPresence(*db).loadEnvelope;
        QVERIFY(!load.loadEnvelope);
        QCOMPARE(ResultRows(*db, PatternListSql(load)).size(), 1);
        load.loadEnvelope = true;
        QCOMPARE(ResultRows(*db, PatternListSql(load)).size(), 0);
    }

    void listsWithoutStoredRows() {
        // A catalogue made elsewhere: the same database with the stored table dropped; and one of an earlier
        // builder, whose stored sizes have no designations and which keeps no loads: its size searches and
        // loads go through the list statement.
        const QString catalog =
            BuildFixture(m_dir.filePath(QStringLiteral("elsewhere")), AcceptanceSource(), {false, false});
        auto db = TestSupport::OpenCatalog(catalog);
        const QStringList widths = WidthListEntries(*db, kComma);
        const QStringList diameters = DiameterListEntries(*db, kComma);
        {
            QSqlQuery drop(db->database());
            KVERIFY_SQL(drop, drop.exec(QStringLiteral("DROP TABLE ") + StoredSizeListsTable()));
        }
        QVERIFY(!HasStoredSizeLists(*db));
        QVERIFY(StoredListReachOf(*db).sizeSearch && StoredListReachOf(*db).loads);
        for (const char* column : {"cnm_size", "nid_maker", "narchive"}) {
            QSqlQuery drop(db->database());
            KVERIFY_SQL(drop, drop.exec(QStringLiteral("ALTER TABLE %1 DROP %2")
                                            .arg(StoredPatternSizesTable(), QLatin1String(column))));
        }
        for (const QString& table : {StoredPatternLoadsTable(), StoredLoadCountsTable(),
                                     StoredLoadSpeedsTable(), StoredMixedLoadRowsTable()}) {
            QSqlQuery drop(db->database());
            KVERIFY_SQL(drop, drop.exec(QStringLiteral("DROP TABLE ") + table));
        }
        const StoredListReach reach = StoredListReachOf(*db);
        QVERIFY(!reach.sizeSearch && !reach.loads && !reach.loadCounts && !reach.sizeRowsFiltered);
        FilterBar search;
        search.sizeSearch = QStringLiteral("420/85R28");
        QVERIFY(!StoredListAnswers(FilterOf(search, kComma), reach));
        PatternFilter load = FilterOf(FilterBar(), kComma);
        QVERIFY(StoredListAnswers(load, reach));
        load.minLoadKg = 1000;
        QVERIFY(!StoredListAnswers(load, reach));
        QCOMPARE(WidthListEntries(*db, kComma), widths);
        QCOMPARE(DiameterListEntries(*db, kComma), diameters);
        QVERIFY(widths.size() > 5 && diameters.size() > 5);
    }
};

QTEST_GUILESS_MAIN(TestStatementForms)
#include "tst_statement_forms.moc"
