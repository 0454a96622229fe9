/*
 * Decodes the load index and speed symbol moulded on a tyre from a sizes table's parameter text
 * and puts them into words for a tool tip and a screen reader. Two constant tables hold the
 * lookups: load index to tenths of a kilogram, speed symbol to km/h. Point joins one lookup from
 * each table into a ServicePoint and fails if either lookup fails. DecodeServiceMark tries three
 * whole-word patterns on one word, and FindServiceMark scans the text for the first word that
 * decodes and notes "CFO". ServiceMarkText formats the result per kind, and ParameterNote and
 * ParameterAccessibleText chain these steps for one cell.
 */
#include "ServiceMarks.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>

namespace {

// Tenths of a kilogram, so the few fractional loads of the low indices stay exact.
// clang-format off
constexpr std::array<int, 280> kLoadTenthsKg{
    // 0..19
    450, 462, 475, 487, 500, 515, 530, 545, 560, 580, 600, 615, 630, 650, 670, 690, 710, 730, 750, 775,
    // 20..39
    800, 825, 850, 875, 900, 925, 950, 975, 1000, 1030, 1060, 1090, 1120, 1150, 1180, 1210, 1250, 1280, 1320,
    1360,
    // 40..59
    1400, 1450, 1500, 1550, 1600, 1650, 1700, 1750, 1800, 1850, 1900, 1950, 2000, 2060, 2120, 2180, 2240, 2300,
    2360, 2430,
    // 60..79
    2500, 2570, 2650, 2720, 2800, 2900, 3000, 3070, 3150, 3250, 3350, 3450, 3550, 3650, 3750, 3870, 4000, 4120,
    4250, 4370,
    // 80..99
    4500, 4620, 4750, 4870, 5000, 5150, 5300, 5450, 5600, 5800, 6000, 6150, 6300, 6500, 6700, 6900, 7100, 7300,
    7500, 7750,
    // 100..119
    8000, 8250, 8500, 8750, 9000, 9250, 9500, 9750, 10000, 10300, 10600, 10900, 11200, 11500, 11800, 12150,
    12500, 12850, 13200, 13600,
    // 120..139
    14000, 14500, 15000, 15500, 16000, 16500, 17000, 17500, 18000, 18500, 19000, 19500, 20000, 20600, 21200,
    21800, 22400, 23000, 23600, 24300,
    // 140..159
    25000, 25750, 26500, 27250, 28000, 29000, 30000, 30750, 31500, 32500, 33500, 34500, 35500, 36500, 37500,
    38750, 40000, 41250, 42500, 43750,
    // 160..179
    45000, 46250, 47500, 48750, 50000, 51500, 53000, 54500, 56000, 58000, 60000, 61500, 63000, 65000, 67000,
    69000, 71000, 73000, 75000, 77500,
    // 180..199
    80000, 82500, 85000, 87500, 90000, 92500, 95000, 97500, 100000, 103000, 106000, 109000, 112000, 115000,
    118000, 121500, 125000, 128500, 132000, 136000,
    // 200..219
    140000, 145000, 150000, 155000, 160000, 165000, 170000, 175000, 180000, 185000, 190000, 195000, 200000,
    206000, 212000, 218000, 224000, 230000, 236000, 243000,
    // 220..239
    250000, 257500, 265000, 272500, 280000, 290000, 300000, 307500, 315000, 325000, 335000, 345000, 355000,
    365000, 375000, 387500, 400000, 412500, 425000, 437500,
    // 240..259
    450000, 462500, 475000, 487500, 500000, 515000, 530000, 545000, 560000, 580000, 600000, 615000, 630000,
    650000, 670000, 690000, 710000, 730000, 750000, 775000,
    // 260..279
    800000, 825000, 850000, 875000, 900000, 925000, 950000, 975000, 1000000, 1030000, 1060000, 1090000,
    1120000, 1150000, 1180000, 1215000, 1250000, 1285000, 1320000, 1360000,
};
// clang-format on

struct SpeedSymbol {
    const char* symbol;
    int kmh;
};
// H stands between U and V, out of alphabetical order.
constexpr std::array<SpeedSymbol, 29> kSpeedSymbols{{
    {"A1", 5},  {"A2", 10}, {"A3", 15}, {"A4", 20}, {"A5", 25}, {"A6", 30}, {"A7", 35}, {"A8", 40},
    {"B", 50},  {"C", 60},  {"D", 65},  {"E", 70},  {"F", 80},  {"G", 90},  {"J", 100}, {"K", 110},
    {"L", 120}, {"M", 130}, {"N", 140}, {"P", 150}, {"Q", 160}, {"R", 170}, {"S", 180}, {"T", 190},
    {"U", 200}, {"H", 210}, {"V", 240}, {"W", 270}, {"Y", 300},
}};

// Builds one point from the regex's index digits and symbol. It is empty when the digits do not
// parse, when the index lies outside 0..279, or when the symbol is not in kSpeedSymbols: "300B"
// has a valid symbol but 300 is past the table, so it gives no point.
std::optional<ServicePoint> Point(const QString& index, const QString& symbol) {
    bool ok = false;
    const int li = index.toInt(&ok);
    if (!ok)
        return std::nullopt;
    const std::optional<double> kg = LoadIndexKg(li);
    const std::optional<int> kmh = SpeedSymbolKmh(symbol);
    if (!kg || !kmh)
        return std::nullopt;
    return ServicePoint{li, *kg, symbol.toUpper(), *kmh};
}

// The locale comes by value, so switching off grouping here leaves the caller's locale untouched.
// Whole kilograms get no decimals and the rest get one, which the tenths table always fills
// exactly. Index 1 gives 46.2, shown "46,2 кг" in a Russian locale; index 153 gives 3650, shown
// "3650 кг", never "3 650 кг".
QString KgText(double kg, QLocale locale) {
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(kg, 'f', kg == int(kg) ? 0 : 1) + QStringLiteral(" кг");
}

QString KmhText(int kmh) {
    return QString::number(kmh) + QStringLiteral(" км/ч");
}

} // namespace

