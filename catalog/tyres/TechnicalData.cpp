/*
 * Turns one tyre size's technical data into display forms: a load grid for the data-book table,
 * captioned fact lines for the detail panel, side-by-side rows for comparing sizes, and millimetre
 * bounds for the replacement finder. Pressures are keyed everywhere as rounded hundredths of a
 * bar, so the same stored value always lands in the same column or row even with double noise.
 * CompareSizes reuses DimensionFacts and MarkFact, so its rows carry the same captions and
 * formatting as TechnicalFacts. The functions share no state and need no call order.
 */
#include "TechnicalData.h"

#include "ServiceMarks.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <tuple>

// Works in three passes over the rows: collect the distinct pressures, collect the distinct lines,
// then drop each load into its (line, column) cell. Cells no row fills stay empty optionals, and
// no rows give an empty grid.
LoadGrid MakeLoadGrid(const QVector<LoadRow>& rows) {
    LoadGrid grid;
    // Pressures as whole hundredths of a bar: the stored NUMERIC(5,2) values, compared without binary noise.
    QVector<int> pressures;
    for (const LoadRow& row : rows) {
        // 1.6 bar becomes 160 and 0.85 becomes 85.
        const int hundredths = int(std::lround(row.pressureBar * 100));
        if (!pressures.contains(hundredths))
            pressures << hundredths;
    }
    std::sort(pressures.begin(), pressures.end());
    for (int p : std::as_const(pressures))
        grid.pressures << p / 100.0;

    // The map's key order becomes the line order. Unmarked lines come first, then marks in string
    // order, each ordered by ascending speed. The value is filled with the line index in the next
    // loop.
    QMap<std::tuple<bool, QString, int>, int> lineOf; // (marked, mark, speed) -> line
    for (const LoadRow& row : rows)
        lineOf.insert({!row.mark.isEmpty(), row.mark, row.speedKmh}, 0);
    // Numbers the lines in key order and writes each index back into the map, so the third pass
    // can look up a row's line.
    for (auto it = lineOf.begin(); it != lineOf.end(); ++it) {
        it.value() = int(grid.lines.size());
        LoadGrid::Line line;
        line.mark = std::get<1>(it.key());
        line.speedKmh = std::get<2>(it.key());
        line.loads.resize(pressures.size());
        grid.lines << line;
    }
    for (const LoadRow& row : rows) {
        const int line = lineOf.value({!row.mark.isEmpty(), row.mark, row.speedKmh});
        // The index is never -1, because the first pass collected every rounded pressure.
        const int column = int(pressures.indexOf(int(std::lround(row.pressureBar * 100))));
        // If two rows share mark, speed and pressure, the later one overwrites the earlier.
        grid.lines[line].loads[column] = row.loadKg;
    }
    return grid;
}

QString PressureText(double bar, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // As data books print it: one decimal at least ("1,0"), two where the value has them ("0,85").
    const int hundredths = int(std::lround(bar * 100));
    // 1.6 gives 160, and 160 % 10 == 0 gives one decimal: "1,6" in a Russian locale. 1.0 gives
    // "1,0". 0.85 gives 85, and 85 % 10 == 5 gives two decimals: "0,85".
    return plain.toString(hundredths / 100.0, 'f', hundredths % 10 == 0 ? 1 : 2);
}

QString LoadLineCaption(const LoadGrid::Line& line) {
    QString caption = QStringLiteral("%1 км/ч").arg(line.speedKmh);
    if (!line.mark.isEmpty())
        caption += QLatin1Char(' ') + line.mark;
    return caption;
}

namespace {

QString Millimetres(const std::optional<int>& value) {
    // An unknown value yields an empty string, which TechnicalFacts and CompareSizes take as
    // "leave out".
    return value ? QStringLiteral("%1 мм").arg(*value) : QString();
}

// Always returns the same five facts in the same order, empty values included. CompareSizes
// indexes these by position, so adding or reordering entries changes its rows too.
QVector<TechnicalFact> DimensionFacts(const TechnicalData& data) {
    return {{QStringLiteral("Наружный диаметр"), Millimetres(data.overallDiameter)},
            {QStringLiteral("Ширина профиля"), Millimetres(data.sectionWidth)},
            {QStringLiteral("Статический радиус"), Millimetres(data.staticLoadedRadius)},
            {QStringLiteral("Окружность качения"), Millimetres(data.rollingCircumference)},
            {QStringLiteral("Допустимые диски"), data.rims}};
}

QString MarkFact(const QString& parameterText, const QLocale& locale) {
    const std::optional<ServiceMark> mark = FindServiceMark(parameterText);
    // Empty when the parameter text holds no service mark, so callers can drop the fact.
    return mark ? ServiceMarkText(*mark, locale) : QString();
}

} // namespace

