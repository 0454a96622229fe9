// The rules of the technical data without a catalogue: the load grid a data book prints, the facts of a
// size, the comparison of sizes, the finder's tolerance bounds and the sheets' tables.
#include "sheets/PrintSheets.h"
#include "tyres/TechnicalData.h"

#include <QtTest>

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);

TechnicalData Data(std::optional<int> diameter, std::optional<int> width, QVector<LoadRow> loads = {}) {
    TechnicalData d;
    d.overallDiameter = diameter;
    d.sectionWidth = width;
    d.loads = std::move(loads);
    return d;
}

// A grid as text: "speed mark: load|load|…" per line, "-" for a missing cell.
QStringList GridText(const LoadGrid& grid) {
    QStringList lines;
    for (const LoadGrid::Line& line : grid.lines) {
        QStringList cells;
        for (const std::optional<int>& load : line.loads)
            cells << (load ? QString::number(*load) : QStringLiteral("-"));
        lines << LoadLineCaption(line) + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace

class TestTechnicalRules final : public QObject {
    Q_OBJECT
private slots:
    // Rows in any order become lines by plain rating first, then marks, each slower first; pressures ascend;
    // a pressure given as 1.2 and as 1.20000001 is one column.
    void loadGridOrdersLinesAndPressures() {
        const LoadGrid grid = MakeLoadGrid({{50, 1.6, 3000, {}},
                                            {10, 1.6, 4870, QStringLiteral("CFO")},
                                            {40, 1.2, 2760, {}},
                                            {40, 1.6, 3250, {}},
                                            {40, 0.8, 2120, {}},
                                            {50, 1.20000001, 2550, {}}});
        QCOMPARE(grid.pressures, (QVector<double>{0.8, 1.2, 1.6}));
        QCOMPARE(GridText(grid),
                 (QStringList{"40 км/ч: 2120|2760|3250", "50 км/ч: -|2550|3000", "10 км/ч CFO: -|-|4870"}));
        QVERIFY(MakeLoadGrid({}).IsEmpty());
    }

    void pressureTextFollowsLocale() {
        QCOMPARE(PressureText(1.6, kRussian), QStringLiteral("1,6"));
        QCOMPARE(PressureText(2.0, kRussian), QStringLiteral("2,0"));
        QCOMPARE(PressureText(0.85, QLocale::c()), QStringLiteral("0.85"));
    }

    // The decoded mark first, then only the dimensions the catalogue knows.
    void factsLeaveOutTheUnknown() {
        TechnicalData data = Data(1747, std::nullopt);
        data.rims = QStringLiteral("W15L, DW15L");
        const QVector<TechnicalFact> facts =
            TechnicalFacts(data, QStringLiteral("149A8/146B TL R-1W"), kRussian);
        QStringList captions;
        for (const TechnicalFact& f : facts)
            captions << f.caption + QStringLiteral(": ") + f.value;
        QCOMPARE(captions,
                 (QStringList{"Индекс нагрузки и скорости: 149A8/146B: 3250 кг, 40 км/ч; 3000 кг, 50 км/ч",
                              "Наружный диаметр: 1747 мм", "Допустимые диски: W15L, DW15L"}));
        QVERIFY(TechnicalFacts(TechnicalData{}, QStringLiteral("12PR TT"), kRussian).isEmpty());
    }

    // Rows every size leaves empty are left out; a row differs when any value does, an unknown value
    // included; the load rows are the union of both sizes' points.
    void comparisonMarksDifferences() {
        ComparedSize a{1,
                       "Trelleborg",
                       "TM900",
                       "460/85R38",
                       "149A8/146B TL",
                       38,
                       Data(1750, 466, {{40, 1.6, 3250, {}}})};
        ComparedSize b{
            2,
            "Michelin",
            "XM108",
            "460/85R38",
            "149A8/146B TL",
            38,
            Data(1750, std::nullopt, {{40, 1.6, 3250, {}}, {10, 1.6, 4870, QStringLiteral("CFO")}})};
        QStringList rows;
        for (const ComparisonRow& row : CompareSizes({a, b}, kRussian))
            rows << (row.differs ? QStringLiteral("≠ ") : QString()) + row.caption + QStringLiteral(": ") +
                        row.values.join(QStringLiteral(" | "));
        QCOMPARE(rows, (QStringList{
                           "≠ Производитель: Trelleborg | Michelin",
                           "≠ Рисунок протектора: TM900 | XM108",
                           "Типоразмер: 460/85R38 | 460/85R38",
                           "Параметры: 149A8/146B TL | 149A8/146B TL",
                           "Диаметр диска: 38\" | 38\"",
                           "Индекс нагрузки и скорости: 149A8/146B: 3250 кг, 40 км/ч; 3000 кг, 50 км/ч | "
                           "149A8/146B: 3250 кг, 40 км/ч; 3000 кг, 50 км/ч",
                           "Наружный диаметр: 1750 мм | 1750 мм",
                           "≠ Ширина профиля: 466 мм | ",
                           "Нагрузка при 1,6 бар, 40 км/ч: 3250 кг | 3250 кг",
                           "≠ Нагрузка при 1,6 бар, 10 км/ч CFO:  | 4870 кг",
                       }));
    }

    void toleranceBounds_data() {
        QTest::addColumn<int>("mm");
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        // Bounds are whole millimetres inside the tolerance: rounded up below, down above.
        QTest::newRow("exact") << 1000 << 1.5 << 985 << 1015;
        QTest::newRow("fractional") << 1747 << 1.5 << 1721 << 1773;
        QTest::newRow("width") << 466 << 5.0 << 443 << 489;
        QTest::newRow("none") << 1550 << 0.0 << 1550 << 1550;
    }
    void toleranceBounds() {
        QFETCH(int, mm);
        QFETCH(double, percent);
        QFETCH(int, low);
        QFETCH(int, high);
        QCOMPARE(ToleranceRange(mm, percent), (MillimetreRange{low, high}));
    }

    // The sheet's tables: dimensions of the sizes that have any; loads a row per size and speed under the
    // pressures of all sizes; sizes without data left out, no columns at all without rows.
    void sheetTables() {
        const QVector<SizeTechnicalData> sizes{
            {"460/85R38",
             Data(1750, 466, {{40, 1.2, 2760, {}}, {40, 1.6, 3250, {}}, {10, 1.6, 4870, "CFO"}})},
            {"16.9-38", TechnicalData{}},
            {"520/70R38", Data(1740, std::nullopt, {{40, 1.0, 2900, {}}})}};
        const SheetTable dimensions = DimensionsSheetTable(sizes);
        QCOMPARE(dimensions.header.size(), 6);
        QCOMPARE(dimensions.rows, (QVector<QStringList>{{"460/85R38", "1750", "466", "", "", ""},
                                                        {"520/70R38", "1740", "", "", "", ""}}));
        const SheetTable loads = LoadsSheetTable(sizes, kRussian);
        QCOMPARE(loads.header, (QStringList{"Типоразмер", "Скорость", "1,0 бар", "1,2 бар", "1,6 бар"}));
        QCOMPARE(loads.rows, (QVector<QStringList>{{"460/85R38", "40 км/ч", "", "2760", "3250"},
                                                   {"", "10 км/ч CFO", "", "", "4870"},
                                                   {"520/70R38", "40 км/ч", "2900", "", ""}}));
        QVERIFY(DimensionsSheetTable({{"16.9-38", TechnicalData{}}}).header.isEmpty());
        QVERIFY(LoadsSheetTable({{"16.9-38", TechnicalData{}}}).header.isEmpty());
    }

    void comparisonSheetTableMarksDifferingRows() {
        const SheetTable table = ComparisonSheetTable(
            {"A", "B"}, {{"Типоразмер", {"1", "1"}, false}, {"Ширина профиля", {"1", "2"}, true}});
        QCOMPARE(table.header, (QStringList{"", "A", "B"}));
        QCOMPARE(table.rows,
                 (QVector<QStringList>{{"Типоразмер", "1", "1"}, {"≠ Ширина профиля", "1", "2"}}));
    }
};

QTEST_GUILESS_MAIN(TestTechnicalRules)
#include "tst_technical_rules.moc"
