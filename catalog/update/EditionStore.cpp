/*
 * Keeps downloaded editions for one catalogue and one trusted key in a folder under the user's
 * data location. Finished editions sit in "edition-<n>" folders; downloads unpack into hidden
 * ".unpacking-" folders that Install renames into place and RemoveLeftovers clears. A small "told"
 * file holds up to 200 remembered lines, among them at most one record of a failed download.
 * Marker files in each edition count opening attempts, record a successful open or a break;
 * StoredEditionProblem reads them along with the stored manifest to decide whether an edition may
 * be used, and ChooseEdition picks among the usable candidates.
 */
#include "EditionStore.h"

#include "EditionManifest.h"
#include "EditionSigning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kEditionPrefix = QStringLiteral("edition-");
const QString kUnpackPrefix = QStringLiteral(".unpacking-");
const QString kOpening = QStringLiteral(".kalvero-opening");
const QString kOpened = QStringLiteral(".kalvero-opened");
const QString kBroken = QStringLiteral(".kalvero-broken");
const QString kTold = QStringLiteral("told");
constexpr int kToldLines = 200;
const QByteArray kFault = QByteArrayLiteral("fault");

QByteArray ReadSmall(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing or unreadable file gives an empty result, and at most limit bytes are read.
    return file.read(limit);
}

// Written whole or not at all: a marker half-written by a power cut would be no marker.
bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Syncing the folder itself makes a rename or a new entry in it last through a power cut; a folder
// that cannot be opened is passed over.
void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QVersionNumber ProgramVersion() {
    // A version string that does not parse gives a null QVersionNumber.
    return QVersionNumber::fromString(QStringLiteral(KALVERO_VERSION));
}

QString EditionStore::FolderFor(const EditionInfo& trusted) {
    if (trusted.catalogue.isEmpty() || trusted.key.isEmpty())
        return {};
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    // Including the key's id gives a catalogue that trusts a different key its own store, for
    // example ".../kalvero-catalog/editions/kalvero-<16 hex digits>". Without a catalogue name, a
    // key or a data location the result is empty.
    return QStringLiteral("%1/kalvero-catalog/editions/%2-%3")
        .arg(data, trusted.catalogue, EditionSigning::KeyId(trusted.key));
}

QString EditionStore::Prepare() const {
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("не создана папка %1").arg(QDir::toNativeSeparators(m_folder));
    // Owner-only access, whatever mode mkpath created the folder with.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return {};
}

