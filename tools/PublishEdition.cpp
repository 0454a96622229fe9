/*
 * Publishes a built catalogue as a signed edition. The catalogue's items are collected in a fixed
 * order and written into an xz-compressed tar pack under a hidden partial name. The pack is then
 * checked against the edition limits, renamed into place, and described by a signed manifest that
 * is stored both under the edition's own name and as the catalogue's latest manifest.
 * NextEditionNumber derives the next number from the latest manifest, verified with the public
 * key, and from the per-edition manifests kept in the folder. EditionCommand declares the
 * builder's options and handles --new-key. PrepareBuild must run before the build, because it
 * fills m_publish and m_publishDir, which PublishAfterBuild then uses to publish the built folder.
 */
#include "PublishEdition.h"

#include "CatalogBuilder.h"
#include "CatalogSource.h"
#include "common/uGlobal.h"
#include "update/EditionInfo.h"
#include "update/EditionStore.h"
#include "update/SafeUnpack.h"
#include "update/UpdateSettings.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

// Deleters so that unique_ptr frees the libarchive writer and its entries on every path, including
// a thrown BuildError.
struct WriterCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

struct PackEntry {
    QString path;   // inside the pack
    // An empty source marks a folder; WritePack chooses the entry kind from this.
    QString source; // on disc; empty for a folder
};

// The catalogue's items in a fixed order, folders before their contents, so two packs of the same catalogue
// hold the same bytes.
QVector<PackEntry> CatalogueEntries(const QString& folder) {
    QVector<PackEntry> entries;
    // Top-level files are taken only when present, and each must be a regular file.
    // canonicalFilePath resolves links, so a linked top-level file is packed as the file it points
    // to.
    for (const char* name : {"edition.ini", "hints.ini", "KALVERO.FDB"}) {
        const QString path = QDir(folder).filePath(QLatin1String(name));
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        if (!info.isFile())
            throw BuildError(QStringLiteral("%1 is no file").arg(path));
        entries.append({QLatin1String(name), info.canonicalFilePath()});
    }
    for (const char* name : {"buttons", "picture"}) {
        const QFileInfo top(QDir(folder).filePath(QLatin1String(name)));
        if (!top.exists())
            continue;
        const QString root = top.canonicalFilePath();
        // The folder's own entry comes first, with an empty source.
        entries.append({QLatin1String(name), QString()});
        QStringList below;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The program refuses links in a pack; a catalogue folder holds none below its items.
            if (it.fileInfo().isSymLink() || (!it.fileInfo().isFile() && !it.fileInfo().isDir()))
                throw BuildError(
                    QStringLiteral("%1 is neither a file nor a folder; it cannot be published").arg(path));
            below << QDir(root).relativeFilePath(path);
        }
        // Sorting relative paths puts a folder before its contents, because a prefix sorts first:
        // "a" comes before "a/b.png".
        below.sort();
        for (const QString& relative : std::as_const(below)) {
            const QString path = QDir(root).filePath(relative);
            entries.append({QLatin1String(name) + QLatin1Char('/') + relative,
                            QFileInfo(path).isDir() ? QString() : path});
        }
    }
    return entries;
}

void Check(archive* a, int status, const QString& what) {
    // Only libarchive's failure codes below ARCHIVE_WARN throw; a warning lets the write go on.
    if (status < ARCHIVE_WARN)
        throw BuildError(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(archive_error_string(a))));
}

struct PackFacts {
    qint64 unpackedSize = 0;
    qint64 entries = 0;
};

