#pragma once

#include "update/EditionManifest.h"
#include "update/EditionSigning.h"

#include <QString>
#include <QVersionNumber>

// Publishing a built catalogue as an edition: its items packed into a tar compressed with xz, and a manifest
// signed with the dealer's key, into a folder that a web server (or a shop's file server) hands out as it is:
//
//   DIR/<catalogue>.manifest        the newest edition's manifest: what the programs ask for
//   DIR/<catalogue>-<n>.manifest    each edition's manifest, kept
//   DIR/<catalogue>-<n>.tar.xz      each edition's pack
//
// The pack is complete before any manifest names it, and the newest manifest is replaced last, in one rename:
// a program or a mirror copying the folder meanwhile sees the previous edition whole.

struct PublishOptions {
    QString catalogue;
    int edition = 0;
    QString title;
    QDate date;
    QVersionNumber minProgram;
    EditionSigning::KeyPair key;
    int compressionLevel = 6; // xz's presets 0-9
};

// The number the next edition published into dir gets: one above the newest there, 1 for a folder without
// any. Throws BuildError when dir holds a newest manifest this key did not sign.
int NextEditionNumber(const QString& dir, const QString& catalogue, const QByteArray& publicKey);

// Packs the catalogue in catalogFolder (KALVERO.FDB, edition.ini, hints.ini, picture/, buttons/; the
// builder's links followed) into dir and writes the signed manifests. The catalogue's edition.ini must give
// the same catalogue and number. Throws BuildError; nothing of a failed publication is left in dir.
EditionManifest PublishEdition(const QString& catalogFolder, const QString& dir,
                               const PublishOptions& options);

// The builder's edition options, kept apart from its other options:
//   --new-key FILE             writes a key pair (FILE, FILE.pub) and stops
//   --sign FILE                the dealer's secret key: its public half goes into the catalogue
//   --publish DIR              after the build, publishes the catalogue as an edition into DIR
//   --catalogue NAME           the catalogue's short name (default "kalvero")
//   --edition N                the edition number (default: one above DIR's newest with --publish, else 0)
//   --title TEXT               the title in the manifest (default: the catalogue's window title)
//   --update-address URL       where the catalogue looks for newer editions
//   --min-program-version V    the oldest program that may open the edition (default: the builder's own)
class QCommandLineParser;
struct BuildOptions;

class EditionCommand final {
public:
    void AddOptions(QCommandLineParser& parser);
    // --new-key: writes the key pair and returns the exit code; -1 when it was not asked for.
    int RunNewKey(const QCommandLineParser& parser) const;
    // Reads the options for a build and gives options the catalogue's edition.ini. Throws BuildError.
    void PrepareBuild(const QCommandLineParser& parser, BuildOptions& options);
    // After a successful build into out: publishes it when asked and says what was written. Throws
    // BuildError.
    void PublishAfterBuild(const QString& out) const;

private:
    QString m_publishDir;
    PublishOptions m_publish;
};
