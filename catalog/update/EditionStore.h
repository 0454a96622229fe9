#pragma once

#include "EditionInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <QVersionNumber>

#include <optional>

// The user's own folder of fetched editions of one catalogue (the disc stays read-only):
//
//   <data>/kalvero-catalog/editions/<catalogue>-<key id>/
//     edition-<n>/          a complete, verified edition: the catalogue's items and ".kalvero-manifest"
//     download/             the pack being fetched ("<pack>.part") and the manifest it belongs to
//     .unpacking-<n>-<id>/  an unpack in progress; what a killed one left is removed
//     told                  what the user has been told about, one key a line: "refused <manifest sha256>
//                           <pack sha256>" for a refused edition ("manifest <sha256>" from earlier versions),
//                           "space <n>", "broken <n>"; and the last failed download (FailedDownload)
//
// An edition folder appears by one rename once it is complete, so a folder of that name is always whole.
// Markers beside an edition's items record its starts: ".kalvero-opening" (attempts that had not finished
// opening), ".kalvero-opened", ".kalvero-broken". A pack can never bring these names (SafeUnpack.h).
class EditionStore final {
public:
    explicit EditionStore(QString folder) : m_folder(std::move(folder)) {}

    // The store of the catalogue that trusts `trusted`'s key, under $XDG_DATA_HOME (or what the system
    // names the user's data folder); empty when the catalogue names no catalogue or key.
    static QString FolderFor(const EditionInfo& trusted);

    const QString& Folder() const { return m_folder; }
    // Creates the folder (0700: the user's alone); returns an error text, empty on success.
    QString Prepare() const;

    // The complete editions, by number ascending.
    QVector<int> Editions() const;
    QString EditionFolder(int number) const;
    QString DownloadFolder() const;
    // A fresh folder name for unpacking edition `number` (not created).
    QString NewUnpackFolder(int number) const;
    // Puts an unpacked, checked edition in place under its number with its signed manifest beside it.
    // Returns an error text, empty on success.
    QString Install(const QString& unpacked, int number, const QByteArray& manifest) const;
    void Remove(int number) const;
    // Removes what an interrupted unpack left.
    void RemoveLeftovers() const;

    bool Told(const QString& key) const;
    void RememberTold(const QString& key) const;

    // A download whose bytes were not the signed pack's (cut short, too long, another hash), kept in `told`
    // as "fault <manifest sha256> <what came> <failures in a row> <next try>". One at a time: the download
    // folder holds one edition's pack.
    struct FailedDownload {
        QString bytes;      // the SHA-256 of what came, or "size=N" where its size gave it away
        int failures = 0;   // in a row, for the same manifest
        qint64 retryAt = 0; // the next try, in ms since the epoch
    };
    std::optional<FailedDownload> FailedDownloadOf(const QString& manifestSha256) const;
    void RememberFailedDownload(const QString& manifestSha256, const FailedDownload& failed) const;
    void ForgetFailedDownload() const;

    static int OpeningAttempts(const QString& editionFolder);
    static bool IsOpened(const QString& editionFolder);
    static bool IsBroken(const QString& editionFolder);
    static void MarkOpening(const QString& editionFolder);
    static void MarkOpened(const QString& editionFolder);
    static void MarkBroken(const QString& editionFolder, const QString& why);

private:
    QList<QByteArray> ToldLines() const;
    void WriteTold(QList<QByteArray> lines) const;

    QString m_folder;
};

inline constexpr char kStoredManifestName[] = ".kalvero-manifest";
// Starts that began opening an edition and never finished before it counts as broken.
inline constexpr int kOpeningAttempts = 2;

// Why a stored edition may not be opened; empty when it may. Its kept manifest must carry the signature of
// the key the catalogue beside the program trusts, name the same catalogue and the folder's number, ask for
// no newer program, and agree with the edition.ini unpacked from it; it must not be marked broken nor have
// failed to finish opening kOpeningAttempts times.
QString StoredEditionProblem(const QString& editionFolder, int number, const EditionInfo& trusted,
                             const QVersionNumber& program);

struct EditionCandidate {
    int number = 0;
    QString folder;
    bool stored = false; // false: the catalogue beside the program
    QString problem;     // why it may not be opened; empty when it may
};

// The edition to open: the highest number among those without a problem; on a tie the catalogue beside the
// program wins (the copy adds nothing). -1 when none may be opened.
int ChooseEdition(const QVector<EditionCandidate>& candidates);

// The program's own version (the one an edition's min-program is compared with).
QVersionNumber ProgramVersion();