PackFacts WritePack(const QString& folder, const QString& packPath, const PublishOptions& options) {
    const QVector<PackEntry> entries = CatalogueEntries(folder);
    std::unique_ptr<archive, WriterCloser> a(archive_write_new());
    Check(a.get(), archive_write_set_format_pax_restricted(a.get()), QStringLiteral("tar format"));
    Check(a.get(), archive_write_add_filter_xz(a.get()), QStringLiteral("xz"));
    Check(a.get(),
          archive_write_set_filter_option(a.get(), "xz", "compression-level",
                                          QByteArray::number(options.compressionLevel).constData()),
          QStringLiteral("xz level"));
    Check(a.get(), archive_write_open_filename(a.get(), QFile::encodeName(packPath).constData()),
          QStringLiteral("cannot write %1").arg(packPath));
    // The edition's date as every entry's time: the same catalogue makes the same pack.
    const time_t stamp = options.date.startOfDay(Qt::UTC).toSecsSinceEpoch();
    PackFacts facts;
    // A single 1 MiB buffer is reused for reading every file.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (const PackEntry& e : entries) {
        const PackEntryKind kind = e.source.isEmpty() ? PackEntryKind::Folder : PackEntryKind::File;
        // Every path is checked with PackEntryProblem before it is written, so a pack never holds
        // an entry that the check refuses.
        const QString problem = PackEntryProblem(e.path, kind);
        if (!problem.isEmpty())
            throw BuildError(QStringLiteral("%1 cannot be published: the program would refuse it (%2)")
                                 .arg(e.path, problem));
        std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
        archive_entry_set_pathname_utf8(entry.get(), e.path.toUtf8().constData());
        archive_entry_set_mtime(entry.get(), stamp, 0);
        archive_entry_set_uid(entry.get(), 0);
        archive_entry_set_gid(entry.get(), 0);
        ++facts.entries;
        if (kind == PackEntryKind::Folder) {
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            Check(a.get(), archive_write_header(a.get(), entry.get()), e.path);
            continue;
        }
        QFile file(e.source);
        if (!file.open(QIODevice::ReadOnly))
            throw BuildError(QStringLiteral("cannot read %1: %2").arg(e.source, file.errorString()));
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        // The header records the file's size before any data is written. The byte count is
        // compared with that size afterwards, so a file that grows or shrinks during packing
        // throws.
        archive_entry_set_size(entry.get(), file.size());
        Check(a.get(), archive_write_header(a.get(), entry.get()), e.path);
        qint64 written = 0;
        for (;;) {
            const qint64 n = file.read(buffer.data(), buffer.size());
            if (n < 0)
                throw BuildError(QStringLiteral("cannot read %1: %2").arg(e.source, file.errorString()));
            if (n == 0)
                break;
            // archive_write_data returns the bytes it accepted; anything short of n is treated as
            // a failure.
            if (archive_write_data(a.get(), buffer.constData(), size_t(n)) != n)
                throw BuildError(QStringLiteral("cannot pack %1: %2")
                                     .arg(e.path, QString::fromLocal8Bit(archive_error_string(a.get()))));
            written += n;
        }
        if (written != file.size())
            throw BuildError(QStringLiteral("%1 changed while it was packed").arg(e.source));
        facts.unpackedSize += written;
    }
    // Closing flushes the xz stream and the tar end, so a full disc can show up only here.
    Check(a.get(), archive_write_close(a.get()), QStringLiteral("cannot finish %1").arg(packPath));
    return facts;
}

void WriteWhole(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and renames it on commit, so the target holds either
    // its old content or the whole new text. The file is then made readable by all and writable by
    // the owner.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw BuildError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
}

} // namespace

int NextEditionNumber(const QString& dir, const QString& catalogue, const QByteArray& publicKey) {
    int newest = 0;
    // An existing latest manifest must verify with this public key, or publishing stops. At most
    // one byte more than kManifestBytes is read.
    const QString latest = QDir(dir).filePath(LatestManifestName(catalogue));
    if (QFileInfo::exists(latest)) {
        QFile file(latest);
        if (!file.open(QIODevice::ReadOnly))
            throw BuildError(QStringLiteral("cannot read %1: %2").arg(latest, file.errorString()));
        const ManifestCheck check = VerifyManifest(file.read(EditionLimits::kManifestBytes + 1), publicKey);
        if (check.status != ManifestCheck::Status::Ok)
            throw BuildError(
                QStringLiteral("%1 was not signed with this key (%2); publish with the key of the "
                               "editions there, or into another folder")
                    .arg(latest, check.problem));
        newest = check.manifest.edition;
    }
    // Each edition's manifest is kept: a folder whose newest manifest went missing still counts on.
    const QRegularExpression kept(
        QStringLiteral("^%1-([1-9][0-9]{0,8})\\.manifest$").arg(QRegularExpression::escape(catalogue)));
    for (const QString& name : QDir(dir).entryList(QDir::Files)) {
        const auto match = kept.match(name);
        if (match.hasMatch())
            newest = std::max(newest, match.captured(1).toInt());
    }
    return newest + 1;
}

