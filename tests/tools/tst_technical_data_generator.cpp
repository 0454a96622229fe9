// Technical data made up from a size's designation and marks (the demo's techdata.txt and loads.txt, the
// benchmarks' catalogues): plausible, consistent with the checks the source files get, and always the same.
#include "TechnicalDataGenerator.h"
#include "TestSupport.h"
#include "tyres/ServiceMarks.h"

#include <QtTest>
#include <cmath>

using namespace TestSupport;

namespace {

SizeRow sizeRow(const QString& size, const QString& liSi, const QString& pr = {}, const QString& add = {}) {
    SizeRow r;
    r.id = 7;
    r.size = size;
    auto nullable = [](const QString& v) { return v.isEmpty() ? QVariant() : QVariant(v); };
    r.liSi = nullable(liSi);
    r.pr = nullable(pr);
    r.add = nullable(add);
    return r;
}

// The load of a generated table at a speed and pressure with a mark; -1 when there is no such row.
int loadAt(const QVector<TechLoadRow>& loads, int speed, int pressure, const QString& mark = {}) {
    for (const TechLoadRow& l : loads)
        if (l.speed == speed && l.pressureHundredths == pressure && l.mark == mark)
            return l.load;
    return -1;
}

void compareIgnoringLines(QVector<TechSizeRow> read, QVector<TechSizeRow> made) {
    for (TechSizeRow& r : read)
        r.sourceLine = 0;
    QCOMPARE(read, made);
}
void compareIgnoringLines(QVector<TechLoadRow> read, QVector<TechLoadRow> made) {
    for (TechLoadRow& r : read)
        r.sourceLine = 0;
    QCOMPARE(read, made);
}

} // namespace

