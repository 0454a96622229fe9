/*
 * Reads typed tyre size designations, loads the table of equivalent width designations, and builds
 * a size search from a parsed size. The search holds candidate stored widths in hundredths of a
 * millimetre, each with an optional aspect ratio, on one rim held in tenths of an inch.
 * SizeSearchClause renders the search as an SQL filter, and SizeMatchesSearch applies the same
 * test to one fetched row. Every width goes through one integer rounding rule, so the builder's
 * stored numbers, the SQL literals and the row check agree. A search for text that is no size is
 * inactive: its clause is empty and it matches nothing.
 */
#include "TyreSize.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {

// Used to compare widths and aspect ratios at three decimals instead of as raw doubles.
qint64 Thousandths(double value) {
    return std::llround(value * 1000);
}

QString Normalized(const QString& text) {
    // Upper-casing first turns lower-case Latin and Cyrillic letters into the capitals replaced
    // below, so "16,9р28" becomes "16.9R28".
    QString s = text.trimmed().toUpper();
    s.replace(QChar(0x0420), QLatin1Char('R')); // Cyrillic Р
    s.replace(QChar(0x0425), QLatin1Char('X')); // Cyrillic Х
    s.replace(QChar(0x00D7), QLatin1Char('X')); // multiplication sign
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

// Aspect ratios of tyres lie between 20 and 120 per cent; rims between 4 and 63 inches.
bool Plausible(const TyreSize& s) {
    // Zero aspect and zero overall mean "not written" and pass. Otherwise the overall diameter
    // must exceed the rim number.
    if (s.width <= 0 || s.width > 1500 || s.rim < 4 || s.rim > 63)
        return false;
    if (s.aspect != 0 && (s.aspect < 20 || s.aspect > 120))
        return false;
    if (s.overall != 0 && s.overall <= s.rim)
        return false;
    return true;
}

// Widths must agree to three decimals. Aspects are compared only when both sides have one, so a
// typed "16.9" matches a table side "16.9" whatever aspect it carries.
bool SameWidth(const WidthDesignation& side, double width, double aspect) {
    return Thousandths(side.width) == Thousandths(width) &&
           (side.aspect == 0 || aspect == 0 || Thousandths(side.aspect) == Thousandths(aspect));
}

QString AspectText(double aspect) {
    // 85 gives "85" and 82.5 gives "82.5". The SQL clause and the row check both build their "/85"
    // text from this, so they look for the same string.
    return QString::number(aspect, 'f', aspect == std::floor(aspect) ? 0 : 1);
}

bool ReadDesignation(const QString& text, WidthDesignation& out) {
    // Takes "16.9", "7.50" or "420/85", with "." only. "16.9" gives width 16.9 and aspect 0.
    // "420/85" gives width 420 and aspect 85. A zero width fails.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,4}(?:\\.\\d{1,3})?)(?:/(\\d{2,3}(?:\\.\\d)?))?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    out.width = m.captured(1).toDouble();
    out.aspect = m.hasCaptured(2) ? m.captured(2).toDouble() : 0;
    return out.width > 0;
}

} // namespace

namespace {

// "1220x400-533": overall diameter, section width and rim diameter, all in millimetres, as Russian and
// Belarusian makers write their wide-profile and arched tyres. The rim is one of the inch rims (508 mm is
// 20", 533 mm is 21"), taken to the nearest half inch; a rim no inch rim is near is no size.
TyreSize ParseMillimetreRimSize(const QString& normalized) {
    // Needs a 3–4 digit overall and a 3-digit rim, which keeps it apart from the inch notations.
    static const QRegularExpression re(QStringLiteral("^(?<overall>\\d{3,4})\\s*X\\s*"
                                                      "(?<width>\\d{3}(?:\\.\\d)?)"
                                                      "\\s*(?<kind>R|-)\\s*"
                                                      "(?<rim>\\d{3})"
                                                      "(?:\\s.*)?$"));
    TyreSize s;
    const QRegularExpressionMatch m = re.match(normalized);
    if (!m.hasMatch())
        return s;
    const double rimMm = m.captured(u"rim").toDouble();
    // Rounds to the nearest half inch, and accepts the rim only within 2 mm of it. 533 mm gives
    // 41.97 half inches, rounded to 42, so 21"; 21" is 533.4 mm, off by 0.4. 514 mm gives 40.47,
    // rounded to 40, so 20"; 20" is 508 mm, off by 6, so the text is no size.
    const double rimInches = std::round(rimMm / 25.4 * 2) / 2;
    if (std::abs(rimInches * 25.4 - rimMm) > 2)
        return s;
    s.width = m.captured(u"width").toDouble();
    s.unit = WidthUnit::Millimetre;
    s.overall = m.captured(u"overall").toDouble();
    s.rim = rimInches;
    s.rimInMillimetres = true;
    s.construction = m.captured(u"kind") == QLatin1String("R") ? Construction::Radial : Construction::Bias;
    // Compares the overall diameter to the rim in millimetres here; Plausible only sees the rim in
    // inches.
    s.valid = s.overall > rimMm && Plausible(s);
    // A rejected text yields a default TyreSize, so callers never see half-filled fields.
    return s.valid ? s : TyreSize{};
}

} // namespace

