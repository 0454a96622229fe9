// Size designations in the usual notations, their equivalents, and what a size search asks the database.
#include "tyres/TyreSize.h"

#include <QtTest>

// The enums must be metatypes to serve as test data columns and to be read with QFETCH.
Q_DECLARE_METATYPE(WidthUnit)
Q_DECLARE_METATYPE(Construction)

class TestTyreSize final : public QObject {
    Q_OBJECT
private slots:
    // overall stays 0 for notations that carry no overall diameter.
    void parsesSizes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<WidthUnit>("unit");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<Construction>("construction");
        QTest::addColumn<double>("rim");
        QTest::addColumn<double>("overall");
        // Short local names keep each data row on one line.
        const auto in = WidthUnit::Inch;
        const auto mm = WidthUnit::Millimetre;
        const auto R = Construction::Radial;
        const auto B = Construction::Bias;
        const auto U = Construction::Unknown;
        // "R" gives Radial, "-" gives Bias, and a blank alone gives Unknown (see the "16.9 28"
        // row).
        QTest::newRow("16.9R28") << "16.9R28" << 16.9 << in << 0.0 << R << 28.0 << 0.0;
        QTest::newRow("16.9-28") << "16.9-28" << 16.9 << in << 0.0 << B << 28.0 << 0.0;
        QTest::newRow("16.9 R 28") << "16.9 R 28" << 16.9 << in << 0.0 << R << 28.0 << 0.0;
        QTest::newRow("16,9R28") << "16,9R28" << 16.9 << in << 0.0 << R << 28.0 << 0.0;
        // A width of 100 or more is read as millimetres with its aspect; smaller widths are
        // inches, with aspect 0 unless one is written, as in 10.0/80-15.3.
        QTest::newRow("420/85R28") << "420/85R28" << 420.0 << mm << 85.0 << R << 28.0 << 0.0;
        QTest::newRow("420/85 R28 IND") << "420/85 R28 IND" << 420.0 << mm << 85.0 << R << 28.0 << 0.0;
        QTest::newRow("650/65R42") << "650/65R42" << 650.0 << mm << 65.0 << R << 42.0 << 0.0;
        QTest::newRow("10.0/80-15.3") << "10.0/80-15.3" << 10.0 << in << 80.0 << B << 15.3 << 0.0;
        QTest::newRow("7.50-16") << "7.50-16" << 7.5 << in << 0.0 << B << 16.0 << 0.0;
        QTest::newRow("23.5R25") << "23.5R25" << 23.5 << in << 0.0 << R << 25.0 << 0.0;
        // In flotation notation the first number is the overall diameter: 31 inches overall, 15.5
        // wide, 15 rim.
        QTest::newRow("31x15.50-15") << "31x15.50-15" << 15.5 << in << 0.0 << B << 15.0 << 31.0;
        // Spellings met in practice.
        QTest::newRow("lower case, blanks around") << "  16.9r28 " << 16.9 << in << 0.0 << R << 28.0 << 0.0;
        // The Cyrillic letter in place of R still gives Radial.
        QTest::newRow("Cyrillic Р") << QString::fromUtf8("420/85Р28") << 420.0 << mm << 85.0 << R << 28.0
                                    << 0.0;
        QTest::newRow("Cyrillic х, radial flotation")
            << QString::fromUtf8("31х15,50R15") << 15.5 << in << 0.0 << R << 15.0 << 31.0;
        // Text after the rim, such as a load index, is ignored.
        QTest::newRow("load index after the rim")
            << "315/80R22.5 156/150L" << 315.0 << mm << 80.0 << R << 22.5 << 0.0;
        // Low section "L" is accepted before R or "-".
        QTest::newRow("low section radial") << "28LR26" << 28.0 << in << 0.0 << R << 26.0 << 0.0;
        QTest::newRow("low section bias") << "30.5L-32" << 30.5 << in << 0.0 << B << 32.0 << 0.0;
        QTest::newRow("VF prefix") << "VF480/80R50" << 480.0 << mm << 80.0 << R << 50.0 << 0.0;
        QTest::newRow("blank only: construction unknown")
            << "16.9 28" << 16.9 << in << 0.0 << U << 28.0 << 0.0;
        QTest::newRow("100 and above is millimetres")
            << "100/50-10" << 100.0 << mm << 50.0 << B << 10.0 << 0.0;
        // Wholly in millimetres: overall x width - rim, the rim read as the inch rim it stands for.
        QTest::newRow("mm rim, Cyrillic х")
            << QString::fromUtf8("1220х400-533") << 400.0 << mm << 0.0 << B << 21.0 << 1220.0;
        QTest::newRow("mm rim, Latin x") << "1100x400-533" << 400.0 << mm << 0.0 << B << 21.0 << 1100.0;
        QTest::newRow("mm rim, multiplication sign")
            << QString::fromUtf8("1300×530-533") << 530.0 << mm << 0.0 << B << 21.0 << 1300.0;
        QTest::newRow("mm rim 508 is 20 inches")
            << QString::fromUtf8("1200х500-508") << 500.0 << mm << 0.0 << B << 20.0 << 1200.0;
        QTest::newRow("mm rim, blanks, upper case, words after")
            << QString::fromUtf8(" 1200 Х 500 - 508 156F ") << 500.0 << mm << 0.0 << B << 20.0 << 1200.0;
        QTest::newRow("mm rim, radial") << "1260x425R533" << 425.0 << mm << 0.0 << R << 21.0 << 1260.0;
        QTest::newRow("mm rim 572 is 22.5 inches")
            << "1050x315-572" << 315.0 << mm << 0.0 << B << 22.5 << 1050.0;
    }
    void parsesSizes() {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(WidthUnit, unit);
        QFETCH(double, aspect);
        QFETCH(Construction, construction);
        QFETCH(double, rim);
        QFETCH(double, overall);
        const TyreSize s = ParseTyreSize(text);
        QVERIFY(s.valid);
        QCOMPARE(s.width, width);
        QCOMPARE(s.unit, unit);
        QCOMPARE(s.aspect, aspect);
        QCOMPARE(s.construction, construction);
        QCOMPARE(s.rim, rim);
        QCOMPARE(s.overall, overall);
        // The expectation comes from overall, and 100 or more marks the millimetre-rim rows; the
        // flotation rows' 31 is below it, so they stay false.
        QCOMPARE(s.rimInMillimetres, overall >= 100);
    }

    void rejectsTextsThatAreNoSize_data() {
        QTest::addColumn<QString>("text");
        // Each text names its own row; each must be rejected whole, not read partly.
        for (const char* t :
             {"", "   ", "abc", "16.9", "R28", "16.9R", "420/R28", "/85R28", "16.9R28.75", "16.9R285", "0R28",
              "16.9R2", "420/5R28", "420/85R28x", "16.9RR28", "16..9R28", "12x16.9R28", "R 16.9 28",
              "16.9R28; drop table p_size",
              // Millimetre rims: no inch rim near, overall within the rim, a width not in millimetres, no
              // rim.
              "1200x500-525", "500x400-533", "1200x50-508", "1200x500-5080", "1200x500-", "1200x500 508"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void rejectsTextsThatAreNoSize() {
        QFETCH(QString, text);
        // An invalid text gives an inactive search and an empty clause, so appending that clause
        // to a statement changes nothing.
        QVERIFY(!ParseTyreSize(text).valid);
        QVERIFY(!MakeSizeSearch(text).active());
        QVERIFY(SizeSearchClause(MakeSizeSearch(text)).isEmpty());
    }

    void equivalenceTable() {
        // Of the five lines with content, only two make pairs. Tab or space runs split the fields,
        // text after "#" is dropped, and "broken line" and the three-field "12.4 320/85 9" line
        // are skipped.
        const QVector<SizeEquivalent> table = ParseSizeEquivalents(QStringLiteral(
            "# comment\n\n16.9\t420/85\n18.4   480/80  # trailing comment\nbroken line\n12.4 320/85 9\n"));
        QCOMPARE(table.size(), 2);
        QCOMPARE(table[0].numeric.width, 16.9);
        // The numeric side of a pair has no aspect.
        QCOMPARE(table[0].numeric.aspect, 0.0);
        QCOMPARE(table[0].metric.width, 420.0);
        QCOMPARE(table[0].metric.aspect, 85.0);
        QCOMPARE(table[1].metric.width, 480.0);
        // The shipped table holds the common pairs.
        const QVector<SizeEquivalent>& shipped = ShippedSizeEquivalents();
        auto has = [&](double numeric, double metric, double aspect) {
            for (const SizeEquivalent& e : shipped)
                if (e.numeric.width == numeric && e.metric.width == metric && e.metric.aspect == aspect)
                    return true;
            return false;
        };
        // The shipped table is read from the application; these three pairs must be in it.
        QVERIFY(has(16.9, 420, 85));
        QVERIFY(has(18.4, 480, 80));
        QVERIFY(has(12.4, 320, 85));
    }

    // What the database is asked: the rim, and the stored widths (inches as nprotwidth millimetres).
    void searchClauses_data() {
        // Every clause starts with " and ", so it can be appended to an existing condition.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clause");
        // Inch widths are stored as width × 2.54 to two decimals: 16.9 × 2.54 = 42.926, written
        // 42.930. Each metric equivalent also checks the aspect in the designation text, here 420
        // with '/85' or with '/80'. The in list names 420 once and serves as a first filter before
        // the exact alternatives.
        QTest::newRow("numeric finds its metric equivalents")
            << "16.9R28"
            << " and p_size.nDiskSize = 28.0 and p_size.nprotwidth in (42.930, 420.000) and "
               "(p_size.nprotwidth = "
               "42.930 or p_size.nprotwidth = 420.000 and p_size.cnm_size containing '/85' or "
               "p_size.nprotwidth "
               "= 420.000 and p_size.cnm_size containing '/80')";
        QTest::newRow("metric finds its numeric equivalent")
            << "420/85 R28 IND"
            << " and p_size.nDiskSize = 28.0 and p_size.nprotwidth in (420.000, 42.930) and "
               "(p_size.nprotwidth = "
               "420.000 and p_size.cnm_size containing '/85' or p_size.nprotwidth = 42.930)";
        // 18.4 × 2.54 = 46.736, written 46.740.
        QTest::newRow("18.4R38 <-> 480/80R38")
            << "480/80R38"
            << " and p_size.nDiskSize = 38.0 and p_size.nprotwidth in (480.000, 46.740) and "
               "(p_size.nprotwidth = "
               "480.000 and p_size.cnm_size containing '/80' or p_size.nprotwidth = 46.740)";
        // With an aspect written, the size alone still gets the bracketed group with its aspect
        // check: 10.0 × 2.54 = 25.400.
        QTest::newRow("no equivalent: the size alone")
            << "10.0/80-15.3"
            << " and p_size.nDiskSize = 15.3 and p_size.nprotwidth in (25.400) and (p_size.nprotwidth = "
               "25.400 "
               "and p_size.cnm_size containing '/80')";
        // Without an aspect, only the in list is needed: 15.5 × 2.54 = 39.370, and for 7.50-16
        // below 7.5 × 2.54 = 19.050.
        QTest::newRow("flotation: the width")
            << "31x15.50-15"
            << " and p_size.nDiskSize = 15.0 and p_size.nprotwidth in (39.370)";
        QTest::newRow("7.50-16") << "7.50-16"
                                 << " and p_size.nDiskSize = 16.0 and p_size.nprotwidth in (19.050)";
        // A millimetre size keeps its width as stored and asks for its inch rim, 21.0 for 533.
        QTest::newRow("mm rim: the width on its inch rim")
            << QString::fromUtf8("1220х400-533")
            << " and p_size.nDiskSize = 21.0 and p_size.nprotwidth in (400.000)";
        QTest::newRow("mm rim 508") << QString::fromUtf8("1200х500-508")
                                    << " and p_size.nDiskSize = 20.0 and p_size.nprotwidth in (500.000)";
        // 610 mm is the 24 in rim (24 × 25.4 = 609.6), and the table's inch equivalent adds 14.00
        // × 2.54 = 35.560.
        QTest::newRow("mm rim finds the table's inch equivalent")
            << "1370x385-610"
            << " and p_size.nDiskSize = 24.0 and p_size.nprotwidth in (385.000, 35.560)";
    }
    void searchClauses() {
        QFETCH(QString, text);
        QFETCH(QString, clause);
        QCOMPARE(SizeSearchClause(MakeSizeSearch(text)), clause);
    }

    // The sizes table marks the rows the clause would find.
    void matchesStoredRows_data() {
        // A stored row is tested in memory with the same rules as the clause, so marked rows and
        // found rows agree.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("nprotwidth");
        QTest::addColumn<QVariant>("ndisksize");
        QTest::addColumn<QString>("cnmSize");
        QTest::addColumn<bool>("match");
        QTest::newRow("same notation") << "16.9R28" << QVariant(42.93) << QVariant(28.0) << "16.9R28" << true;
        QTest::newRow("bias row for a radial search")
            << "16.9R28" << QVariant(42.93) << QVariant(28.0) << "16.9-28" << true;
        QTest::newRow("metric equivalent")
            << "16.9R28" << QVariant(420.0) << QVariant(28.0) << "420/85R28" << true;
        // Same width and rim, but the aspect in the designation differs, so the row does not
        // match.
        QTest::newRow("same width, other aspect")
            << "420/85R28" << QVariant(420.0) << QVariant(28.0) << "420/70R28" << false;
        QTest::newRow("numeric equivalent")
            << "420/85R28" << QVariant(42.93) << QVariant(28.0) << "16.9R28" << true;
        QTest::newRow("other rim") << "420/85R28" << QVariant(42.93) << QVariant(30.0) << "16.9R30" << false;
        QTest::newRow("decimal rim") << "10.0/80-15.3" << QVariant(25.4) << QVariant(15.3) << "10.0/80-15.3"
                                     << true;
        // A stored width that is null never matches.
        QTest::newRow("null width") << "16.9R28" << QVariant() << QVariant(28.0) << "16.9R28" << false;
        QTest::newRow("no size") << "abc" << QVariant(42.93) << QVariant(28.0) << "16.9R28" << false;
        QTest::newRow("mm rim, stored the same way") << QString::fromUtf8("1200х500-508") << QVariant(500.0)
                                                     << QVariant(20.0) << "1200x500-508" << true;
        QTest::newRow("mm rim, a metric size of that width and rim")
            << "1260x425-533" << QVariant(425.0) << QVariant(21.0) << "425/85R21" << true;
        // The inch row 14.00-24 is stored with width 35.56 on rim 24, so it matches the
        // 1370x385-610 search.
        QTest::newRow("mm rim, inch equivalent")
            << "1370x385-610" << QVariant(35.56) << QVariant(24.0) << "14.00-24" << true;
        QTest::newRow("mm rim, other rim")
            << "1220x400-533" << QVariant(400.0) << QVariant(20.0) << "1220x400-508" << false;
    }
    void matchesStoredRows() {
        QFETCH(QString, text);
        QFETCH(QVariant, nprotwidth);
        QFETCH(QVariant, ndisksize);
        QFETCH(QString, cnmSize);
        QFETCH(bool, match);
        // Stored values are passed as QVariants so that a null column can be tested.
        QCOMPARE(SizeMatchesSearch(MakeSizeSearch(text), nprotwidth, ndisksize, cnmSize), match);
    }
};

QTEST_GUILESS_MAIN(TestTyreSize)

#include "tst_tyre_size.moc"
