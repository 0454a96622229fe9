#pragma once

#include <QLocale>
#include <QString>
#include <QVector>
#include <optional>

// ---- Load index and speed symbol, as moulded on a tyre
// ------------------------------------------------------

// The load one tyre carries at the index's rating, in kilograms, for indices 0 to 279 (ISO 4000 / ETRTO);
// nothing outside the table.
std::optional<double> LoadIndexKg(int index);
// The speed of a symbol in km/h: A1..A8 (5..40), B, C, D, E, F, G, J, K, L, M, N, P, Q, R, S, T, U, H, V, W,
// Y; letters in either case. Nothing for any other text (Z has no single speed).
std::optional<int> SpeedSymbolKmh(const QString& symbol);

// One load at one speed: "153A8" is 3650 kg at 40 km/h.
struct ServicePoint {
    int loadIndex = 0;
    double loadKg = 0;
    QString speedSymbol; // upper case, as the table names it
    int speedKmh = 0;
    bool operator==(const ServicePoint&) const = default;
};

// A mark as the sizes table's parameter text carries it: "165D" (one point), "153A8/149B" (two speeds, the
// load at each), "146/143A8" (single and dual fitting at one speed).
struct ServiceMark {
    enum class Kind { Single, TwoSpeeds, SingleDual };
    QString text; // the mark as written
    Kind kind = Kind::Single;
    QVector<ServicePoint> points; // one, or two in the order written
    bool cyclic = false;          // "CFO" beside the mark: rated for cyclic field work
};

// One word: "165D", "153A8/149B", "146/143A8" (case ignored). A word that is not exactly such a mark, or
// names an index or a symbol the tables lack, is nothing: no guess.
std::optional<ServiceMark> DecodeServiceMark(const QString& word);
// The mark in a parameter text ("149A8/146B 16PR TL CFO"): the first blank-separated word that decodes; the
// other words (ply rating, TL/TT, markings) are left alone, "CFO" among them marks the mark cyclic.
std::optional<ServiceMark> FindServiceMark(const QString& parameterText);

// What a mark says in words: "165D: 5150 кг, 65 км/ч", "153A8/149B: 3650 кг, 40 км/ч; 3250 кг, 50 км/ч",
// "146/143A8: 3000 кг одинарно, 2725 кг сдвоенно, 40 км/ч", with "; CFO: циклическая работа" for a cyclic
// mark. Kilograms with the locale's decimal separator ("46,2 кг"), never a group separator.
QString ServiceMarkText(const ServiceMark& mark, const QLocale& locale = QLocale());
// The note of a sizes table's parameter cell (tool tip, and what a screen reader hears after the text);
// "" when the text holds no mark.
QString ParameterNote(const QString& parameterText, const QLocale& locale = QLocale());
// What a screen reader hears for the cell: the text, then the note after a comma; the text alone without one.
QString ParameterAccessibleText(const QString& parameterText, const QLocale& locale = QLocale());
