/*
 * Builds a small catalogue once in initTestCase and connects to its Firebird database. The first
 * slots check the finished database through SQL: read-only mode, forced writes and indices, column
 * layout, exact decimals, nulls, stored pictures and the files laid out beside it. They all share
 * m_db, so they depend on initTestCase having connected. The remaining slots build their own
 * sources in fresh folders. They test the tread-width conversion, source errors that name file and
 * line, the check that some pattern gets listed, and that a failed rebuild keeps the catalogue
 * already there.
 */
#include "TestSupport.h"
#include "common/Errors.h"
#include "data/uPDB.h"

#include <QtTest>

using namespace TestSupport;

class TestCatalogBuilder final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // BuildFixture's result is joined to file names without a separator, so it already ends with
    // one.
    QString m_catalog;
    std::unique_ptr<TpDB> m_db;

    // Returns the single integer a query yields, through the shared connection opened in
    // initTestCase.
    int count(const QString& sql) { return m_db->QueryInt(sql); }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        auto files = SmallCatalogSource();
        // The explicit length 20 fixes the stored bytes, and picturesStoredAsGiven compares
        // against the same array.
        files[QStringLiteral("images/tm900.jpg")] = QByteArray("\xff\xd8 not really a jpeg", 20);
        // An empty file still gets a p_images row, which picturesStoredAsGiven checks for
        // tri2.gif.
        files[QStringLiteral("images/tri2.gif")] = QByteArray(); // stored, but empty
        files[QStringLiteral("picture/Nokian/a.jpg")] = QByteArray("x");
        files[QStringLiteral("buttons/u1-txt.png")] = QByteArray("y");
        // The hint text is given as UTF-8 here. foldersLaidOutBesideTheDatabase expects it
        // converted in the catalogue folder.
        files[QStringLiteral("hints.ini")] = QByteArray("[main]\r\nToolButton21=Заказ\r\n");
        m_catalog = BuildFixture(m_dir.path(), files);
        m_db = std::make_unique<TpDB>();
        m_db->Engine = QStringLiteral("firebird");
        m_db->Database = m_catalog + QStringLiteral("KALVERO.FDB");
        m_db->UserName = QStringLiteral("sysdba");
        m_db->Password = QStringLiteral("quillbent");
        m_db->Connect(true);
    }

    void databaseIsReadOnly() {
        // The finished database must report read-only and SQL dialect 3, and a delete through the
        // connection must throw ECatalogError.
        QCOMPARE(count(QStringLiteral("select mon$read_only from mon$database")), 1);
        QCOMPARE(count(QStringLiteral("select mon$sql_dialect from mon$database")), 3);
        QVERIFY_THROWS_EXCEPTION(ECatalogError, m_db->OpenQuery(QStringLiteral("delete from p_size")));
    }

    // The build writes without forced writes and makes its indices after the rows: the finished file writes
    // through again and holds every index the statements use.
    void databaseWritesThroughWithEveryIndex_data() {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("table");
        QTest::newRow("patterns by name") << "IX_PICTURE_PROTECTOR"
                                          << "P_PICTURE";
        QTest::newRow("sizes by width") << "IX_SIZE_PROTWIDTH"
                                        << "P_SIZE";
        QTest::newRow("sizes by diameter") << "IX_SIZE_DISKSIZE"
                                           << "P_SIZE";
        QTest::newRow("sections by category") << "IX_PARTSCAT_CATEGORY"
                                              << "P_PARTSCAT";
    }
    void databaseWritesThroughWithEveryIndex() {
        QFETCH(QString, index);
        QFETCH(QString, table);
        QCOMPARE(count(QStringLiteral("select mon$forced_writes from mon$database")), 1);
        // rdb$index_inactive may be null, which coalesce counts as active. The count is 1 only for
        // an active index of that name on that table.
        QCOMPARE(count(QStringLiteral("select count(*) from rdb$indices where rdb$index_name = '%1' and "
                                      "rdb$relation_name = '%2' and coalesce(rdb$index_inactive, 0) = 0")
                           .arg(index, table)),
                 1);
    }

    // Columns the statements name without a table must exist in exactly one table of the statement.
    void unqualifiedColumnsAreUnambiguous_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("tables");
        const QStringList patternTables{"P_MAKERS",      "P_PICTURE",  "P_SITE",
                                        "P_PICTINPARTS", "P_PARTSCAT", "P_SIZE"};
        QTest::newRow("maker short name") << "CNM_MAKER_SHORT" << patternTables;
        QTest::newRow("brand") << "NID_BRAND" << patternTables;
        QTest::newRow("width text") << "CNM_PROTWIDTH"
                                    << QStringList{"P_SIZE", "P_PICTURE", "P_MAKERS", "P_SIZEINPARTS",
                                                   "P_PARTSCAT"};
        QTest::newRow("diameter") << "NDISKSIZE"
                                  << QStringList{"P_SIZE", "P_PICTURE", "P_MAKERS", "P_PICTINPARTS",
                                                 "P_PARTSCAT"};
        for (const char* c : {"NID_SIZE", "CNM_ART", "CLI_SI", "CPR", "CTL_TT", "CADD", "CNM_SIZE",
                              "CNM_SIZE_OLD", "NPROTWIDTH", "NARCHIVE"})
            QTest::newRow(c) << c << QStringList{"P_SIZE", "P_PICTURE"};
        for (const char* c : {"CNM_PROTECTOR", "NID_CATEGORY"})
            QTest::newRow(c) << c << QStringList{"P_PICTURE", "P_PICTINPARTS", "P_PARTSCAT"};
    }
    void unqualifiedColumnsAreUnambiguous() {
        QFETCH(QString, column);
        QFETCH(QStringList, tables);
        // Builds "in ('A','B',…)" from the table list. A count of 1 means the column is defined in
        // exactly one of the statement's tables.
        const int n =
            count(QStringLiteral("select count(*) from rdb$relation_fields where rdb$field_name = '%1' "
                                 "and rdb$relation_name in ('%2')")
                      .arg(column, tables.join(QStringLiteral("','"))));
        QCOMPARE(n, 1);
    }

    // The filters compare with literals: exact decimals are what make 42.930 and 15.3 match.
    void decimalsMatchTheirLiterals_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("matches");
        // Worked value: 16.9 × 2.54 = 42.926, which is stored rounded to 42.93. So only the
        // literal 42.930 finds it, and 42.926 finds nothing.
        QTest::newRow("16.9 inch as 42.930") << "nprotwidth = 42.930" << 1;
        QTest::newRow("16.9 not as 42.926") << "nprotwidth = 42.926" << 0;
        QTest::newRow("405 mm") << "nprotwidth = 405.000" << 1;
        // 11.50 and 11.5 both give 11.5 × 2.54 = 29.21, so two sizes share that width.
        QTest::newRow("11.50 and 11.5 inch") << "nprotwidth = 29.210" << 2;
        QTest::newRow("15.3 rim") << "nDiskSize = 15.3" << 3;
        QTest::newRow("24.5 rim") << "nDiskSize = 24.5" << 1;
        QTest::newRow("22.5 rim") << "nDiskSize = 22.5" << 1;
    }
    void decimalsMatchTheirLiterals() {
        QFETCH(QString, where);
        QFETCH(int, matches);
        QCOMPARE(count(QStringLiteral("select count(*) from p_size where ") + where), matches);
    }

    void nullableColumnsStayNull() {
        // Fixture counts: nine patterns have no archive flag and one has 1. Absent values must
        // stay null rather than becoming 0 or an empty string.
        QCOMPARE(count(QStringLiteral("select count(*) from p_picture where narchive is null")), 9);
        QCOMPARE(count(QStringLiteral("select count(*) from p_picture where narchive = 1")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from p_size where cLI_SI is null")), 7);
        QCOMPARE(count(QStringLiteral("select count(*) from p_pictinparts where cDescr is null")), 2);
    }

    void picturesStoredAsGiven() {
        // Only tm900.jpg and tri2.gif have rows, because they are the only images supplied.
        QCOMPARE(count(QStringLiteral("select count(*) from p_images")), 2);
        auto ds = m_db->OpenQuery(QStringLiteral("select image from p_images where cnm_imgfile='tm900.jpg'"));
        QCOMPARE(ds->fieldByName(QStringLiteral("image")).toByteArray(),
                 QByteArray("\xff\xd8 not really a jpeg", 20));
        // Named but not supplied, and not drawn: no row, so the catalogue shows the placeholder.
        QCOMPARE(count(QStringLiteral("select count(*) from p_images where cnm_imgfile='dt812.png'")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from p_images where cnm_imgfile='tri2.gif'")), 1);
    }

    void foldersLaidOutBesideTheDatabase() {
        QVERIFY(QFile::exists(m_catalog + "picture/Nokian/a.jpg"));
        QVERIFY(QFile::exists(m_catalog + "buttons/u1-txt.png"));
        QFile hints(m_catalog + "hints.ini");
        QVERIFY(hints.open(QIODevice::ReadOnly));
        // The source's UTF-8 in the Windows-1251 the program reads, line ends kept.
        QCOMPARE(hints.readAll(), QByteArray("[main]\r\nToolButton21=\xC7\xE0\xEA\xE0\xE7\r\n"));
    }

    void treadWidthNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        // Values below 100 are multiplied by 2.54 and rounded to two decimals: 16.9 gives 42.93,
        // 99.5 gives 252.73, and 11.125 (28.2575) gives 28.26. From 100 upward the number is kept
        // with three decimals.
        QTest::newRow("inch") << "16.9"
                              << "42.93";
        QTest::newRow("inch half") << "99.5"
                                   << "252.73";
        QTest::newRow("mm") << "405"
                            << "405.000";
        QTest::newRow("exactly 100 is mm") << "100"
                                           << "100.000";
        QTest::newRow("ten inch") << "10.0"
                                  << "25.40";
        QTest::newRow("not a number") << "16.9\"1/2"
                                      << "";
        QTest::newRow("three decimals") << "11.125"
                                        << "28.26";
        // Each of these gives an empty string: non-numbers, infinity, a negative value, a comma
        // decimal, an exponent, four decimals, an eight-digit value and empty text.
        for (const char* text : {"nan", "inf", "-5", "16,9", "1e3", "16.9999", "12345678", ""})
            QTest::newRow(*text ? text : "empty") << text << "";
    }
    void treadWidthNumber() {
        QFETCH(QString, text);
        QFETCH(QString, number);
        QCOMPARE(TreadWidthNumber(text), number);
    }

    void badSourceNamesFileAndLine_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown maker") << "patterns.txt" << Rows({"# comment", "1|2|A||0||", "2|9|B||0||"})
                                       << "patterns.txt:3: unknown maker id 9";
        QTest::newRow("bad diameter") << "sizes.txt" << Rows({"1|1|X|X|10|24,5|||||A|1"})
                                      << "sizes.txt:1: rim diameter is not a decimal number";
        // The message is checked with startsWith, so only this prefix has to match.
        QTest::newRow("short line") << "links.txt" << Rows({"1"}) << "links.txt:1: expected 2 to 3";
        QTest::newRow("archive flag")
            << "patterns.txt" << Rows({"1|2|A|yes|0||"}) << "patterns.txt:1: archive must be empty or 1";
    }
    void badSourceNamesFileAndLine() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // A minimal valid source; each data row swaps one file for a broken version.
        QMap<QString, QByteArray> files{{QStringLiteral("makers.txt"), Rows({"2|Trelleborg"})},
                                        {QStringLiteral("sections.txt"), Rows({"1|1"})},
                                        {QStringLiteral("patterns.txt"), Rows({"1|2|A||0||"})}};
        files[file] = content;
        try {
            BuildFixture(dir.path(), files);
            QFAIL("the build must fail");
        } catch (const BuildError& e) {
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
        // The failed build must leave no database file in the catalog folder.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("catalog/KALVERO.FDB"))));
    }

    // A source is refused when the pattern list would stay empty: the pattern must have a maker with a
    // button, a size, and a link to a section of a category an application button shows, all at once.
    void catalogueMustListAPattern_data() {
        QTest::addColumn<QByteArray>("makers");
        QTest::addColumn<QByteArray>("sections");
        QTest::addColumn<QByteArray>("links");
        QTest::addColumn<QString>("refusal"); // empty: the catalogue lists a pattern
        // Sections rows are section and category, and links rows are pattern, section and text.
        // Only pattern 1 has a size.
        const QByteArray maker = Rows({"2|Trelleborg"});
        const QString nothing = QStringLiteral("no pattern would be listed");
        QTest::newRow("maker, size and shown section")
            << maker << Rows({"1|1"}) << Rows({"1|1|x"}) << QString();
        // Refused already where the pattern names it.
        QTest::newRow("a maker without a button")
            << Rows({"7|Other"}) << Rows({"1|1"}) << Rows({"1|1|x"})
            << QStringLiteral("patterns.txt:1: maker 7 has no button on the filter bar");
        // Section 1 is in category 6, which no application button shows, so the one link leads
        // nowhere visible.
        QTest::newRow("a category no button shows") << maker << Rows({"1|6"}) << Rows({"1|1|x"}) << nothing;
        QTest::newRow("the sized pattern is not linked")
            << maker << Rows({"1|1"}) << Rows({"2|1|x"}) << nothing;
        // Pattern 1 is linked to sections in categories 6 and 11. The link to category 11 alone is
        // enough for the source to be accepted.
        QTest::newRow("one of two links shown")
            << maker << Rows({"1|6", "2|11"}) << Rows({"1|1|x", "1|2|y"}) << QString();
    }
    void catalogueMustListAPattern() {
        QFETCH(QByteArray, makers);
        QFETCH(QByteArray, sections);
        QFETCH(QByteArray, links);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        // The patterns file is written by hand so that both patterns use the row's maker: 7 when
        // the maker rows start with it, otherwise 2.
        const int maker = makers.startsWith('7') ? 7 : 2;
        WriteFiles(dir.path(),
                   {{QStringLiteral("makers.txt"), makers},
                    {QStringLiteral("sections.txt"), sections},
                    {QStringLiteral("patterns.txt"),
                     QStringLiteral("1\t%1\tA\t\t0\t\t\n2\t%1\tB\t\t0\t\t\n").arg(maker).toUtf8()},
                    {QStringLiteral("sizes.txt"), Rows({"1|1|16.9R28|16.9-28|16.9|28|||||A1|"})},
                    {QStringLiteral("links.txt"), links}});
        try {
            // Parses the folder and runs only the listing check, without building a database.
            CheckCatalogListsPatterns(ReadCatalogSource(dir.path()));
            QVERIFY(refusal.isEmpty());
        } catch (const BuildError& e) {
            QVERIFY2(!refusal.isEmpty() && e.message().startsWith(refusal), qPrintable(e.message()));
        }
    }

    // A rebuild that fails while loading leaves the catalogue that was there and no temporary file behind.
    void failedBuildKeepsThePreviousCatalogue() {
        QTemporaryDir dir;
        const QString catalog = dir.filePath(QStringLiteral("catalog"));
        CatalogSource good;
        good.makers = {{2, QStringLiteral("Trelleborg")}};
        // The first build succeeds with just one maker row and no patterns.
        BuildCatalog(good, QString(), catalog);
        CatalogSource bad = good;
        bad.sections = {{1, 1}};
        bad.patterns = {{1, 2, QStringLiteral("A"), false, 0, QString(), QString()}};
        SizeRow size;
        size.id = 1;
        size.pattern = 1;
        size.sections = {1, 1}; // the same section twice breaks the key of p_sizeinparts
        bad.sizes = {size};
        QVERIFY_THROWS_EXCEPTION(BuildError, BuildCatalog(bad, QString(), catalog));
        // Only edition.ini and the database remain. Hidden files are listed too, so a leftover
        // hidden temporary file would make the comparison fail.
        QCOMPARE(QDir(catalog).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("edition.ini"), QStringLiteral("KALVERO.FDB")}));
        TpDB db;
        db.Engine = QStringLiteral("firebird");
        db.Database = catalog + QStringLiteral("/KALVERO.FDB");
        db.UserName = QStringLiteral("sysdba");
        // Reopening the database shows the first build's content: no patterns and the one maker.
        db.Connect(true);
        QCOMPARE(db.QueryInt(QStringLiteral("select count(*) from p_picture")), 0);
        QCOMPARE(db.QueryInt(QStringLiteral("select count(*) from p_makers")), 1);
    }
};

QTEST_GUILESS_MAIN(TestCatalogBuilder)
#include "tst_catalog_builder.moc"
