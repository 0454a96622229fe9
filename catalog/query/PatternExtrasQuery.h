#pragma once

#include "data/DataSet.h"
#include "tyres/PatternDetails.h"
#include "tyres/TechnicalData.h"

#include <QString>
#include <QVector>

#include <optional>

class TpDB;

// What the detail area shows of a pattern: its sizes, its descriptions, its picture and the technical data
// of its first size.
struct PatternExtras {
    FetchedRows sizes;                    // the sizes statement's columns and rows, in its order
    QVector<DescriptionRow> descriptions; // in DescriptionsSql's order
    std::optional<PatternPicture>
        picture; // none where its name needs the statements of ResolvePatternPicture
    bool technicalRead = false;
    TechnicalData technical; // of the first size, when asked for
};

// The statement that reads them together on Firebird, npart telling the rows apart: the sizes of
// FirebirdSizesSql(sizesSql) (0), the descriptions (1), the picture (2, its bytes in chunks) and, when asked,
// the first size's technical data (3; the technical tables must exist), each part in its own statement's
// order. Separate statements cost a seat on a slow link two round trips each, and a picture's blob two more
// and one per 16 kB.
SqlStatement PatternExtrasSql(const QString& patternKey, const QString& archiveMatchSql,
                              const SqlStatement& sizesSql, bool technical);

// Runs it on a Firebird catalogue. Nothing on another engine: the caller then asks the separate statements.
std::optional<PatternExtras> ReadPatternExtras(TpDB& db, const QString& patternKey,
                                               const QString& archiveMatchSql, const SqlStatement& sizesSql,
                                               const QString& placeholderFile, bool technical);
