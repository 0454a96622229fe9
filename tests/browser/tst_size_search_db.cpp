// The size search against a real catalogue: which patterns each notation finds, in both statement forms,
// together with the other filters, and which sizes of a found pattern count as matches.
#include "ReferenceStatements.h"
#include "TestSupport.h"
#include "data/uPDB.h"
#include "query/PatternQuery.h"
#include "tyres/PatternDetails.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

class TestSizeSearchDb final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TpDB> m_db;

    QStringList names(const QString& sql) {
        auto ds = m_db->OpenQuery(sql);
        QStringList rows;
        for (; ds && !ds->eof(); ds->next())
            rows << ds->asString(QStringLiteral("cnm_protector0"));
        return rows;
    }

private slots:
    // Builds a catalogue of nine patterns under four makers in the temporary folder and opens it
    // once; every test below reads this one shared connection.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QMap<QString, QByteArray> files;
        // Trelleborg has id 2, so its patterns (Inch Radial, Flotation) are the ones that clearing
        // makerDown[0] drops in the maker-filter row below.
        files[QStringLiteral("makers.txt")] =
            Rows({"2|Trelleborg", "3|Goodyear", "4|Michelin", "5|Belshina"});
        files[QStringLiteral("sections.txt")] = Rows({"1|1"});
        // Fields run id, maker id, name, then further columns; only pattern 7 has 1 in its fourth
        // field, and it is found only with discontinued included, listed as "*Gone".
        files[QStringLiteral("patterns.txt")] = Rows({
            "1|2|Inch Radial||0||",
            "2|3|Metric 85||0||",
            "3|4|Metric 70||0||",
            "4|5|Other Rim||0||",
            "5|5|Old Bias||0||",
            "6|2|Flotation||0||",
            "7|3|Gone|1|0||",
            "8|5|Arch||0||",
            "9|3|Dumper||0||",
        });
        // id|pattern|size|old size|tread width|rim|load/speed|ply|TL/TT|marking|article|sections
        files[QStringLiteral("sizes.txt")] = Rows({
            "1|1|16.9R28|420/85R28|16.9|28|||||A1|1",
            "2|1|18.4R38|460/85R38|18.4|38|||||A2|1",
            "3|2|420/85R28|16.9R28|420|28|||||A3|1",
            "4|2|420/70R24|420/70R24|420|24|||||A4|1",
            "5|3|420/70R28|420/70R28|420|28|||||A5|1",
            "6|4|16.9R30|16.9R30|16.9|30|||||A6|1",
            "7|5|16.9-28|16.9-28|16.9|28|||||A7|1",
            "8|6|31x15.50-15|31x15.50-15|15.50|15|||||A8|1",
            "9|7|16.9R28|16.9R28|16.9|28|||||A9|1",
            "10|2|480/80R38|18.4R38|480|38|||||A10|1",
            // Wholly in millimetres, and an inch size with its metric equivalent.
            "11|8|1200x500-508|1200x500-508|500|20|||||A11|1",
            "12|8|1220x400-533|1220x400-533|400|21|||||A12|1",
            "13|9|14.00-24|385/95-24|14.00|24|||||A13|1",
            "14|9|385/95R24|14.00R24|385|24|||||A14|1",
        });
        // One link per pattern, all into section 1, so every pattern sits in the catalogue's only
        // section.
        files[QStringLiteral("links.txt")] =
            Rows({"1|1|a", "2|1|b", "3|1|c", "4|1|d", "5|1|e", "6|1|f", "7|1|g", "8|1|h", "9|1|i"});
        const QString catalog = BuildFixture(m_dir.path(), files);
        m_db = OpenCatalog(catalog);
    }
    // Closes the catalogue before the temporary folder that holds its files is removed.
    void cleanupTestCase() { m_db.reset(); }

    void findsPatternsInAnyNotation_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("widthIndex"); // 0: "Все"; 1: the entry below
        QTest::addColumn<QString>("widthEntry");
        QTest::addColumn<bool>("trelleborgDown");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QStringList>("found");
        // Every pattern but the discontinued Gone, in the order the list gives: maker id, then
        // name within a maker.
        const QStringList all{"Flotation", "Inch Radial", "Dumper",   "Metric 85",
                              "Metric 70", "Arch",        "Old Bias", "Other Rim"};
        // Inch Radial holds 420/85R28 as the old size of 16.9R28, and Old Bias has 16.9-28. Other
        // Rim (16.9R30, another rim) and Metric 70 (aspect 70) stay out.
        QTest::newRow("metric finds the numeric size") << "420/85R28" << 0 << QString() << true << false
                                                       << QStringList{"Inch Radial", "Metric 85", "Old Bias"};
        QTest::newRow("numeric finds the metric size") << "16.9R28" << 0 << QString() << true << false
                                                       << QStringList{"Inch Radial", "Metric 85", "Old Bias"};
        QTest::newRow("other notations of the same size")
            << "16,9 - 28" << 0 << QString() << true << false
            << QStringList{"Inch Radial", "Metric 85", "Old Bias"};
        QTest::newRow("aspect ratio counts")
            << "420/70R28" << 0 << QString() << true << false << QStringList{"Metric 70"};
        // Inch Radial has 18.4R38 itself; Metric 85 has 480/80R38, whose old size is 18.4R38.
        QTest::newRow("18.4R38 <-> 480/80R38")
            << "18.4R38" << 0 << QString() << true << false << QStringList{"Inch Radial", "Metric 85"};
        QTest::newRow("flotation") << "31x15.50-15" << 0 << QString() << true << false
                                   << QStringList{"Flotation"};
        // Only the maker filter changes from the first row, so Inch Radial, Trelleborg's, is the
        // one pattern that drops out.
        QTest::newRow("with the maker filter")
            << "420/85R28" << 0 << QString() << false << false << QStringList{"Metric 85", "Old Bias"};
        QTest::newRow("with discontinued") << "420/85R28" << 0 << QString() << true << true
                                           << QStringList{"Inch Radial", "Metric 85", "Old Bias", "*Gone"};
        // The width entry keeps only sizes whose tread width is 16.9, so Metric 85, found by its
        // 420-wide size, drops out.
        QTest::newRow("the width list and the search on one size")
            << "420/85R28" << 1 << QString::fromUtf8("16.9\"") << true << false
            << QStringList{"Inch Radial", "Old Bias"};
        // A width alone is no whole size, so the search filters nothing and every live pattern is
        // listed.
        QTest::newRow("no size filters nothing") << "16.9" << 0 << QString() << true << false << all;
        QTest::newRow("nothing of that size")
            << "7.50-16" << 0 << QString() << true << false << QStringList{};
        // Millimetre rims: the width on the inch rim the millimetres stand for.
        QTest::newRow("mm rim, Cyrillic х")
            << QString::fromUtf8("1200х500-508") << 0 << QString() << true << false << QStringList{"Arch"};
        // Matches Arch's size 12 written the same way.
        QTest::newRow("mm rim 533") << "1220x400-533" << 0 << QString() << true << false
                                    << QStringList{"Arch"};
        // Another overall diameter on the same width and rim still finds Arch.
        QTest::newRow("mm rim, other overall diameter of the width")
            << "1100x400-533" << 0 << QString() << true << false << QStringList{"Arch"};
        QTest::newRow("mm rim, multiplication sign, nothing of that size")
            << QString::fromUtf8("1300×530-533") << 0 << QString() << true << false << QStringList{};
        // Dumper holds no millimetre size, only 14.00-24 and 385/95R24, so it is found through
        // their widths and rim.
        QTest::newRow("mm rim finds the inch equivalent")
            << "1370x385-610" << 0 << QString() << true << false << QStringList{"Dumper"};
    }
    // Each row runs through the statement the program builds from FilterOf and through the
    // reference statement; both must give the same names in the same order.
    void findsPatternsInAnyNotation() {
        QFETCH(QString, search);
        QFETCH(int, widthIndex);
        QFETCH(QString, widthEntry);
        QFETCH(bool, trelleborgDown);
        QFETCH(bool, archive);
        QFETCH(QStringList, found);
        FilterBar state;
        state.sizeSearch = search;
        state.widthIndex = widthIndex;
        state.widthEntry = widthEntry;
        state.makerDown[0] = trelleborgDown;
        state.includeDiscontinued = archive;
        // A locale with a decimal point, matching the "16.9\"" width entry given in the rows.
        const QLocale point(QLocale::English, QLocale::UnitedStates);
        // Ordered by maker id, then name; the reference statement and the one the program runs agree.
        QCOMPARE(names(PatternListSql(FilterOf(state, point))), found);
        QCOMPARE(names(ReferencePatternListSql(state, point)), found);
    }

    // The sizes of a found pattern that the sizes table marks: exactly the rows the clause finds.
    void marksTheMatchingSizes_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("marked");
        // Metric 85 also has 420/70R24, which another aspect ratio and rim keep unmarked.
        QTest::newRow("metric pattern, numeric search") << "16.9R28"
                                                        << "Metric 85" << QStringList{"420/85R28"};
        QTest::newRow("numeric pattern, metric search") << "420/85R28"
                                                        << "Inch Radial" << QStringList{"16.9R28"};
        // Of Inch Radial's two sizes, only 18.4R38 is the one the metric 480/80R38 stands for.
        QTest::newRow("480/80R38 finds 18.4R38") << "480/80R38"
                                                 << "Inch Radial" << QStringList{"18.4R38"};
        QTest::newRow("mm rim finds both notations") << "1370x385-610"
                                                     << "Dumper" << QStringList{"14.00-24", "385/95R24"};
        // Arch's other size, 1200x500-508, is on another rim and stays unmarked.
        QTest::newRow("mm rim, only the size of its rim")
            << QString::fromUtf8("1220х400-533") << "Arch" << QStringList{"1220x400-533"};
    }
    // Marks the sizes twice: in the program, with SizeMatchesSearch over every size row of the
    // pattern, and in the database, through SizeSearchClause added to the same statement. Both
    // must give the marked list in row order.
    void marksTheMatchingSizes() {
        QFETCH(QString, search);
        QFETCH(QString, pattern);
        QFETCH(QStringList, marked);
        // Parsed once, so both the row check and the clause use the same candidates.
        const SizeSearch s = MakeSizeSearch(search);
        // No width or diameter filter, and the archive match for a null mark, so every size of the
        // pattern is read.
        auto ds = m_db->OpenQuery(PatternSizesSql(PatternKey(pattern), {}, {}, ArchiveMatchSql({})));
        QStringList rows;
        for (; ds && !ds->eof(); ds->next())
            if (SizeMatchesSearch(s, ds->fieldByName(QStringLiteral("nprotwidth")),
                                  ds->fieldByName(QStringLiteral("ndisksize")),
                                  ds->asString(QStringLiteral("cnm_size"))))
                rows << ds->asString(QStringLiteral("cnm_size"));
        // The program's marks must equal the expected sizes before the database's decision is
        // compared.
        QCOMPARE(rows, marked);
        // The database's own decision over the same rows agrees.
        auto db = m_db->OpenQuery(
            PatternSizesSql(PatternKey(pattern), {}, SizeSearchClause(s), ArchiveMatchSql({})));
        QStringList found;
        for (; db && !db->eof(); db->next())
            found << db->asString(QStringLiteral("cnm_size"));
        QCOMPARE(found, marked);
    }
};

// Runs the tests without a GUI application; the catalogue needs none.
QTEST_GUILESS_MAIN(TestSizeSearchDb)

#include "tst_size_search_db.moc"
