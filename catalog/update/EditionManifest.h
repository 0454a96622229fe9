#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVersionNumber>

// What a dealer's edition is: a signed text beside its pack, fetched before the pack so that nothing
// unsigned is ever downloaded in bulk or unpacked.
//
//   kalvero-edition-manifest 1
//   catalogue=kalvero
//   edition=5
//   date=2026-12-13
//   title=Кальверо - Каталог продукции 2011
//   pack=kalvero-5.tar.xz
//   size=4051234
//   sha256=<64 hex digits of the pack>
//   unpacked-size=55601152
//   files=2113
//   min-program=1.0
//   signature=<base64 Ed25519 signature of every byte above this line>
//
// UTF-8, lines end in LF. Unknown keys are allowed (a later builder may add some; the signature covers them
// and min-program keeps an older program off an edition it would misread).

// Bounds the program holds every edition to, whatever its manifest says.
namespace EditionLimits {
inline constexpr qint64 kManifestBytes = 16 * 1024;
inline constexpr qint64 kPackBytes = qint64(2) * 1024 * 1024 * 1024;
inline constexpr qint64 kUnpackedBytes = qint64(16) * 1024 * 1024 * 1024;
inline constexpr qint64 kFiles = 200000;
inline constexpr int kTitleChars = 200;
} // namespace EditionLimits

struct EditionManifest {
    QString catalogue; // the catalogue's short name: letters, digits, ".", "_", "-"
    int edition = 0;   // 1, 2, ...: a newer edition has a higher number
    QDate date;
    QString title;
    QString pack; // a plain file name beside the manifest
    qint64 size = 0;
    QString sha256;
    qint64 unpackedSize = 0;
    qint64 files = 0;
    QVersionNumber minProgram;
};

// The manifest's text without its signature line, and with it.
QByteArray ManifestBody(const EditionManifest& manifest);
QByteArray SignedManifest(const EditionManifest& manifest, const QByteArray& secretKey);

struct ManifestCheck {
    enum class Status { Ok, Malformed, BadSignature };
    Status status = Status::Malformed;
    EditionManifest manifest; // filled only when Ok
    QString problem;          // why not, in Russian, for the user
};

// Checks the signature against publicKey first and reads the fields only of a signed text: nobody's
// unsigned bytes get parsed beyond finding the signature line.
ManifestCheck VerifyManifest(const QByteArray& bytes, const QByteArray& publicKey);

// Reads the fields of a signature-free body; problem says what is wrong (empty when it is well-formed).
EditionManifest ParseManifestBody(const QByteArray& body, QString* problem);

// The names the publishing folder uses: "<catalogue>.manifest" for the newest edition, which programs ask
// for, and "<catalogue>-<n>.manifest" and "<catalogue>-<n>.tar.xz" for each edition.
QString LatestManifestName(const QString& catalogue);
QString EditionManifestName(const QString& catalogue, int edition);
QString PackName(const QString& catalogue, int edition);

// A short name usable as a catalogue's name (and so in file names).
bool IsCatalogueName(const QString& name);
// A plain file name a manifest may give for its pack.
bool IsPackName(const QString& name);

// What a signed manifest means for the catalogue in use (named `catalogue`, at edition `current`, the newest
// one in use or waiting in the store) and this program: another catalogue's edition is refused, an edition
// no newer than the current one is left alone, and one that needs a newer program is refused.
enum class EditionVerdict { Newer, NotNewer, OtherCatalogue, ProgramTooOld };
// Whether a program of version `program` is older than `minimum`; trailing zeros do not count (1.0 = 1.0.0).
bool ProgramOlderThan(const QVersionNumber& program, const QVersionNumber& minimum);
EditionVerdict JudgeEdition(const EditionManifest& manifest, const QString& catalogue, int current,
                            const QVersionNumber& program);
