#pragma once

#include "tyres/PatternDetails.h"
#include "tyres/TechnicalData.h"

#include <QString>
#include <QVector>

#include <optional>

class TpDB;

// What the detail area shows of a pattern besides its sizes: its descriptions, its picture and the technical
// data of one size.
struct PatternExtras {
    QVector<DescriptionRow> descriptions; // in DescriptionsSql's order
    PatternPicture picture;
    TechnicalData technical; // of the size asked for; empty when none was
};

// The statement that reads them together on Firebird, npart telling the rows apart: the descriptions (1), the
// picture (2) and, for a size id other than 0, the size's technical data (3; the technical tables must
// exist), each part in its own statement's order. Three statements elsewhere cost a seat on a slow link three
// times the round trips.
QString PatternExtrasSql(const QString& patternKey, const QString& archiveMatchSql, int technicalSizeId);

// Runs it on a Firebird catalogue. Nothing on another engine, or when the picture's name needs the
// statements of ResolvePatternPicture (PictureOfStoredRow): the caller then asks those.
std::optional<PatternExtras> ReadPatternExtras(TpDB& db, const QString& patternKey,
                                               const QString& archiveMatchSql, const QString& placeholderFile,
                                               int technicalSizeId);