TyreSize ParseTyreSize(const QString& text) {
    const QString normalized = Normalized(text);
    // The millimetre notation is tried first, and only on failure does the general pattern run.
    if (TyreSize metric = ParseMillimetreRimSize(normalized); metric.valid)
        return metric;
    // [VF|IF] [overall x] width [/aspect] [L] (R | - | B | D | blank) rim [words]
    static const QRegularExpression re(QStringLiteral("^(?:(?:VF|IF)\\s*)?"
                                                      "(?:(?<overall>\\d{1,3}(?:\\.\\d{1,2})?)\\s*X\\s*)?"
                                                      "(?<width>\\d{1,4}(?:\\.\\d{1,3})?)"
                                                      "(?:\\s*/\\s*(?<aspect>\\d{2,3}(?:\\.\\d)?))?"
                                                      "(?:\\s*L)?"
                                                      "(?:\\s*(?<kind>R|-|B|D)\\s*|\\s+)"
                                                      "(?<rim>\\d{1,2}(?:\\.\\d)?)"
                                                      "(?:\\s.*)?$"));
    TyreSize s;
    const QRegularExpressionMatch m = re.match(normalized);
    if (!m.hasMatch())
        return s;
    s.width = m.captured(u"width").toDouble();
    // Follows the catalogue's rule: "16.9" is inches and "420" is millimetres. "VF480/80R50" gives
    // 480 mm, aspect 80, radial, rim 50.
    s.unit = s.width < 100 ? WidthUnit::Inch : WidthUnit::Millimetre;
    s.aspect = m.captured(u"aspect").isEmpty() ? 0 : m.captured(u"aspect").toDouble();
    s.overall = m.captured(u"overall").isEmpty() ? 0 : m.captured(u"overall").toDouble();
    s.rim = m.captured(u"rim").toDouble();
    const QString kind = m.captured(u"kind");
    // The kind is empty only when a blank alone separated width and rim, which says nothing about
    // construction.
    s.construction = kind.isEmpty()               ? Construction::Unknown
                     : kind == QLatin1String("R") ? Construction::Radial
                                                  : Construction::Bias;
    s.valid = Plausible(s);
    return s.valid ? s : TyreSize{};
}

QVector<SizeEquivalent> ParseSizeEquivalents(const QString& text) {
    QVector<SizeEquivalent> table;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // A "#" cuts the rest of the line. A line counts only if it has exactly two blank-separated
    // designations and both read. Order is kept.
    for (QString line : text.split(QLatin1Char('\n'))) {
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        const QStringList parts = line.split(blanks, Qt::SkipEmptyParts);
        SizeEquivalent e;
        if (parts.size() == 2 && ReadDesignation(parts[0], e.numeric) && ReadDesignation(parts[1], e.metric))
            table.append(e);
    }
    return table;
}

