#pragma once

#include "CatalogSource.h"

#include <QString>
#include <QStringList>

#include <functional>

struct BuildOptions {
    bool drawArtwork = false; // draw every picture the catalogue names but the source does not hold
    bool readOnly = true;     // switch the database to read-only mode, so it opens from a disc
    bool strict = false;      // warnings stop the build
    BuildProgress progress;   // told about each step and the rows of the big tables
    // Asked between steps and rows; once it answers true the build stops with BuildInterrupted and removes
    // its work. It stays true once it was.
    std::function<bool()> interrupted;
    // The server users that may read the catalogue through the reader role (SeatUsers.h).
    QStringList seatUsers{QLatin1String("KALVERO_SEAT")};
    // The text of "edition.ini", written into every catalogue (update/EditionInfo.h); empty: one that gives
    // only the build's date, so no edition number or trusted key of a previous build stays behind.
    QByteArray editionFile;
};

// Builds a complete catalogue in outDir: "KALVERO.FDB" (dialect 3, WIN1251), "picture/", "buttons/",
// "hints.ini" and "edition.ini". sourceDir supplies images/ and the folders to copy (may be empty). Both are
// made absolute first; outDir may not be sourceDir or lie inside it.
//
// The catalogue is written into a version folder of its own inside outDir (".kalvero-catalog-<id>"); the
// link ".kalvero-current" names the version in use, and the four items in outDir are fixed links through it
// ("KALVERO.FDB" -> ".kalvero-current/KALVERO.FDB"). The new catalogue takes over by replacing that one link
// (a rename), so whenever the build stops, outDir shows the complete previous or the complete new catalogue.
// A folder an earlier builder wrote (the items themselves in outDir) is turned into this layout item by item
// with atomic exchanges, each step showing the previous catalogue. What the source does not bring (no
// picture/, no hints.ini) is kept from the previous catalogue. Other files in outDir (the program beside its
// catalogue) are left alone; what an interrupted build left behind is removed by the next one. Folders are
// 0755; the database and drawn pictures 0644; copies keep the source's permissions, at most 0644.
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