// The stored tenths are divided by 10.0: index 153 holds 36500, giving 3650 kg. Negative indices
// and 280 or more give nothing.
std::optional<double> LoadIndexKg(int index) {
    if (index < 0 || index >= int(kLoadTenthsKg.size()))
        return std::nullopt;
    return kLoadTenthsKg[std::size_t(index)] / 10.0;
}

// Linear scan of the 29 entries after upper-casing, so "a8" finds A8 at 40 km/h; a bare "A" or "Z"
// matches nothing.
std::optional<int> SpeedSymbolKmh(const QString& symbol) {
    const QString upper = symbol.toUpper();
    for (const SpeedSymbol& s : kSpeedSymbols)
        if (upper == QLatin1String(s.symbol))
            return s.kmh;
    return std::nullopt;
}

std::optional<ServiceMark> DecodeServiceMark(const QString& word) {
    // A symbol is a letter, or A with one digit; the index before it has one to three digits.
    static const QRegularExpression single(QStringLiteral("^(\\d{1,3})(A\\d|[A-Z])$"));
    static const QRegularExpression twoSpeeds(
        QStringLiteral("^(\\d{1,3})(A\\d|[A-Z])/(\\d{1,3})(A\\d|[A-Z])$"));
    static const QRegularExpression singleDual(QStringLiteral("^(\\d{1,3})/(\\d{1,3})(A\\d|[A-Z])$"));
    // Matching runs on the trimmed, upper-cased word, while mark.text keeps the trimmed word's own
    // case, so "165d" decodes with text "165d".
    const QString upper = word.trimmed().toUpper();
    ServiceMark mark;
    mark.text = word.trimmed();
    // The three patterns exclude each other: single has no "/", twoSpeeds has a symbol before it,
    // and singleDual has only digits before it. A word whose index or symbol is unknown can
    // therefore return nothing at once, since no other pattern could take it.
    if (const auto m = single.match(upper); m.hasMatch()) {
        const auto p = Point(m.captured(1), m.captured(2));
        if (!p)
            return std::nullopt;
        mark.kind = ServiceMark::Kind::Single;
        mark.points = {*p};
        return mark;
    }
    // Each half carries its own index and symbol: "153A8/149B" gives 3650 kg at 40 km/h, then 3250
    // kg at 50 km/h.
    if (const auto m = twoSpeeds.match(upper); m.hasMatch()) {
        const auto first = Point(m.captured(1), m.captured(2));
        const auto second = Point(m.captured(3), m.captured(4));
        if (!first || !second)
            return std::nullopt;
        mark.kind = ServiceMark::Kind::TwoSpeeds;
        mark.points = {*first, *second};
        return mark;
    }
    // Both indices share the one symbol after them, single fitting first: "146/143A8" gives 146
    // with A8 (3000 kg), then 143 with A8 (2725 kg).
    if (const auto m = singleDual.match(upper); m.hasMatch()) {
        const auto first = Point(m.captured(1), m.captured(3));
        const auto second = Point(m.captured(2), m.captured(3));
        if (!first || !second)
            return std::nullopt;
        mark.kind = ServiceMark::Kind::SingleDual;
        mark.points = {*first, *second};
        return mark;
    }
    return std::nullopt;
}