EditionManifest PublishEdition(const QString& catalogFolder, const QString& dir,
                               const PublishOptions& options) {
    // Checks the catalogue name, and requires the built folder's edition info to name the same
    // catalogue and number as the options, with the number at least 1.
    if (!IsCatalogueName(options.catalogue))
        throw BuildError(QStringLiteral("\"%1\" is no catalogue name (letters, digits, \".\", \"_\", \"-\")")
                             .arg(options.catalogue));
    const EditionInfo info = ReadEditionInfo(catalogFolder);
    if (info.catalogue != options.catalogue || info.number != options.edition || options.edition < 1)
        throw BuildError(QStringLiteral("the catalogue in %1 is not edition %2 of \"%3\"")
                             .arg(catalogFolder)
                             .arg(options.edition)
                             .arg(options.catalogue));
    if (!QDir().mkpath(dir))
        throw BuildError(QStringLiteral("cannot create the folder %1").arg(dir));
    EditionManifest m;
    m.catalogue = options.catalogue;
    m.edition = options.edition;
    m.date = options.date;
    m.title = options.title;
    m.pack = PackName(options.catalogue, options.edition);
    m.minProgram = options.minProgram;
    const QString pack = QDir(dir).filePath(m.pack);
    const QString editionManifest = QDir(dir).filePath(EditionManifestName(m.catalogue, m.edition));
    // Refuses to overwrite either the pack or the edition's manifest of an edition that is already
    // published.
    if (QFileInfo::exists(pack) || QFileInfo::exists(editionManifest))
        throw BuildError(
            QStringLiteral("edition %1 has been published into %2 already").arg(m.edition).arg(dir));
    // The pack is first written to a hidden ".<pack>.part" in the same folder, so the later rename
    // stays inside one directory.
    const QString partial = QDir(dir).filePath(QStringLiteral(".") + m.pack + QStringLiteral(".part"));
    try {
        const PackFacts facts = WritePack(catalogFolder, partial, options);
        m.unpackedSize = facts.unpackedSize;
        m.files = facts.entries;
        // The manifest records the compressed size and the SHA-256 of the exact bytes that will be
        // renamed into place.
        m.size = QFileInfo(partial).size();
        m.sha256 = EditionSigning::FileSha256Hex(partial);
        if (m.size > EditionLimits::kPackBytes || m.unpackedSize > EditionLimits::kUnpackedBytes ||
            m.files > EditionLimits::kFiles)
            throw BuildError(
                QStringLiteral("the catalogue is larger than an edition may be (pack %1 bytes, %2 "
                               "bytes in %3 entries)")
                    .arg(m.size)
                    .arg(m.unpackedSize)
                    .arg(m.files));
        QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // QFile::rename does not overwrite an existing file; the target's absence was checked
        // above.
        if (!QFile::rename(partial, pack))
            throw BuildError(QStringLiteral("cannot put %1 in place").arg(pack));
        // The same signed bytes go first under the edition's own name and then under the latest
        // name.
        const QByteArray signedText = SignedManifest(m, options.key.secretKey);
        WriteWhole(editionManifest, signedText);
        WriteWhole(QDir(dir).filePath(LatestManifestName(m.catalogue)), signedText);
    } catch (...) {
        QFile::remove(partial);
        if (!QFileInfo::exists(editionManifest))
            QFile::remove(pack);
        throw;
    }
    return m;
}

// ---- the builder's options --------------------------------------------------------------------------------

namespace {
// Option names shared by AddOptions, RunNewKey and PrepareBuild.
const QString kNewKey = QStringLiteral("new-key");
const QString kSign = QStringLiteral("sign");
const QString kPublish = QStringLiteral("publish");
const QString kCatalogue = QStringLiteral("catalogue");
const QString kEdition = QStringLiteral("edition");
const QString kTitle = QStringLiteral("title");
const QString kAddress = QStringLiteral("update-address");
const QString kMinProgram = QStringLiteral("min-program-version");
} // namespace

void EditionCommand::AddOptions(QCommandLineParser& parser) {
    // Only --catalogue has a default value ("kalvero"); the other options have none.
    parser.addOptions({
        {kNewKey,
         QStringLiteral("instead of building: write a new Ed25519 key pair, the secret key to FILE "
                        "(readable by you alone) and the public key to FILE.pub"),
         QStringLiteral("FILE")},
        {kSign,
         QStringLiteral("the dealer's secret key: the catalogue trusts editions signed with it, and "
                        "--publish signs with it"),
         QStringLiteral("FILE")},
        {kPublish,
         QStringLiteral("after the build, publish the catalogue as an edition into DIR (a pack and "
                        "a signed manifest); needs --sign"),
         QStringLiteral("DIR")},
        {kCatalogue, QStringLiteral("the catalogue's short name in editions (default kalvero)"),
         QStringLiteral("NAME"), QStringLiteral("kalvero")},
        {kEdition,
         QStringLiteral("the edition number (default: one above the newest in the --publish folder, "
                        "else 0)"),
         QStringLiteral("N")},
        {kTitle, QStringLiteral("the catalogue's title in the edition's manifest"), QStringLiteral("TEXT")},
        {kAddress,
         QStringLiteral("where the catalogue looks for newer editions (http://, https://, file:// "
                        "or a folder)"),
         QStringLiteral("URL")},
        {kMinProgram,
         QStringLiteral("the oldest catalogue program that may open the edition (default: this "
                        "builder's version)"),
         QStringLiteral("VERSION")},
    });
}

