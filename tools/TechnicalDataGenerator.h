#pragma once

#include "CatalogSource.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

// Technical data made up from what a size row says of itself (its designation, load index and speed symbol,
// ply rating, markings) for the demo and the benchmarks' catalogues: consistent with the size and with the
// checks of techdata.txt and loads.txt, but no maker's figures. The same row always gives the same data.
struct GeneratedTechnicalData {
    std::optional<TechSizeRow> dimensions; // nothing when the size text does not read
    QVector<TechLoadRow> loads;            // none without a load index the tables know
};
GeneratedTechnicalData GenerateTechnicalData(const SizeRow& size);

// Fills source.techSizes and source.techLoads from its sizes, in their order (replacing what was there).
void AddGeneratedTechnicalData(CatalogSource& source);

// techdata.txt and loads.txt as the source folder holds them: a heading that says the data is generated,
// the column names, one tab-separated row per line.
QByteArray TechSizesFileText(const QVector<TechSizeRow>& rows);
QByteArray TechLoadsFileText(const QVector<TechLoadRow>& rows);

// Reads the source folder and writes techdata.txt and loads.txt into it, generated from its sizes. Refuses
// (BuildError) when either is there already (or kept as CSV) unless replace is set; a CSV form is never
// replaced. Returns the number of rows written to each.
struct WrittenTechnicalData {
    int sizes = 0;
    int loads = 0;
};
WrittenTechnicalData WriteGeneratedTechnicalData(const QString& sourceDir, bool replace);