QVector<TechnicalFact> TechnicalFacts(const TechnicalData& data, const QString& parameterText,
                                      const QLocale& locale) {
    QVector<TechnicalFact> facts;
    const QString mark = MarkFact(parameterText, locale);
    if (!mark.isEmpty())
        facts.append({QStringLiteral("Индекс нагрузки и скорости"), mark});
    // Dimensions whose value is empty, such as unknown sizes or no rims, are skipped.
    for (const TechnicalFact& fact : DimensionFacts(data))
        if (!fact.value.isEmpty())
            facts << fact;
    return facts;
}

QVector<ComparisonRow> CompareSizes(const QVector<ComparedSize>& sizes, const QLocale& locale) {
    QVector<ComparisonRow> rows;
    // Drops a row when every value is empty, including when there are no sizes at all. Marks the
    // row as differing when any value differs from the first, so a single size never differs.
    const auto add = [&rows](const QString& caption, const QStringList& values) {
        if (std::all_of(values.begin(), values.end(), [](const QString& v) { return v.isEmpty(); }))
            return;
        const bool differs =
            std::any_of(values.begin(), values.end(), [&](const QString& v) { return v != values.front(); });
        rows.append({caption, values, differs});
    };
    // Builds one value per size, in the order of sizes, so each column of a row belongs to the
    // same size.
    const auto each = [&sizes](auto value) {
        QStringList values;
        for (const ComparedSize& size : sizes)
            values << value(size);
        return values;
    };
    add(QStringLiteral("Производитель"), each([](const ComparedSize& s) { return s.maker; }));
    add(QStringLiteral("Рисунок протектора"), each([](const ComparedSize& s) { return s.pattern; }));
    add(QStringLiteral("Типоразмер"), each([](const ComparedSize& s) { return s.size; }));
    add(QStringLiteral("Параметры"), each([](const ComparedSize& s) { return s.parameters.simplified(); }));
    add(QStringLiteral("Диаметр диска"), each([&locale](const ComparedSize& s) {
            // A rim of 28 gives 28" and a rim of 15.3 gives "15,3"" in a Russian locale. A rim of
            // zero or below counts as unknown.
            return s.rimInches > 0 ? locale.toString(s.rimInches, 'f', QLocale::FloatingPointShortest) +
                                         QStringLiteral("\"")
                                   : QString();
        }));
    add(QStringLiteral("Индекс нагрузки и скорости"),
        each([&locale](const ComparedSize& s) { return MarkFact(s.parameters, locale); }));
    // An empty TechnicalData is used only for the count and captions. The values come from each
    // size's own data.
    const int dimensions = int(DimensionFacts(TechnicalData{}).size());
    for (int i = 0; i < dimensions; ++i)
        add(DimensionFacts(TechnicalData{})[i].caption,
            each([i](const ComparedSize& s) { return DimensionFacts(s.data)[i].value; }));

    // Every (mark, speed, pressure) any size has, in the grid's order: plain rating first, slower first,
    // lower pressure first.
    using Point = std::tuple<bool, QString, int, int>; // marked, mark, speed, pressure in hundredths
    // Gathers every load point of all sizes. The map orders them as MakeLoadGrid orders its lines,
    // with pressure ascending last, so the load rows read like the grid.
    QMap<Point, bool> points;
    for (const ComparedSize& size : sizes)
        for (const LoadRow& row : size.data.loads)
            points.insert(
                {!row.mark.isEmpty(), row.mark, row.speedKmh, int(std::lround(row.pressureBar * 100))}, true);
    for (auto it = points.cbegin(); it != points.cend(); ++it) {
        const auto& [marked, mark, speed, pressure] = it.key();
        QString caption = QStringLiteral("Нагрузка при %1 бар, %2 км/ч")
                              .arg(PressureText(pressure / 100.0, locale))
                              .arg(speed);
        if (marked)
            caption += QLatin1Char(' ') + mark;
        // Each size shows the load of its first row matching mark, speed and rounded pressure, or
        // empty if it has none.
        add(caption, each([&](const ComparedSize& s) {
                for (const LoadRow& row : s.data.loads)
                    if (row.mark == mark && row.speedKmh == speed &&
                        std::lround(row.pressureBar * 100) == pressure)
                        return QStringLiteral("%1 кг").arg(row.loadKg);
                return QString();
            }));
    }
    return rows;
}

// Low is rounded up and high rounded down, so both bounds stay within the tolerance. For example,
// 1747 mm at 1.5 %: 15 tenths give 1747*985 = 1720795, which rounds up to 1721, and 1747*1015 =
// 1773205, which rounds down to 1773.
MillimetreRange ToleranceRange(int millimetres, double percent) {
    // Tenths of a per cent in whole numbers, so 1.5 % of 1000 mm gives exactly 985..1015.
    const qint64 tenths = qRound64(percent * 10);
    const qint64 low = qint64(millimetres) * (1000 - tenths);
    const qint64 high = qint64(millimetres) * (1000 + tenths);
    return {int((low + 999) / 1000), int(high / 1000)};
}
