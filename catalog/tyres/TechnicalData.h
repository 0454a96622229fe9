#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// ---- Technical data of one size, as a catalogue may carry it (k_techsize, k_techload)
// --------------------------------------------------------------------------------------

// One row of a load/inflation table: the load one tyre carries at a speed and an inflation pressure.
struct LoadRow {
    int speedKmh = 0;
    double pressureBar = 0;
    int loadKg = 0;
    QString mark; // "CFO", "IF", "dual" ...; empty for the plain rating
    bool operator==(const LoadRow&) const = default;
};

// A size's dimensions in millimetres (each may be unknown), its approved rims and its load rows in the order
// the catalogue keeps them.
struct TechnicalData {
    std::optional<int> overallDiameter;
    std::optional<int> sectionWidth;
    std::optional<int> staticLoadedRadius;
    std::optional<int> rollingCircumference;
    QString rims;
    QVector<LoadRow> loads;
    bool IsEmpty() const {
        return !overallDiameter && !sectionWidth && !staticLoadedRadius && !rollingCircumference &&
               rims.isEmpty() && loads.isEmpty();
    }
};

// The load rows as a data book prints them: one line per speed (and mark), one column per pressure, the
// load where the table has one. Pressures ascend; lines hold the plain rating first, then each mark, each by
// ascending speed.
struct LoadGrid {
    struct Line {
        int speedKmh = 0;
        QString mark;
        QVector<std::optional<int>> loads; // one per pressure
    };
    QVector<double> pressures;
    QVector<Line> lines;
    bool IsEmpty() const { return lines.isEmpty(); }
};
LoadGrid MakeLoadGrid(const QVector<LoadRow>& rows);

// "1,6", "1,0", "0,85" (bar), with the locale's decimal separator.
QString PressureText(double bar, const QLocale& locale = QLocale());
// A line's heading: "40 км/ч", "10 км/ч CFO".
QString LoadLineCaption(const LoadGrid::Line& line);

// The size's facts as lines of text, for the detail panel, the compare window and screen readers: the decoded
// service mark of the parameter text (when it has one), then each known dimension and the approved rims.
// Unknown values are left out.
struct TechnicalFact {
    QString caption; // "Наружный диаметр"
    QString value;   // "1747 мм"
};
QVector<TechnicalFact> TechnicalFacts(const TechnicalData& data, const QString& parameterText,
                                      const QLocale& locale = QLocale());

// ---- Side-by-side comparison of sizes
// ------------------------------------

// One size as the compare window shows it.
struct ComparedSize {
    int sizeId = 0;
    QString maker;
    QString pattern;
    QString size;
    QString parameters; // the sizes table's parameter text
    double rimInches = 0;
    TechnicalData data;
};

// A row of the comparison: one value per size ("" where unknown) and whether they differ. Rows every size
// leaves empty are left out. The load rows follow the facts: one row per speed, mark and pressure any size
// has.
struct ComparisonRow {
    QString caption;
    QStringList values;
    bool differs = false;
};
QVector<ComparisonRow> CompareSizes(const QVector<ComparedSize>& sizes, const QLocale& locale = QLocale());

// ---- Replacement finder
// ----------------------

// How far a replacement may be from the size it replaces: overall diameter and section width, per cent
// either way. The rim diameter must be the same.
struct ReplacementTolerances {
    double diameterPercent = 1.5;
    double widthPercent = 5.0;
};
// The bounds a replacement's value must lie within, whole millimetres: {lowest, highest}.
struct MillimetreRange {
    int low = 0;
    int high = 0;
    bool operator==(const MillimetreRange&) const = default;
};
MillimetreRange ToleranceRange(int millimetres, double percent);