QVector<int> EditionStore::Editions() const {
    // Refuses "edition-0", leading zeros and more than nine digits, so toInt cannot overflow;
    // "edition-12" and "edition-3" give [3, 12].
    static const QRegularExpression name(QStringLiteral("^edition-([1-9][0-9]{0,8})$"));
    QVector<int> numbers;
    for (const QFileInfo& entry :
         QDir(m_folder).entryInfoList({kEditionPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoSymLinks)) {
        const auto match = name.match(entry.fileName());
        if (match.hasMatch())
            numbers << match.captured(1).toInt();
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QString EditionStore::EditionFolder(int number) const {
    return QStringLiteral("%1/%2%3").arg(m_folder, kEditionPrefix).arg(number);
}

QString EditionStore::DownloadFolder() const {
    return m_folder + QStringLiteral("/download");
}

QString EditionStore::NewUnpackFolder(int number) const {
    // The 12-character random suffix makes repeated calls for the same number differ; the hidden
    // prefix keeps these folders out of Editions and within reach of RemoveLeftovers.
    return QStringLiteral("%1/%2%3-%4")
        .arg(m_folder, kUnpackPrefix)
        .arg(number)
        .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

// unpacked should be a folder from NewUnpackFolder, inside the store, so the rename stays within
// one file system.
QString EditionStore::Install(const QString& unpacked, int number, const QByteArray& manifest) const {
    const QString kept = QDir(unpacked).filePath(QLatin1String(kStoredManifestName));
    // The manifest goes in and is synced before the rename, so an installed folder always carries
    // the manifest StoredEditionProblem checks.
    if (!WriteWhole(kept, manifest))
        return QStringLiteral("не записано описание выпуска в %1").arg(QDir::toNativeSeparators(unpacked));
    SyncFolder(unpacked);
    const QString target = EditionFolder(number);
    // An edition of this number the store had marked broken, or left from an earlier fetch, gives way.
    if (QFileInfo::exists(target))
        QDir(target).removeRecursively();
    if (::rename(QFile::encodeName(unpacked).constData(), QFile::encodeName(target).constData()) != 0)
        return QStringLiteral("выпуск не перенесён в %1").arg(QDir::toNativeSeparators(target));
    SyncFolder(m_folder);
    return {};
}

void EditionStore::Remove(int number) const {
    // Renamed away first, so no moment shows a half-removed edition under its number.
    const QString folder = EditionFolder(number);
    // The doomed name carries the unpack prefix, so if deletion stops partway RemoveLeftovers
    // finishes it later; when the edition folder does not exist the rename fails and nothing
    // happens.
    const QString doomed = NewUnpackFolder(number);
    if (::rename(QFile::encodeName(folder).constData(), QFile::encodeName(doomed).constData()) == 0)
        QDir(doomed).removeRecursively();
}

void EditionStore::RemoveLeftovers() const {
    for (const QString& name :
         QDir(m_folder).entryList({kUnpackPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden))
        QDir(QDir(m_folder).filePath(name)).removeRecursively();
}

QList<QByteArray> EditionStore::ToldLines() const {
    // Reads at most 64 KiB; a missing file gives no lines.
    QList<QByteArray> lines = ReadSmall(QDir(m_folder).filePath(kTold), 64 * 1024).split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

void EditionStore::WriteTold(QList<QByteArray> lines) const {
    // Keeps the newest 200: with 201 lines the oldest is dropped.
    while (lines.size() > kToldLines)
        lines.removeFirst();
    WriteWhole(QDir(m_folder).filePath(kTold), lines.join('\n') + '\n');
}

bool EditionStore::Told(const QString& key) const {
    // Keys are matched as whole UTF-8 lines.
    return ToldLines().contains(key.toUtf8());
}

void EditionStore::RememberTold(const QString& key) const {
    WriteTold(ToldLines() << key.toUtf8());
}

std::optional<EditionStore::FailedDownload>
EditionStore::FailedDownloadOf(const QString& manifestSha256) const {
    for (const QByteArray& line : ToldLines()) {
        const QList<QByteArray> words = line.split(' ');
        // A record is "fault <manifest hash> <bytes> <failures> <retryAt>", five words separated
        // by single spaces; other lines, such as told keys, are skipped. Fields that are not
        // numbers read as 0.
        if (words.size() != 5 || words[0] != kFault || words[1] != manifestSha256.toLatin1())
            continue;
        FailedDownload failed;
        failed.bytes = QString::fromLatin1(words[2]);
        failed.failures = words[3].toInt();
        failed.retryAt = words[4].toLongLong();
        return failed;
    }
    return std::nullopt;
}

void EditionStore::RememberFailedDownload(const QString& manifestSha256, const FailedDownload& failed) const {
    QList<QByteArray> lines = ToldLines();
    // Every earlier fault line goes first, so at most one failed download is remembered, whichever
    // manifest it belonged to. failed.bytes must contain no spaces, or FailedDownloadOf will not
    // find the record.
    lines.removeIf([](const QByteArray& line) { return line.startsWith(kFault + ' '); });
    lines << QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(QLatin1String(kFault), manifestSha256, failed.bytes)
                 .arg(failed.failures)
                 .arg(failed.retryAt)
                 .toLatin1();
    WriteTold(lines);
}

void EditionStore::ForgetFailedDownload() const {
    QList<QByteArray> lines = ToldLines();
    // The file is rewritten only when a fault line was actually removed.
    if (lines.removeIf([](const QByteArray& line) { return line.startsWith(kFault + ' '); }) > 0)
        WriteTold(lines);
}

int EditionStore::OpeningAttempts(const QString& editionFolder) {
    // A missing or unreadable counter reads as 0.
    return ReadSmall(QDir(editionFolder).filePath(kOpening), 32).trimmed().toInt();
}

bool EditionStore::IsOpened(const QString& editionFolder) {
    return QFileInfo::exists(QDir(editionFolder).filePath(kOpened));
}

bool EditionStore::IsBroken(const QString& editionFolder) {
    return QFileInfo::exists(QDir(editionFolder).filePath(kBroken));
}

// Counts each start that tries to open an edition not yet known to open: a counter at 2 becomes 3.
// An edition whose opening keeps failing reaches kOpeningAttempts and is then refused by
// StoredEditionProblem.
void EditionStore::MarkOpening(const QString& editionFolder) {
    if (IsOpened(editionFolder))
        return;
    WriteWhole(QDir(editionFolder).filePath(kOpening),
               QByteArray::number(OpeningAttempts(editionFolder) + 1));
}

void EditionStore::MarkOpened(const QString& editionFolder) {
    // Once the opened marker exists, the attempt count no longer matters, so the counter is
    // removed.
    if (!IsOpened(editionFolder))
        WriteWhole(QDir(editionFolder).filePath(kOpened), QByteArray());
    QFile::remove(QDir(editionFolder).filePath(kOpening));
}

void EditionStore::MarkBroken(const QString& editionFolder, const QString& why) {
    WriteWhole(QDir(editionFolder).filePath(kBroken), why.toUtf8() + '\n');
}

// Returns why the edition in editionFolder may not be used, or an empty text when it may. The
// checks run from cheapest to dearest: trust, markers, then the signed manifest, and last the
// files themselves.
QString StoredEditionProblem(const QString& editionFolder, int number, const EditionInfo& trusted,
                             const QVersionNumber& program) {
    if (IsCatalogueName(trusted.catalogue) == false || trusted.key.isEmpty())
        return QStringLiteral("каталог не называет ключ, которому доверяет");
    if (EditionStore::IsBroken(editionFolder))
        return QStringLiteral("выпуск не открылся раньше");
    if (!EditionStore::IsOpened(editionFolder) &&
        EditionStore::OpeningAttempts(editionFolder) >= kOpeningAttempts)
        return QStringLiteral("выпуск не открылся за %1 запуска").arg(kOpeningAttempts);
    // Reading one byte past the limit lets VerifyManifest tell an oversized file from one exactly
    // at the limit.
    const QByteArray manifest = ReadSmall(QDir(editionFolder).filePath(QLatin1String(kStoredManifestName)),
                                          EditionLimits::kManifestBytes + 1);
    const ManifestCheck check = VerifyManifest(manifest, trusted.key);
    if (check.status != ManifestCheck::Status::Ok)
        return check.problem;
    const EditionManifest& m = check.manifest;
    if (m.catalogue != trusted.catalogue)
        return QStringLiteral("выпуск другого каталога («%1»)").arg(m.catalogue);
    // A signed manifest in a folder of another number is refused, so a folder's name alone cannot
    // pass one edition off as another.
    if (m.edition != number)
        return QStringLiteral("номер выпуска %1 не совпадает с папкой").arg(m.edition);
    if (ProgramOlderThan(program, m.minProgram))
        return QStringLiteral("нужна программа версии %1 или новее").arg(m.minProgram.toString());
    const EditionInfo inside = ReadEditionInfo(editionFolder);
    if (inside.catalogue != m.catalogue || inside.number != m.edition)
        return QStringLiteral("edition.ini выпуска не совпадает с его описанием");
    if (!QFileInfo(QDir(editionFolder).filePath(QStringLiteral("KALVERO.FDB"))).isFile())
        return QStringLiteral("в выпуске нет KALVERO.FDB");
    return {};
}

// Returns the index of the highest-numbered candidate with no problem, or -1 when every candidate
// has one. For two of the same number, one that is not stored wins over a stored one (of 5 stored
// and 5 not stored, the second); otherwise the first seen stays.
int ChooseEdition(const QVector<EditionCandidate>& candidates) {
    int best = -1;
    for (int i = 0; i < candidates.size(); ++i) {
        const EditionCandidate& c = candidates[i];
        if (!c.problem.isEmpty())
            continue;
        if (best < 0 || c.number > candidates[best].number ||
            (c.number == candidates[best].number && candidates[best].stored && !c.stored))
            best = i;
    }
    return best;
}