int EditionCommand::RunNewKey(const QCommandLineParser& parser) const {
    // Returns -1 when --new-key is not given, so the caller goes on to build; otherwise it returns
    // 1 on error or 0 after printing both files and the public key.
    if (!parser.isSet(kNewKey))
        return -1;
    EditionSigning::KeyPair pair;
    const QString error = EditionSigning::WriteNewKeyFiles(parser.value(kNewKey), &pair);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "KalveroCatalogBuilder: %s\n", qUtf8Printable(error));
        return 1;
    }
    std::printf("secret key written to %s (keep it safe: whoever holds it can sign editions)\n"
                "public key written to %s.pub: %s\n",
                qUtf8Printable(parser.value(kNewKey)), qUtf8Printable(parser.value(kNewKey)),
                qUtf8Printable(EditionSigning::PublicKeyText(pair.publicKey)));
    return 0;
}

void EditionCommand::PrepareBuild(const QCommandLineParser& parser, BuildOptions& options) {
    EditionInfo info;
    info.catalogue = parser.value(kCatalogue);
    if (!IsCatalogueName(info.catalogue))
        throw BuildError(QStringLiteral("--catalogue: \"%1\" is no catalogue name (letters, digits, \".\", "
                                        "\"_\", \"-\"; at most 64)")
                             .arg(info.catalogue));
    // The edition's date is today's local date, and the title defaults to MainCaption().
    info.date = QDate::currentDate();
    info.title = parser.isSet(kTitle) ? parser.value(kTitle) : MainCaption();
    if (info.title.size() > EditionLimits::kTitleChars)
        throw BuildError(QStringLiteral("--title: at most %1 characters").arg(EditionLimits::kTitleChars));
    // The secret key is read into m_publish.key, and its public key goes into the edition info.
    // This must happen before NextEditionNumber below, which verifies the latest manifest with
    // info.key.
    if (parser.isSet(kSign)) {
        const QString error = EditionSigning::ReadSecretKeyFile(parser.value(kSign), &m_publish.key);
        if (!error.isEmpty())
            throw BuildError(error);
        info.key = m_publish.key.publicKey;
    }
    if (parser.isSet(kAddress)) {
        const UpdateAddress address = ParseUpdateAddress(parser.value(kAddress), QDir::currentPath());
        if (address.kind == UpdateAddress::Kind::Refused)
            throw BuildError(QStringLiteral("--update-address: ") + address.problem);
        // Kept as written: a relative folder lies beside the program that reads it.
        info.address = parser.value(kAddress).trimmed();
    }
    // The publish folder is made absolute and cleaned, and stays empty without --publish;
    // publishing then requires --sign.
    m_publishDir = parser.isSet(kPublish)
                       ? QDir::cleanPath(QFileInfo(parser.value(kPublish)).absoluteFilePath())
                       : QString();
    if (!m_publishDir.isEmpty() && !parser.isSet(kSign))
        throw BuildError(QStringLiteral("--publish needs --sign KEYFILE: only signed editions are opened"));
    if (parser.isSet(kEdition)) {
        bool ok = false;
        // Accepts 0 to 999999999, but 0 is refused when publishing. Without --edition, a publish
        // takes the next number in the folder.
        info.number = parser.value(kEdition).toInt(&ok);
        if (!ok || info.number < 0 || info.number > 999999999 ||
            (info.number == 0 && !m_publishDir.isEmpty()))
            throw BuildError(QStringLiteral("--edition takes a whole number from 1, not \"%1\"")
                                 .arg(parser.value(kEdition)));
    } else if (!m_publishDir.isEmpty()) {
        info.number = NextEditionNumber(m_publishDir, info.catalogue, info.key);
    }
    // Defaults to this builder's own ProgramVersion; text that does not parse as a version throws.
    m_publish.minProgram = QVersionNumber::fromString(
        parser.isSet(kMinProgram) ? parser.value(kMinProgram) : ProgramVersion().toString());
    if (m_publish.minProgram.isNull())
        throw BuildError(
            QStringLiteral("--min-program-version: \"%1\" is no version").arg(parser.value(kMinProgram)));
    // m_publish takes the same catalogue, number, title and date that EditionInfoText writes for
    // the build, which PublishEdition later checks the built folder against.
    m_publish.catalogue = info.catalogue;
    m_publish.edition = info.number;
    m_publish.title = info.title;
    m_publish.date = info.date;
    options.editionFile = EditionInfoText(info);
}

void EditionCommand::PublishAfterBuild(const QString& out) const {
    // Does nothing without --publish; otherwise it times the publishing and prints the edition's
    // facts.
    if (m_publishDir.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    const EditionManifest m = PublishEdition(out, m_publishDir, m_publish);
    std::printf("edition %d of \"%s\" published to %s: %s, %lld bytes (%lld bytes unpacked, %lld entries) in "
                "%.1f s\n",
                m.edition, qUtf8Printable(m.catalogue),
                qUtf8Printable(QDir::toNativeSeparators(m_publishDir)), qUtf8Printable(m.pack),
                static_cast<long long>(m.size), static_cast<long long>(m.unpackedSize),
                static_cast<long long>(m.files), double(timer.elapsed()) / 1000.0);
}
