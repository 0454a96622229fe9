#pragma once

#include "PatternQuery.h"
#include "tyres/TechnicalData.h"

#include <QString>
#include <QVector>

class TDataSet;
class TpDB;

// ---- Statements on a catalogue's technical data (k_techsize: a size's dimensions and approved rims;
// k_techload: its load/inflation rows). Catalogues made without the data have the tables empty, or older
// ones none at all: HasTechnicalData tells.

QString TechnicalSizeTable(); // "k_techsize"
QString TechnicalLoadTable(); // "k_techload"
QString LoadEnvelopeTable();  // "k_loadenvelope": per pattern and speed the highest load of its sizes
// True when the load filter asks the envelope: a read-only catalogue that holds it. A writable one may have
// been changed since it was built, so its loads are asked in their own rows.
bool ReadsLoadEnvelope(TpDB& db);
// The statement that fills k_loadenvelope from k_techload once the catalogue's rows are in.
QString LoadEnvelopeFillSql();

// Whether the catalogue holds technical data of any size, and load rows of any size.
struct TechnicalDataPresence {
    bool dimensions = false;
    bool loads = false;
    // The load filter's table per pattern is there (catalogues made elsewhere may lack it: the filter then
    // asks the load rows themselves).
    bool loadEnvelope = false;
    bool any() const { return dimensions || loads; }
};
TechnicalDataPresence ReadTechnicalDataPresence(TpDB& db);

// One statement for a size's data: the dimensions repeated on each load row, in the catalogue's order; one
// row of NULL loads when the size has none, no row when the size is unknown.
QString TechnicalDataSql(int sizeId);
// The same for Firebird: the pressure as double precision, and the load row's position (npos) as a column.
QString FirebirdTechnicalDataSql(int sizeId);
// The same for the size a statement gives (a subquery's text, one nid_size or none).
QString FirebirdTechnicalDataSql(const QString& sizeIdSql);
// The technical data from either statement's rows.
TechnicalData TechnicalDataOfRows(TDataSet& rows);
// The result of TechnicalDataSql.
TechnicalData ReadTechnicalData(TpDB& db, int sizeId);

// The sizes of several sizes for the compare window: maker, pattern, size, parameter text and rim.
QString ComparedSizesSql(const QVector<int>& sizeIds);
// The compared sizes with their technical data, in the order asked for; unknown ids are left out.
QVector<ComparedSize> ReadComparedSizes(TpDB& db, const QVector<int>& sizeIds);

// ---- The replacement finder

// What a replacement is looked for from: the rim diameter as stored and the size's own dimensions.
struct ReplacementQuestion {
    double rimInches = 0;
    int overallDiameter = 0;
    int sectionWidth = 0;
    int excludeSizeId = 0; // the size itself
    ReplacementTolerances tolerances;
};
// Sizes of every maker on the same rim whose overall diameter and section width lie within the tolerances,
// nearest overall diameter first, then maker, pattern, size. Discontinued patterns included (marked by
// narchive).
QString ReplacementSizesSql(const ReplacementQuestion& question);

struct ReplacementRow {
    int sizeId = 0;
    int makerId = 0;
    QString maker;
    QString pattern; // p_picture.cnm_protector
    bool discontinued = false;
    QString size;
    QString parameters;
    int overallDiameter = 0;
    int sectionWidth = 0;
};
// Every row ReplacementSizesSql gives.
QVector<ReplacementRow> ReadReplacements(TpDB& db, const ReplacementQuestion& question);

// In a large catalogue one size can have thousands of fitting ones: the finder shows them a page at a time.
// k_replacementsizes (stored by the builder) holds every size with dimensions as rim, overall diameter,
// section width, its pattern's place in the maker and pattern order (k_replacementpatterns) and its
// designation, in rim and diameter order: a question reads its rows together and sorts them alone, and only
// the page's rows are joined to the sizes.
QString StoredReplacementSizesTable(); // "k_replacementsizes"
QStringList StoredReplacementBuildSql();
// Read only in a read-only Firebird catalogue, where the stored rows cannot fall behind the sizes.
bool ReadsStoredReplacements(TpDB& db);
// Rows skip + 1 to skip + count of ReplacementSizesSql's answer, with ntotal (the answer's row count) as the
// last column: from k_replacementsizes when stored, else ReplacementSizesSql's own (Firebird only).
QString ReplacementPageSql(const ReplacementQuestion& question, bool stored, qint64 skip, qint64 count);

constexpr int kReplacementPageRows = 200; // rows the finder reads at a time
struct ReplacementPage {
    QVector<ReplacementRow> rows;
    int total = 0; // rows in the whole answer
};
// A page of the answer: through ReplacementPageSql on Firebird, the whole answer at skip 0 elsewhere.
ReplacementPage ReadReplacementPage(TpDB& db, const ReplacementQuestion& question, int skip, int count);

// A question from a size of the catalogue: its rim and dimensions as stored; nothing when it has no
// overall diameter or section width.
std::optional<ReplacementQuestion> QuestionForSize(TpDB& db, int sizeId,
                                                   const ReplacementTolerances& tolerances);
// The first catalogue size (by nid_size) with dimensions that the search finds.
QString TypedSizeQuestionSql(const SizeSearch& search);
// The searches a typed size is asked in, the first that finds a size answering: the size as written (its
// own width) first, then with its equivalents. An active search only.
QVector<SizeSearch> TypedSizeQuestionSearches(const SizeSearch& search);
// A question from a typed size: the first catalogue size of the same designation (the size search's rule)
// that has dimensions, one of the width as written before its equivalents; nothing when the text is no size
// or no such size has them.
std::optional<ReplacementQuestion> QuestionForTypedSize(TpDB& db, const QString& text,
                                                        const ReplacementTolerances& tolerances);
