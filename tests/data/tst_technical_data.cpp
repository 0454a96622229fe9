// The sizes' technical data (techdata.txt, loads.txt): read, checked and stored in k_techsize and
// k_techload of real catalogues, read back with SQL.
#include "TestSupport.h"
#include "query/StoredPatternList.h"
#include "query/TechnicalQuery.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace TestSupport;

namespace {

// Rows come in file order, not by size id. An empty field becomes NULL, and the row for size 4
// fills only its rims column. The heading line starts with "#", and such lines are skipped as
// comments while still counting for line numbers, as the "size twice" error case below shows.
const QByteArray kTechData = Rows({
    "# size|diameter|section|static loaded radius|rolling circumference|rims",
    "3|1205|400||3630|",
    "1|1600|605|735|4870|DW20A, DW21A",
    "4|||||W8LB",
});
// Loads for sizes 1 and 3 are interleaved, and each size's rows are numbered separately in file
// order. "1.6" is stored as 1.60. The last row repeats size 3 at 40 km/h and 2.4 bar with an empty
// mark; this is allowed because the other row with those values is marked "dual". A missing fifth
// field and an empty one both give a NULL mark.
const QByteArray kLoads = Rows({
    "# size|speed|pressure|load|mark", "1|40|1.6|4250", "1|10|1.6|6375|CFO", "3|25|2.4|3550|",
    "1|40|1.20|3470", "3|40|2.4|3250|dual",
    "3|40|2.4|3550|", // the same speed and pressure as single fitting: another mark
});

// The rows a statement gives, each as its values joined by "|", NULL as "-".
QStringList rowsOf(TpDB& db, const QString& sql) {
    // Forward-only, since each row is read once, in order.
    QSqlQuery q(db.database());
    q.setForwardOnly(true);
    // A failing statement stops the whole test run through qFatal instead of failing a single
    // test. The message carries the statement and the driver's error.
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.isNull(i) ? QStringLiteral("-") : q.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// Ordered by nid_size: the source lists size 3 before size 1, but the rows come back 1, 3, 4.
const QString kTechSizeRows = QStringLiteral(
    "select nid_size, ndiameter, nsection, nslr, nrolling, crims from k_techsize order by nid_size");
// The pressure as text: the exact decimal the column holds, not the driver's double.
const QString kTechLoadRows =
    QStringLiteral("select nid_size, npos, nspeed, cast(npressure as varchar(10)), nload, cmark from "
                   "k_techload order by nid_size, npos");

// Every row of every table but the technical ones, by table, in a fixed order.
QMap<QString, QStringList> otherTables(TpDB& db) {
    QMap<QString, QStringList> tables;
    // Keys are upper-cased table names, so two catalogues compare equal however the driver spells
    // their names.
    for (const QString& table : db.database().tables()) {
        // The technical tables, and the load filter's and the replacement finder's tables made from them.
        if (table.startsWith(QLatin1String("K_TECH"), Qt::CaseInsensitive) ||
            table.compare(QLatin1String("K_LOADENVELOPE"), Qt::CaseInsensitive) == 0 ||
            table.compare(StoredReplacementSizesTable(), Qt::CaseInsensitive) == 0 ||
            table.startsWith(QLatin1String("K_PATTERNLISTLOAD"), Qt::CaseInsensitive))
            continue;
        // The rows are sorted as text because "select *" has no order by, and two catalogues may
        // return the same rows in a different order.
        QStringList rows = rowsOf(db, QStringLiteral("select * from %1").arg(table));
        rows.sort();
        tables.insert(table.toUpper(), rows);
    }
    return tables;
}

} // namespace

// Builds two catalogues once, both under m_dir: m_plain from the small source alone, and
// m_withData with the two technical files added. Each test opens them again. Tests that need
// another source build it in their own temporary folder.
class TestTechnicalData final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_plain;    // the small catalogue without technical data
    QString m_withData; // the same with techdata.txt and loads.txt

private slots:
    // m_dir is a member, so both fixtures last for every test and are removed when the test object
    // is destroyed.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_plain = BuildFixture(m_dir.filePath(QStringLiteral("plain")), SmallCatalogSource());
        auto files = SmallCatalogSource();
        files[QStringLiteral("techdata.txt")] = kTechData;
        files[QStringLiteral("loads.txt")] = kLoads;
        // files is the small source plus two entries, so the two catalogues differ only by these
        // files.
        m_withData = BuildFixture(m_dir.filePath(QStringLiteral("with")), files);
    }

    // Size 3 comes before size 1 in the file but after it here, because the query orders by
    // nid_size. Empty fields read back as "-", and the rims text is stored unchanged, comma and
    // space included.
    void rowsAreStoredAsGiven() {
        const auto db = OpenCatalog(m_withData);
        QCOMPARE(rowsOf(*db, kTechSizeRows),
                 QStringList({"1|1600|605|735|4870|DW20A, DW21A", "3|1205|400|-|3630|-", "4|-|-|-|-|W8LB"}));
        // npos counts each size's rows in the order of the file.
        QCOMPARE(rowsOf(*db, kTechLoadRows),
                 QStringList({"1|1|40|1.60|4250|-", "1|2|10|1.60|6375|CFO", "1|3|40|1.20|3470|-",
                              "3|1|25|2.40|3550|-", "3|2|40|2.40|3250|dual", "3|3|40|2.40|3550|-"}));
    }

    // The reader role of the seats reads every table; the technical tables are searched by load and size.
    void tablesAreIndexedAndGranted_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("index");
        QTest::newRow("loads by load") << "K_TECHLOAD"
                                       << "IX_TECHLOAD_LOAD";
        QTest::newRow("sizes by diameter") << "K_TECHSIZE"
                                           << "IX_TECHSIZE_DIAMETER";
    }
    void tablesAreIndexedAndGranted() {
        QFETCH(QString, table);
        QFETCH(QString, index);
        const auto db = OpenCatalog(m_withData);
        // Exactly one index with the given name on the given table, and exactly one SELECT grant
        // ('S') on it to KALVERO_READER. Both counts are read from Firebird's system tables.
        QCOMPARE(
            db->QueryInt(QStringLiteral("select count(*) from rdb$indices where rdb$index_name = '%1' and "
                                        "rdb$relation_name = '%2'")
                             .arg(index, table)),
            1);
        QCOMPARE(db->QueryInt(QStringLiteral("select count(*) from rdb$user_privileges where rdb$user = "
                                             "'KALVERO_READER' and rdb$privilege = 'S' and "
                                             "rdb$relation_name = '%1'")
                                  .arg(table)),
                 1);
    }

    // A source without the files builds the catalogue it always did, with the technical tables empty.
    void sourceWithoutTheFilesBuildsTheSameCatalogue() {
        const auto plain = OpenCatalog(m_plain);
        const auto with = OpenCatalog(m_withData);
        // The technical tables are empty in the plain catalogue.
        QCOMPARE(plain->QueryInt(QStringLiteral("select count(*) from k_techsize")), 0);
        QCOMPARE(plain->QueryInt(QStringLiteral("select count(*) from k_techload")), 0);
        const QMap<QString, QStringList> tables = otherTables(*plain);
        // The P_SIZE and K_SIZELISTS check makes sure otherTables found real tables, so that an
        // empty map cannot make the comparison below pass on its own.
        QVERIFY(tables.contains(QStringLiteral("P_SIZE")) && tables.contains(QStringLiteral("K_SIZELISTS")));
        // Every other table must match row for row, so adding the files changes nothing else.
        QCOMPARE(tables, otherTables(*with));
    }

    // The demo's generated files build: every row of them is in its catalogue.
    void demoCatalogueHoldsItsTechnicalData() {
        QTemporaryDir dir;
        // KALVERO_SOURCE_DIR is joined to "/demo" at compile time, so the demo is read from the
        // source tree.
        const QString demo = QStringLiteral(KALVERO_SOURCE_DIR "/demo");
        const CatalogSource source = ReadCatalogSource(demo);
        QVERIFY(!source.techSizes.isEmpty() && !source.techLoads.isEmpty());
        BuildCatalog(source, demo, dir.path());
        // A "/" is appended because OpenCatalog gets a folder path ending in a separator, the same
        // form BuildFixture returns.
        const auto db = OpenCatalog(dir.path() + QLatin1Char('/'));
        // The counts must equal what ReadCatalogSource parsed, so no row is dropped or stored
        // twice.
        QCOMPARE(db->QueryInt(QStringLiteral("select count(*) from k_techsize")), source.techSizes.size());
        QCOMPARE(db->QueryInt(QStringLiteral("select count(*) from k_techload")), source.techLoads.size());
    }

    // A made-up catalogue large enough that its sizes and loads go in full EXECUTE BLOCKs and a remainder
    // row by row: every row of the source, value for value, whether the source held its sizes or made them
    // while they were stored.
    void syntheticRowsAreStoredAsMade_data() {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("held") << false;
        QTest::newRow("made while stored") << true;
    }
    void syntheticRowsAreStoredAsMade() {
        QFETCH(bool, streamed);
        // 61 patterns of 7 sizes each give 427 sizes, more than the 300 that the check below
        // requires.
        const int patterns = 61, sizesPerPattern = 7;
        // The expected strings always come from held. When streamed is set, the build gets a
        // generator instead, so both ways of building must store the same values.
        const CatalogSource held = SyntheticCatalog(patterns, sizesPerPattern);
        QTemporaryDir dir;
        BuildCatalog(streamed ? StreamedSyntheticCatalog(patterns, sizesPerPattern) : held, QString(),
                     dir.path());
        const auto db = OpenCatalog(dir.path() + QLatin1Char('/'));
        // NULL is written as "-", as rowsOf writes it.
        auto text = [](const QVariant& v) { return v.isNull() ? QStringLiteral("-") : v.toString(); };
        QStringList sizes, techSizes, techLoads;
        // The expected p_size row. protWidth appears as text and also as the number
        // TreadWidthNumber derives from it, printed with three decimals like the varchar cast of
        // nprotwidth. diskSize is printed with one decimal. Last comes the first section, joined
        // from p_sizeinparts.
        for (const SizeRow& s : held.sizes)
            sizes << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                             .arg(s.id)
                             .arg(s.pattern)
                             .arg(
                                 s.size, s.sizeOld, text(s.protWidth),
                                 QString::number(TreadWidthNumber(s.protWidth.toString()).toDouble(), 'f', 3),
                                 QString::number(s.diskSize.toDouble(), 'f', 1), text(s.liSi), s.article) +
                         QStringLiteral("|%1").arg(s.sections.value(0));
        // Unset optional numbers and empty rims become "-", the same NULL marker rowsOf uses.
        for (const TechSizeRow& t : held.techSizes)
            techSizes << QStringLiteral("%1|%2|%3|%4|%5|%6")
                             .arg(t.size)
                             .arg(t.diameter ? QString::number(*t.diameter) : QStringLiteral("-"))
                             .arg(t.section ? QString::number(*t.section) : QStringLiteral("-"))
                             .arg(t.slr ? QString::number(*t.slr) : QStringLiteral("-"))
                             .arg(t.rolling ? QString::number(*t.rolling) : QStringLiteral("-"))
                             .arg(t.rims.isEmpty() ? QStringLiteral("-") : t.rims);
        // placed counts the rows seen for each size, so ++placed[l.size] gives the npos values 1,
        // 2, 3… in file order.
        QHash<int, int> placed;
        // pressureHundredths is turned into the column's two-decimal text: 160 gives "1" and "60",
        // so "1.60", and 205 gives "2.05" thanks to the zero padding.
        for (const TechLoadRow& l : held.techLoads)
            techLoads << QStringLiteral("%1|%2|%3|%4.%5|%6|%7")
                             .arg(l.size)
                             .arg(++placed[l.size])
                             .arg(l.speed)
                             .arg(l.pressureHundredths / 100)
                             .arg(l.pressureHundredths % 100, 2, 10, QLatin1Char('0'))
                             .arg(l.load)
                             .arg(l.mark.isEmpty() ? QStringLiteral("-") : l.mark);
        // Makes sure the made-up catalogue really is large: more than 300 sizes and more than 1000
        // loads.
        QVERIFY(sizes.size() > 300 && techLoads.size() > 1000);
        QCOMPARE(
            rowsOf(*db, QStringLiteral(
                            "select s.nid_size, s.nid_picture, s.cnm_size, s.cnm_size_old, s.cNM_ProtWidth,"
                            " cast(s.nprotwidth as varchar(20)), cast(s.ndisksize as varchar(20)), s.cLI_SI,"
                            " s.cnm_art, p.nid_partscat from p_size s join p_sizeinparts p on p.nid_size ="
                            " s.nid_size order by s.nid_size")),
            sizes);
        QCOMPARE(rowsOf(*db, kTechSizeRows), techSizes);
        QCOMPARE(rowsOf(*db, kTechLoadRows), techLoads);
        // Together with the join above, an equal count means each size has exactly one part row.
        QCOMPARE(db->QueryInt(QStringLiteral("select count(*) from p_sizeinparts")), sizes.size());
        // Columns the synthetic rows never set must keep their defaults: cpr and cadd stay NULL
        // and ctl_tt stays 'TL'. "is distinct from" also counts a NULL ctl_tt as a mismatch.
        QCOMPARE(
            db->QueryInt(QStringLiteral("select count(*) from p_size where cpr is not null or cadd is not "
                                        "null or ctl_tt is distinct from 'TL'")),
            0);
    }

    // Spreadsheets save the same tables as CSV, with a heading row and quoted cells.
    void csvFilesBuildTheSameRows() {
        QTemporaryDir dir;
        auto files = SmallCatalogSource();
        // Semicolons, CRLF line ends and a heading row; the quoted rims cell keeps its comma.
        files[QStringLiteral("techdata.csv")] = "size;diameter;section;slr;rolling;rims\r\n"
                                                "3;1205;400;;3630;\r\n"
                                                "1;1600;605;735;4870;\"DW20A, DW21A\"\r\n"
                                                "4;;;;;W8LB\r\n";
        // Commas and LF line ends. A trailing empty mark and a missing mark both become NULL, as
        // in loads.txt.
        files[QStringLiteral("loads.csv")] = "size,speed,pressure,load,mark\n"
                                             "1,40,1.6,4250,\n1,10,1.6,6375,CFO\n3,25,2.4,3550\n"
                                             "1,40,1.20,3470\n3,40,2.4,3250,dual\n3,40,2.4,3550,\n";
        const auto csv = OpenCatalog(BuildFixture(dir.path(), files));
        const auto txt = OpenCatalog(m_withData);
        // The rows are compared with the .txt catalogue's rows, not with fixed strings, so the CSV
        // and text readers must agree.
        QCOMPARE(rowsOf(*csv, kTechSizeRows), rowsOf(*txt, kTechSizeRows));
        QCOMPARE(rowsOf(*csv, kTechLoadRows), rowsOf(*txt, kTechLoadRows));
    }

    // Each row puts one bad file into the small source. The message must begin with file:line,
    // where lines are counted from 1 and comment lines are counted too.
    void badRowsAreNamedByFileAndLine_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QString td = QStringLiteral("techdata.txt");
        const QString ld = QStringLiteral("loads.txt");
        QTest::newRow("unknown size")
            << td << Rows({"1|1600", "99|1600"}) << "techdata.txt:2: unknown size id 99";
        QTest::newRow("size id no number")
            << td << Rows({"A1|1600"}) << "techdata.txt:1: size id is not a whole number";
        QTest::newRow("size twice") << td << Rows({"1|1600", "# note", "1|1610"})
                                    << "techdata.txt:3: size 1 is given already (line 1)";
        QTest::newRow("diameter no whole number")
            << td << Rows({"1|1600.5"})
            << "techdata.txt:1: overall diameter (column 2) is not a whole number";
        QTest::newRow("diameter in inches")
            << td << Rows({"1|63"}) << "techdata.txt:1: overall diameter (column 2) must be 200 to 5000 mm";
        QTest::newRow("section width too small")
            << td << Rows({"1|1600|24"}) << "techdata.txt:1: section width (column 3) must be 50 to 2000 mm";
        QTest::newRow("radius too large")
            << td << Rows({"1||605|2600"})
            << "techdata.txt:1: static loaded radius (column 4) must be 80 to 2500";
        QTest::newRow("circumference too small")
            << td << Rows({"1||||500"})
            << "techdata.txt:1: rolling circumference (column 5) must be 600 to 16000";
        // The radius must stay below half the diameter: 1600 gives a limit of 800, and 800 itself
        // is refused.
        QTest::newRow("radius half the diameter")
            << td << Rows({"1|1600||800"}) << "techdata.txt:1: static loaded radius 800 mm is not below half";
        // The circumference must not exceed π times the diameter: 1000 mm gives about 3141.6, so
        // 3142 is refused.
        QTest::newRow("circumference above pi times diameter")
            << td << Rows({"1|1000|||3142"})
            << "techdata.txt:1: rolling circumference 3142 mm is more than π";
        // A tab also separates columns: five tabs put the 201-character rims in column 6.
        QTest::newRow("rims too long") << td << "1\t\t\t\t\t" + QByteArray(201, 'W') + "\n"
                                       << "techdata.txt:1: approved rims (column 6) is 201 characters long";
        QTest::newRow("rims outside Windows-1251")
            << td << Rows({"1|||||W15L \xE2\x98\x83"})
            << "techdata.txt:1: approved rims (column 6) holds characters that Windows-1251 cannot store";
        QTest::newRow("unknown size of a load")
            << ld << Rows({"99|40|1.6|3250"}) << "loads.txt:1: unknown size id 99";
        QTest::newRow("speed zero") << ld << Rows({"1|0|1.6|3250"})
                                    << "loads.txt:1: speed (column 2) must be 1 to 200 km/h";
        QTest::newRow("speed decimal")
            << ld << Rows({"1|40.5|1.6|3250"}) << "loads.txt:1: speed (column 2) is not a whole number";
        QTest::newRow("pressure with comma")
            << ld << Rows({"1|40|1,6|3250"}) << "loads.txt:1: inflation pressure (column 3) is not a number";
        QTest::newRow("pressure with three decimals")
            << ld << Rows({"1|40|1.605|3250"})
            << "loads.txt:1: inflation pressure (column 3) is not a number";
        QTest::newRow("pressure too low")
            << ld << Rows({"1|40|0.1|3250"})
            << "loads.txt:1: inflation pressure (column 3) must be 0.2 to 12.0 bar";
        // 160 is outside 0.2 to 12.0, so a value given in kPa is refused, not converted.
        QTest::newRow("pressure in kPa")
            << ld << Rows({"1|40|160|3250"})
            << "loads.txt:1: inflation pressure (column 3) must be 0.2 to 12.0 bar";
        QTest::newRow("load too small")
            << ld << Rows({"1|40|1.6|9"}) << "loads.txt:1: load (column 4) must be 10 to 150000 kg";
        // The third row repeats the first row's speed and pressure (1.60 equals 1.6), and its mark
        // differs only in letter case, so it counts as a duplicate. The second row differs in
        // speed.
        QTest::newRow("load twice")
            << ld << Rows({"1|40|1.6|3250|CFO", "1|30|1.6|3400|CFO", "1|40|1.60|3300|cfo"})
            << "loads.txt:3: size 1 has a load at 40 km/h and 1.60 bar marked cfo already "
               "(line 1)";
        QTest::newRow("mark too long")
            << ld << Rows({"1|40|1.6|3250|cyclic field operation"})
            << "loads.txt:1: mark (column 5) is 22 characters long; the limit is 20";
        QTest::newRow("control character in a mark")
            << ld
            << Rows({"1|40|1.6|3250|C\x01"
                     "FO"})
            << "loads.txt:1: column 5 holds the control character U+0001";
        QTest::newRow("CSV names its own file")
            << "loads.csv" << QByteArray("size;speed;pressure;load\n1;40;1,6;3250\n")
            << "loads.csv:2: inflation pressure (column 3) is not a number";
    }
    void badRowsAreNamedByFileAndLine() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        auto files = SmallCatalogSource();
        files[file] = content;
        // The files are only written, not built, so the refusal must come from ReadCatalogSource
        // alone.
        WriteFiles(dir.path(), files);
        try {
            ReadCatalogSource(dir.path());
            QFAIL("the source must be refused");
        } catch (const BuildError& e) {
            // startsWith allows more text after the expected message, and QVERIFY2 prints the
            // actual message on failure.
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestTechnicalData)
#include "tst_technical_data.moc"