std::optional<ServiceMark> FindServiceMark(const QString& parameterText) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Any run of white space separates words and empty pieces are dropped, so leading or doubled
    // blanks yield no empty word.
    const QStringList words = parameterText.split(blanks, Qt::SkipEmptyParts);
    std::optional<ServiceMark> found;
    // The first word that decodes wins, and later marks in the text are never read.
    for (const QString& w : words)
        if ((found = DecodeServiceMark(w)))
            break;
    // CFO counts only as a whole word, in any case, before or after the mark. It is only looked
    // for once a mark was found.
    if (found)
        found->cyclic = words.contains(QStringLiteral("CFO"), Qt::CaseInsensitive);
    return found;
}

// A mark without points gives empty text, so a default-built ServiceMark never yields a bare ": ".
QString ServiceMarkText(const ServiceMark& mark, const QLocale& locale) {
    if (mark.points.isEmpty())
        return QString();
    const ServicePoint& first = mark.points.constFirst();
    QString text = mark.text + QStringLiteral(": ");
    switch (mark.kind) {
    case ServiceMark::Kind::Single:
        text += KgText(first.loadKg, locale) + QStringLiteral(", ") + KmhText(first.speedKmh);
        break;
    case ServiceMark::Kind::TwoSpeeds: {
        QStringList parts;
        for (const ServicePoint& p : mark.points)
            parts << KgText(p.loadKg, locale) + QStringLiteral(", ") + KmhText(p.speedKmh);
        text += parts.join(QStringLiteral("; "));
        break;
    }
    // The second point holds the dual-fitting load; the shared speed is taken from the first
    // point.
    case ServiceMark::Kind::SingleDual:
        text += KgText(first.loadKg, locale) + QStringLiteral(" одинарно, ") +
                KgText(mark.points.value(1).loadKg, locale) + QStringLiteral(" сдвоенно, ") +
                KmhText(first.speedKmh);
        break;
    }
    if (mark.cyclic)
        text += QStringLiteral("; CFO: циклическая работа");
    return text;
}

QString ParameterNote(const QString& parameterText, const QLocale& locale) {
    const std::optional<ServiceMark> mark = FindServiceMark(parameterText);
    return mark ? ServiceMarkText(*mark, locale) : QString();
}

// The note is computed from the trimmed text; with no mark, the trimmed text comes back alone.
// "149A8/146B 16PR" gives "149A8/146B 16PR, 149A8/146B: 3250 кг, 40 км/ч; 3000 кг, 50 км/ч".
QString ParameterAccessibleText(const QString& parameterText, const QLocale& locale) {
    const QString text = parameterText.trimmed();
    const QString note = ParameterNote(text, locale);
    if (note.isEmpty())
        return text;
    return text.isEmpty() ? note : text + QStringLiteral(", ") + note;
}