const QVector<SizeEquivalent>& ShippedSizeEquivalents() {
    // Built once, on first call. A resource that cannot be opened gives an empty table, and
    // searches then look only for the size as written.
    static const QVector<SizeEquivalent> table = [] {
        // The table is compiled into the core library; registering it keeps the linker from dropping it.
        Q_INIT_RESOURCE(size_equivalents);
        QFile file(QStringLiteral(":/kalvero/size_equivalents.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return QVector<SizeEquivalent>();
        return ParseSizeEquivalents(QString::fromUtf8(file.readAll()));
    }();
    return table;
}

// Traced: 16.9 is 16900 thousandths; times 254 is 4292600; 4292 remainder 600 rounds up to 4293.
// For 7.25: 1841500 gives 1841 remainder 500, a tie, and 1841 is odd, so 1842.
qint64 InchWidthHundredths(qint64 inchThousandths) {
    const qint64 x = inchThousandths * 254; // units of 1e-5 mm
    qint64 hundredths = x / 1000;
    const qint64 rest = x % 1000;
    if (rest > 500 || (rest == 500 && hundredths % 2 != 0))
        ++hundredths;
    return hundredths;
}

namespace {
// Hundredths of a millimetre for a width in thousandths of its unit: inches below 100, millimetres from 100.
qint64 WidthThousandthsToHundredths(qint64 thousandths) {
    // A width under 100 is inches, converted as above. From 100 on it is millimetres, and only the
    // thousandths are rounded away. 405.125 gives 40512 remainder 5; 40512 is even, so it stays
    // 40512.
    if (thousandths < 100000)
        return InchWidthHundredths(thousandths);
    qint64 hundredths = thousandths / 10;
    const qint64 rest = thousandths % 10;
    if (rest > 5 || (rest == 5 && hundredths % 2 != 0))
        ++hundredths;
    return hundredths;
}
} // namespace

std::optional<qint64> TreadWidthHundredths(const QString& protWidth) {
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,7})(?:\\.([0-9]{1,3}))?$"));
    const QRegularExpressionMatch m = re.match(protWidth.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // Exact decimal arithmetic on thousandths, so 16.9 gives 42.926 -> 42.93 without binary noise.
    const qint64 thousandths =
        m.captured(1).toLongLong() * 1000 + m.captured(2).leftJustified(3, QLatin1Char('0')).toLongLong();
    return WidthThousandthsToHundredths(thousandths);
}

qint64 StoredWidthHundredths(double width) {
    // A double width is first rounded to three decimals, then takes the same rule as typed text.
    return WidthThousandthsToHundredths(Thousandths(width));
}

QString TreadWidthSqlNumber(qint64 hundredths) {
    // Hundredths split into whole and two-digit parts, plus a trailing zero for the column's third
    // decimal: 4293 gives "42.930" and 5 gives "0.050".
    return QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0')) +
           QLatin1Char('0');
}

SizeSearch MakeSizeSearch(const QString& text, const QVector<SizeEquivalent>& equivalents) {
    SizeSearch search;
    search.text = text;
    search.size = ParseTyreSize(text);
    if (!search.size.valid)
        return search;
    const TyreSize& s = search.size;
    // 28 gives 280 and 15.3 gives 153.
    search.rimTenths = std::llround(s.rim * 10);
    // Candidates are compared by width in hundredths and aspect, so a designation already present
    // is not added twice.
    auto add = [&](const WidthDesignation& d) {
        const SizeCandidate c{StoredWidthHundredths(d.width), d.aspect};
        if (!search.candidates.contains(c))
            search.candidates.append(c);
    };
    add({s.width, s.aspect});
    // Either side of an entry can match the typed width, and then the other side is added.
    // "16.9R28" adds 420/85 as {42000, 85}. "420/85R28" adds 16.9 as {4293, 0}.
    for (const SizeEquivalent& e : equivalents) {
        if (SameWidth(e.numeric, s.width, s.aspect))
            add(e.metric);
        if (SameWidth(e.metric, s.width, s.aspect))
            add(e.numeric);
    }
    return search;
}

QString SizeSearchClause(const SizeSearch& search, const QString& table) {
    // An inactive search adds no condition at all, not one that filters everything out.
    if (!search.active())
        return QString();
    QStringList widths;
    QStringList designations;
    bool aspects = false;
    for (const SizeCandidate& c : search.candidates) {
        const QString width = TreadWidthSqlNumber(c.widthHundredths);
        if (!widths.contains(width))
            widths << width;
        QString one = table + QStringLiteral(".nprotwidth = ") + width;
        if (c.aspect != 0) {
            // CONTAINING is a Firebird substring test; SizeMatchesSearch mirrors it with a
            // case-insensitive contains.
            one += QStringLiteral(" and %1.cnm_size containing '/%2'").arg(table, AspectText(c.aspect));
            aspects = true;
        }
        designations << one;
    }
    // The plain list of widths lets the engine find the sizes through the width index; the aspect ratios are
    // then checked on those few rows.
    QString clause = QStringLiteral(" and %1.nDiskSize = %2.%3 and %1.nprotwidth in (%4)")
                         .arg(table)
                         .arg(search.rimTenths / 10)
                         .arg(search.rimTenths % 10)
                         .arg(widths.join(QStringLiteral(", ")));
    // The OR of per-candidate tests is added only when some candidate needs an aspect. Otherwise
    // the width list alone decides.
    if (aspects)
        clause += QStringLiteral(" and (") + designations.join(QStringLiteral(" or ")) + QLatin1Char(')');
    return clause;
}

bool SizeMatchesSearch(const SizeSearch& search, const QVariant& nprotwidth, const QVariant& ndisksize,
                       const QString& cnmSize) {
    // A row with no width or rim never matches.
    if (!search.active() || nprotwidth.isNull() || ndisksize.isNull())
        return false;
    // Stored values are rounded to the units the search holds, tenths of an inch and hundredths of
    // a millimetre, before comparing.
    if (std::llround(ndisksize.toDouble() * 10) != search.rimTenths)
        return false;
    const qint64 width = std::llround(nprotwidth.toDouble() * 100);
    for (const SizeCandidate& c : search.candidates)
        if (c.widthHundredths == width &&
            (c.aspect == 0 || cnmSize.contains(QLatin1Char('/') + AspectText(c.aspect), Qt::CaseInsensitive)))
            return true;
    return false;
}
