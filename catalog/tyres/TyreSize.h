#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

// ---- A size designation as written on a tyre or an invoice
// ---------------------------------------------------------

enum class WidthUnit { Inch, Millimetre };
enum class Construction { Unknown, Radial, Bias };

struct TyreSize {
    bool valid = false; // false: the text is not a size
    double width = 0;   // section width as written
    WidthUnit unit = WidthUnit::Inch;
    double aspect = 0; // aspect ratio in per cent; 0 when none is written
    Construction construction = Construction::Unknown;
    double rim = 0;     // rim diameter in inches
    double overall = 0; // overall diameter as written ("31x15.50-15": 31, "1220x400-533": 1220 mm); else 0
    bool rimInMillimetres = false; // the rim was written in millimetres ("-533"); rim holds its inches (21)
};

// Reads the usual notations: "16.9R28", "16.9-28", "16.9 R 28", "16,9R28", "420/85R28", "420/85 R28 IND",
// "10.0/80-15.3", "7.50-16", "23.5R25", "31x15.50-15", "28LR26", "30.5L-32", "VF480/80R50". Letters in
// either case, Cyrillic "Р" and "Х" for R and x, "," as decimal point; words after the rim diameter (load
// index, "IND", "TL") are left out. Sizes written wholly in millimetres, "1220x400-533" (overall diameter,
// width, rim; "x", Cyrillic "х" or "×"), are read too, the rim as the inch rim it stands for (533 mm: 21").
// "R" is radial, "-", "B" and "D" are bias, a blank alone says nothing. As in the catalogue, a width below
// 100 is inches, 100 and above millimetres. Anything else is not a size.
TyreSize ParseTyreSize(const QString& text);

// ---- Equivalent designations of one tread width
// ---------------------------------------------------------------------

// A width with its aspect ratio (0: none), as one side of an equivalence: "16.9" or "420/85".
struct WidthDesignation {
    double width = 0;
    double aspect = 0;
};
struct SizeEquivalent {
    WidthDesignation numeric; // 16.9
    WidthDesignation metric;  // 420/85
};

// Lines "numeric<TAB or blanks>metric" ("16.9  420/85"); "#" starts a comment, empty lines are skipped.
// A line that does not read is left out.
QVector<SizeEquivalent> ParseSizeEquivalents(const QString& text);
// The table the program ships with (resource size_equivalents.txt).
const QVector<SizeEquivalent>& ShippedSizeEquivalents();

// ---- What a size search looks for
// -----------------------------------------------------------------------------------

// One stored width that counts as a match: nprotwidth in hundredths, and the aspect ratio the stored
// designation must carry ("/85" in cnm_size), or 0 when any will do.
struct SizeCandidate {
    qint64 widthHundredths = 0;
    double aspect = 0;
    bool operator==(const SizeCandidate&) const = default;
};

struct SizeSearch {
    QString text;  // as the user typed it
    TyreSize size; // parsed
    qint64 rimTenths = 0;
    QVector<SizeCandidate> candidates; // the size itself first, then its equivalents
    bool active() const { return size.valid; }
};

// Millimetres in hundredths for an inch width given in thousandths of an inch: × 2.54, rounded half to
// even. Exact integer arithmetic, so 16.9 gives 42.93 without binary noise.
qint64 InchWidthHundredths(qint64 inchThousandths);
// nprotwidth in hundredths of a millimetre for a tread width written with "." ("16.9", "7.25", "405"): below
// 100 inches × 2.54, from 100 on millimetres, rounded to hundredths with ties to even. This is the one rule:
// the builder stores this number, the width filter and the size search look for it. Nothing when the text is
// no decimal with at most three decimals and seven whole digits.
std::optional<qint64> TreadWidthHundredths(const QString& protWidth);
// The same rule for a width as a number (a parsed size designation).
qint64 StoredWidthHundredths(double width);
// A width in hundredths as SQL writes nprotwidth: "." and the column's three decimals (4293 -> "42.930").
QString TreadWidthSqlNumber(qint64 hundredths);
// The search for a typed text: the size as written (same width, same notation) and the widths the table
// names as equivalent, all on the same rim diameter. Construction plays no part. Inactive for no size.
SizeSearch MakeSizeSearch(const QString& text,
                          const QVector<SizeEquivalent>& equivalents = ShippedSizeEquivalents());

// " and p_size.nDiskSize = 28.0 and p_size.nprotwidth in (42.930, 420.000) and (p_size.nprotwidth = 42.930
// or p_size.nprotwidth = 420.000 and p_size.cnm_size containing '/85')" (the last part only where an aspect
// ratio counts): the numbers are the parsed ones, never the typed text. Empty when the search is inactive.
// `table` names another table (or alias) with the same three columns.
QString SizeSearchClause(const SizeSearch& search, const QString& table = QStringLiteral("p_size"));
// The same decision for a row of the sizes table (nprotwidth, ndisksize, cnm_size as stored).
bool SizeMatchesSearch(const SizeSearch& search, const QVariant& nprotwidth, const QVariant& ndisksize,
                       const QString& cnmSize);
