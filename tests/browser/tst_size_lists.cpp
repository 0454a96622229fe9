/*
 * Checks the list entries for tread width and rim diameter, formatted per locale, and the numbers
 * they read back as. WidthEntry turns a stored width text into an inch entry below 100 or a
 * millimetre entry from 100 up. It gives no entry for texts with redundant or off-grid decimals,
 * and for text that is not a number. DiameterEntry shows a double with at most one decimal, and
 * RimDiameterOfEntry parses that entry back. The last test walks every storable width and requires
 * TreadWidthNumber, TreadWidthHundredths, WidthEntry and TreadWidthOfEntry to agree in whole
 * hundredths on both locales.
 */
#include "CatalogSource.h"
#include "tyres/SizeLists.h"
#include "tyres/TyreSize.h"

#include <QtTest>

namespace {
// Russian writes decimal commas and English (US) decimal points; each test runs its cases under
// both.
const QLocale kComma(QLocale::Russian, QLocale::Russia);
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);
} // namespace

class TestSizeLists final : public QObject {
    Q_OBJECT
private slots:
    void widthEntry_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("stored");
        // Null and empty differ here: a null QString means WidthEntry must return nullopt.
        QTest::addColumn<QString>("entry"); // null: skipped
        QTest::newRow("comma 16.9") << kComma << "16.9"
                                    << "16,9\"";
        QTest::newRow("comma 405") << kComma << "405"
                                   << "405 мм";
        // "10.0", "11.50", "16.00" and "10.05" all give no entry, while "10", "11.5" and "16.9"
        // do.
        QTest::newRow("comma 10.0 skipped") << kComma << "10.0" << QString();
        QTest::newRow("comma 10") << kComma << "10"
                                  << "10\"";
        QTest::newRow("comma 11.50 skipped") << kComma << "11.50" << QString();
        QTest::newRow("comma 11.5") << kComma << "11.5"
                                    << "11,5\"";
        QTest::newRow("comma 16.00 skipped") << kComma << "16.00" << QString();
        QTest::newRow("comma 10.05 skipped") << kComma << "10.05" << QString();
        // The cut-off lies at 100: "100" reads as millimetres, while "99.5" is still inches.
        QTest::newRow("comma 100 is millimetres") << kComma << "100"
                                                  << "100 мм";
        QTest::newRow("comma 99.5 is inches") << kComma << "99.5"
                                              << "99,5\"";
        // Even under the Russian locale, 1250 mm is written without a group separator.
        QTest::newRow("comma 1250 no grouping") << kComma << "1250"
                                                << "1250 мм";
        QTest::newRow("comma not a number") << kComma << "abc" << QString();
        QTest::newRow("point 16.9") << kPoint << "16.9"
                                    << "16.9\"";
        QTest::newRow("point 11.5") << kPoint << "11.5"
                                    << "11.5\"";
        QTest::newRow("point 405") << kPoint << "405"
                                   << "405 мм";
        QTest::newRow("point 10.0 skipped") << kPoint << "10.0" << QString();
        QTest::newRow("point 99.5") << kPoint << "99.5"
                                    << "99.5\"";
    }
    void widthEntry() {
        QFETCH(QLocale, locale);
        QFETCH(QString, stored);
        QFETCH(QString, entry);
        const std::optional<QString> got = WidthEntry(stored, locale);
        // Whether an entry exists must match whether one is expected; the texts are compared only
        // when both exist.
        QCOMPARE(got.has_value(), !entry.isNull());
        if (got)
            QCOMPARE(*got, entry);
    }

    void diameterEntry_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("entry");
        // The float-to-double value is not exactly 15.3, yet its entry must still show one decimal
        // and read back as 15.3.
        const double noisy = double(15.3f); // reads 15.3000001907349 in general format
        QTest::newRow("comma single-precision 15.3") << kComma << noisy << "15,3\"";
        QTest::newRow("comma 15.3") << kComma << 15.3 << "15,3\"";
        QTest::newRow("comma 24.5") << kComma << 24.5 << "24,5\"";
        QTest::newRow("comma 24") << kComma << 24.0 << "24\"";
        QTest::newRow("point single-precision 15.3") << kPoint << noisy << "15.3\"";
        QTest::newRow("point 24.5") << kPoint << 24.5 << "24.5\"";
        QTest::newRow("point 24") << kPoint << 24.0 << "24\"";
    }
    void diameterEntry() {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(QString, entry);
        // Whole values drop the decimal: 24.0 shows as 24", while 24.5 keeps one place, with the
        // locale's separator.
        QCOMPARE(DiameterEntry(value, locale), entry);
        // Read back, the entry is the number it shows (here the one decimal), which the diameter filter asks
        // for.
        QCOMPARE(RimDiameterOfEntry(entry, locale),
                 std::optional<double>(QString::number(value, 'f', 1).toDouble()));
    }

    // Every tread width the builder can store, as its source writes it: 1" to 99.75" in quarter inches (on a
    // quarter the inch width in millimetres lands on a rounding tie: 7.25" is 18.415 mm, stored 18.42) and
    // millimetre widths. The list's entry for it, read back on either locale, is exactly the number the
    // builder stores for that width, and the width filter asks for that number.
    void everyStorableWidthReadsBackAsStored_data() {
        QTest::addColumn<QString>("stored");
        // Indexed by quarters % 4. For example, quarters = 29 gives "7" + ".25" = "7.25".
        const char* const quarterText[] = {"", ".25", ".5", ".75"};
        // Quarters from 4 to 399 cover 1" through 99.75".
        for (int quarters = 4; quarters < 100 * 4; ++quarters) {
            const QString inches = QString::number(quarters / 4) + QLatin1String(quarterText[quarters % 4]);
            QTest::newRow(qPrintable(inches + QStringLiteral(" inch"))) << inches;
        }
        // Millimetre widths from 100 to 1500 in steps of 5.
        for (int millimetres = 100; millimetres <= 1500; millimetres += 5)
            QTest::newRow(qPrintable(QStringLiteral("%1 mm").arg(millimetres)))
                << QString::number(millimetres);
        // These widths carry more than two decimals. The test only asks that every function round
        // them the same way TreadWidthNumber does.
        for (const char* millimetres : {"405.5", "710.25", "1000.125", "1000.135"})
            QTest::newRow(millimetres) << QString::fromLatin1(millimetres);
    }
    void everyStorableWidthReadsBackAsStored() {
        QFETCH(QString, stored);
        // The builder's number is the reference that every other conversion must match.
        const QString builderNumber = TreadWidthNumber(stored);
        QVERIFY(!builderNumber.isEmpty());
        // Scaling to integer hundredths makes the later comparisons exact; for example, 18.42
        // gives 1842.
        const qint64 builderHundredths = qRound64(builderNumber.toDouble() * 100);
        QCOMPARE(TreadWidthHundredths(stored), std::optional<qint64>(builderHundredths));
        // Under each locale the entry must exist and parse back, with that same locale, to the
        // builder's hundredths.
        for (const QLocale& locale : {kComma, kPoint}) {
            const std::optional<QString> entry = WidthEntry(stored, locale);
            QVERIFY2(entry, qPrintable(stored));
            QCOMPARE(TreadWidthOfEntry(*entry, locale), std::optional<qint64>(builderHundredths));
        }
    }
};

// No widgets are needed, so a QCoreApplication runs the tests.
QTEST_GUILESS_MAIN(TestSizeLists)
#include "tst_size_lists.moc"
