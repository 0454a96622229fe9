#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

class TpDB;

// Entry 0 of both size lists; choosing it adds no clause.
QString AllSizesEntry(); // "Все"

// Distinct tread width texts (cnm_ProtWidth) in numeric order; column "cnm_ProtWidth".
QString WidthListSql();
// Distinct rim diameters (ndisksize) in ascending order; column "ndisksize".
QString DiameterListSql();

// Entry of the tread width list for a stored width text, or nothing when the text is skipped: texts holding
// ".0" (so also ".00") or ".50" give no entry, only the plain forms ("10", "11.5") are offered. "." becomes
// the locale's decimal separator; 100 and above are millimetres ("405 мм"), below that inches ("16,9\"").
// A text that is no number is skipped too.
std::optional<QString> WidthEntry(const QString& storedText, const QLocale& locale);
// Entry of the rim diameter list: the value in general format with the locale's separator ("24\"",
// "24,5\""); a text holding "000" carries single-precision noise (15.3000001907349) and is written with one
// decimal instead ("15,3\"").
QString DiameterEntry(double value, const QLocale& locale);

// What an entry of the tread width list stands for, back from WidthEntry: the width as nprotwidth stores it
// (TreadWidthHundredths of the entry's number), "16,9\"" -> 4293, "405 мм" -> 40500. Nothing for an entry
// that is no number ("Все").
std::optional<qint64> TreadWidthOfEntry(const QString& entry, const QLocale& locale);
// What an entry of the rim diameter list stands for, back from DiameterEntry: the number in inches, "24,5\""
// -> 24.5. Nothing for an entry that is no number.
std::optional<double> RimDiameterOfEntry(const QString& entry, const QLocale& locale);

// Both lists as the combo boxes show them: "Все" first, then one entry per row of the statement.
QStringList LoadWidthEntries(TpDB& db, const QLocale& locale = QLocale());
QStringList LoadDiameterEntries(TpDB& db, const QLocale& locale = QLocale());

// ---- Stored lists
// The lists never change while the program runs and the catalogue is read-only: the builder runs the two
// statements above when it makes the catalogue and keeps their rows, in their order, in a table of its own
// (column nlist: 1 widths, 2 diameters; npos: the row's place; cnm_ProtWidth / ndisksize: the value).

// "k_sizelists"
QString StoredSizeListsTable();
// The stored rows of each list in statement order, with the column names of WidthListSql / DiameterListSql.
QString StoredWidthListSql();
QString StoredDiameterListSql();
// True when the catalogue holds the stored lists (a catalogue built elsewhere may not).
bool HasStoredSizeLists(TpDB& db);
// True when the lists are read from the stored rows: a read-only Firebird catalogue that holds them. A
// writable one may have been changed since it was built, so its lists come from the statements.
bool ReadsStoredSizeLists(TpDB& db);
// The lists as LoadWidthEntries / LoadDiameterEntries give them, read from the stored rows where
// ReadsStoredSizeLists and from the statements otherwise.
QStringList WidthListEntries(TpDB& db, const QLocale& locale = QLocale());
QStringList DiameterListEntries(TpDB& db, const QLocale& locale = QLocale());
// Both lists, as the two above give them; stored lists on Firebird in one statement, a round trip saved for
// a seat on a slow link.
struct SizeListsEntries {
    QStringList widths;
    QStringList diameters;
};
SizeListsEntries BothSizeListsEntries(TpDB& db, const QLocale& locale = QLocale());
