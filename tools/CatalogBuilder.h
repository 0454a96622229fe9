#pragma once

#include "CatalogSource.h"

#include <QString>

struct BuildOptions {
    bool drawArtwork = false; // draw every picture the catalogue names but the source does not hold
    bool readOnly = true;     // switch the database to read-only mode, so it opens from a disc
    bool strict = false;      // warnings stop the build
    BuildProgress progress;   // told about each step and the rows of the big tables
};

// Builds a complete catalogue in outDir: "KALVERO.FDB" (dialect 3, WIN1251), "picture/", "buttons/" and
// "hints.ini". sourceDir supplies images/ and the folders to copy (may be empty). Both are made absolute
// first; outDir may not be sourceDir or lie inside it.
//
// Everything is built in a temporary folder inside outDir and swapped in at the end, one item at a time with
// a way back, so a failed build leaves the previous catalogue exactly as it was; other files in outDir (the
// program beside its catalogue) are left alone. What an interrupted build left behind is cleaned up by the
// next one. The catalogue is written readable for every user (folders 0755, files 0644), whatever the umask.
//
// Returns the warnings of the source and of the build; throws BuildError on a fault, and on any warning when
// options.strict is set.
QVector<BuildWarning> BuildCatalog(const CatalogSource& source, const QString& sourceDir,
                                   const QString& outDir, const BuildOptions& options = {});

// The steps a test can make fail through the environment variable KALVERO_BUILDER_FAIL_AT, to show that a
// failure at any of them leaves the previous catalogue untouched.
QStringList BuildSteps();

// The warnings as lines "<label>: <message>", at most twenty of each kind, then a count per kind; empty
// when there are none.
QString DescribeWarnings(const QVector<BuildWarning>& warnings, const QString& label);
