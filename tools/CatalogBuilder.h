#pragma once

#include "CatalogSource.h"

#include <QString>

struct BuildOptions {
    bool drawArtwork = false; // draw every picture the catalogue names but the source does not hold
    bool readOnly = true;     // switch the database to read-only mode, so it opens from a disc
};

// Builds a complete catalogue folder in outDir: "KALVERO.FDB" (dialect 3, WIN1251), "picture/", "buttons/"
// and "hints.ini". sourceDir supplies images/ and the folders to copy (may be empty). The database is built
// in a temporary file and moved into place at the end, so a failed build leaves no half-built catalogue.
// Throws BuildError.
void BuildCatalog(const CatalogSource& source, const QString& sourceDir, const QString& outDir,
                  const BuildOptions& options = {});