class TestTechnicalDataGenerator final : public QObject {
    Q_OBJECT

private slots:
    // Real sizes of each notation: the diameter from rim and section height, the load at the rated speed and
    // the kind's reference pressure the index's own.
    void sizesGiveTheirData_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("liSi");
        QTest::addColumn<QString>("pr");
        QTest::addColumn<QString>("add");
        QTest::addColumn<int>("diameter");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("rims");
        QTest::addColumn<int>("speed");    // rated: the first point of the mark; 0 when no loads
        QTest::addColumn<int>("pressure"); // hundredths of a bar
        QTest::addColumn<int>("index");
        // 38 × 25.4 + 2 × 0.85 × 460
        QTest::newRow("radial, two speeds") << "460/85R38"
                                            << "149A8/146B"
                                            << ""
                                            << "R-1W" << 1747 << 460 << "W15L, DW15L" << 40 << 160 << 149;
        // No aspect ratio: the conventional inch series, 0.9 high; pressure from the 12 plies.
        QTest::newRow("bias with ply rating") << "18.4-38"
                                              << "146A8"
                                              << "12PR"
                                              << "" << 1806 << 467 << "W15L, DW15L" << 40 << 240 << 146;
        // Written in millimetres with its overall diameter; no load index, so no loads.
        QTest::newRow("millimetre notation") << "1220х400-533"
                                             << ""
                                             << ""
                                             << "" << 1220 << 400 << "W13L, DW13L" << 0 << 0 << 0;
        QTest::newRow("radial, one point") << "650/65R42"
                                           << "168D"
                                           << ""
                                           << "" << 1912 << 650 << "W21L, DW21L" << 65 << 160 << 168;
        QTest::newRow("IF carries its load at less pressure")
            << "IF 650/85R38"
            << "179D"
            << ""
            << "R-1W" << 2070 << 650 << "W21L, DW21L" << 65 << 130 << 179;
        QTest::newRow("implement rim") << "10.0/80-15.3"
                                       << ""
                                       << "10PR"
                                       << "IMP" << 795 << 254 << "8.00x15.3" << 0 << 0 << 0;
        QTest::newRow("truck, single and dual") << "315/80R22.5"
                                                << "156/150L"
                                                << "20PR"
                                                << "" << 1076 << 315 << "10.00x22.5" << 120 << 850 << 156;
    }
    void sizesGiveTheirData() {
        QFETCH(QString, size);
        QFETCH(QString, liSi);
        QFETCH(QString, pr);
        QFETCH(QString, add);
        QFETCH(int, diameter);
        QFETCH(int, section);
        QFETCH(QString, rims);
        QFETCH(int, speed);
        QFETCH(int, pressure);
        QFETCH(int, index);
        const GeneratedTechnicalData data = GenerateTechnicalData(sizeRow(size, liSi, pr, add));
        QVERIFY(data.dimensions);
        const TechSizeRow& d = *data.dimensions;
        QCOMPARE(d.size, 7);
        QVERIFY2(d.diameter && std::abs(*d.diameter - diameter) <= 1,
                 qPrintable(QString::number(*d.diameter)));
        QCOMPARE(d.section, std::optional<int>(section));
        QCOMPARE(d.rims, rims);
        // A loaded tyre is flattened; it rolls a little less than its circumference (whole millimetres).
        QVERIFY(d.slr && *d.slr >= 0.45 * *d.diameter && *d.slr <= 0.47 * *d.diameter + 0.5);
        QVERIFY(d.rolling && *d.rolling >= 0.96 * M_PI * *d.diameter &&
                *d.rolling <= 0.98 * M_PI * *d.diameter);
        if (speed == 0) {
            QVERIFY(data.loads.isEmpty());
            return;
        }
        QCOMPARE(loadAt(data.loads, speed, pressure), int(*LoadIndexKg(index)));
    }

    // The shape of a load table, whatever the size: less pressure carries less, slower work more, and cyclic
    // work (CFO, IF, VF) most; every row as loads.txt allows it.
    void loadTablesAreConsistent_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("liSi");
        QTest::addColumn<QString>("add");
        QTest::addColumn<bool>("cyclic");
        QTest::newRow("two speeds") << "460/85R38"
                                    << "149A8/146B"
                                    << "" << false;
        QTest::newRow("CFO marked") << "600/70R30"
                                    << "165A8/162B"
                                    << "CFO" << true;
        QTest::newRow("VF") << "VF 710/60R42"
                            << "173D"
                            << "" << true;
        QTest::newRow("single and dual") << "9.5R32"
                                         << "126/121A8"
                                         << "" << false;
    }
    void loadTablesAreConsistent() {
        QFETCH(QString, size);
        QFETCH(QString, liSi);
        QFETCH(QString, add);
        QFETCH(bool, cyclic);
        const GeneratedTechnicalData data = GenerateTechnicalData(sizeRow(size, liSi, {}, add));
        QVERIFY(data.loads.size() >= 5);
        QSet<QString> keys;
        int cfo = 0;
        for (const TechLoadRow& l : data.loads) {
            QVERIFY(l.speed >= 1 && l.speed <= 200);
            QVERIFY(l.pressureHundredths >= 20 && l.pressureHundredths <= 1200);
            QVERIFY(l.load >= 10 && l.load <= 150000);
            QVERIFY(l.mark.isEmpty() || l.mark == QLatin1String("CFO") || l.mark == QLatin1String("dual"));
            QVERIFY2(
                !keys.contains(QStringLiteral("%1/%2/%3").arg(l.speed).arg(l.pressureHundredths).arg(l.mark)),
                "a row twice");
            keys.insert(QStringLiteral("%1/%2/%3").arg(l.speed).arg(l.pressureHundredths).arg(l.mark));
            cfo += l.mark == QLatin1String("CFO");
            // Against every row of the same mark: a lower pressure at the same speed carries less, a lower
            // speed at the same pressure more.
            for (const TechLoadRow& o : data.loads) {
                if (o.mark != l.mark)
                    continue;
                if (o.speed == l.speed && o.pressureHundredths < l.pressureHundredths)
                    QVERIFY(o.load < l.load);
                if (o.pressureHundredths == l.pressureHundredths && o.speed < l.speed)
                    QVERIFY(o.load > l.load);
            }
        }
        QCOMPARE(cfo, cyclic ? 1 : 0);
        // The generator gives the same table every time.
        QCOMPARE(GenerateTechnicalData(sizeRow(size, liSi, {}, add)).loads, data.loads);
    }

    void textsThatAreNoSizeGiveNothing() {
        for (const char* text : {"", "Колесо в сборе", "16.9"}) {
            const GeneratedTechnicalData data =
                GenerateTechnicalData(sizeRow(QString::fromUtf8(text), "149A8"));
            QVERIFY2(!data.dimensions && data.loads.isEmpty(), text);
        }
    }

    // The builder's --write-technical-data writes the two files beside the tables; read back, they hold what
    // the generator made, and a second run needs to be told to replace them.
    void writtenFilesReadBack() {
        QTemporaryDir dir;
        WriteFiles(dir.path(), SmallCatalogSource());
        const WrittenTechnicalData written = WriteGeneratedTechnicalData(dir.path(), false);
        CatalogSource expected = ReadCatalogSource(dir.path());
        QVERIFY(written.sizes > 5 && written.loads > 5);
        QCOMPARE(expected.techSizes.size(), written.sizes);
        QCOMPARE(expected.techLoads.size(), written.loads);
        const QVector<TechSizeRow> readSizes = expected.techSizes;
        const QVector<TechLoadRow> readLoads = expected.techLoads;
        AddGeneratedTechnicalData(expected);
        compareIgnoringLines(readSizes, expected.techSizes);
        compareIgnoringLines(readLoads, expected.techLoads);
        QVERIFY(
            ReadBytes(dir.filePath(QStringLiteral("loads.txt")))
                .startsWith("# Generated by KalveroCatalogBuilder --write-technical-data from each size's"));

        const QByteArray before = ReadBytes(dir.filePath(QStringLiteral("techdata.txt")));
        try {
            WriteGeneratedTechnicalData(dir.path(), false);
            QFAIL("existing files were replaced");
        } catch (const BuildError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("the source folder holds techdata.txt already")),
                     qPrintable(e.message()));
        }
        QCOMPARE(WriteGeneratedTechnicalData(dir.path(), true).loads, written.loads);
        QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("techdata.txt"))), before);
    }

    // The benchmarks' made-up catalogue carries the same data for every size.
    void syntheticCatalogueCarriesGeneratedData() {
        const CatalogSource synthetic = SyntheticCatalog(30, 4);
        CatalogSource regenerated = synthetic;
        AddGeneratedTechnicalData(regenerated);
        QCOMPARE(synthetic.techSizes.size(), synthetic.sizes.size());
        QVERIFY(synthetic.techLoads.size() >= synthetic.sizes.size());
        QCOMPARE(synthetic.techSizes, regenerated.techSizes);
        QCOMPARE(synthetic.techLoads, regenerated.techLoads);
    }
};

QTEST_GUILESS_MAIN(TestTechnicalDataGenerator)
#include "tst_technical_data_generator.moc"
