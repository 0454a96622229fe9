#include "CatalogBuilder.h"

#include "Artwork.h"
#include "IscInsert.h"
#include "IscStatus.h"
#include "SeatUsers.h"
#include "SourceFiles.h"
#include "query/StoredPatternList.h"
#include "query/TechnicalQuery.h"
#include "tyres/PatternDetails.h"
#include "tyres/SizeLists.h"
#include "update/EditionInfo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLockFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <ibase.h>
#include <memory>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Earlier builders worked in this folder and swapped items one by one; a killed one may have left it.
const QString kBuildFolderPrefix = QStringLiteral(".kalvero-build-");
const QString kLockName = QStringLiteral(".kalvero-build.lock");
// Each catalogue lives in a folder of its own; the link ".kalvero-current" names the one in use, and the
// items beside the program are fixed links through it ("KALVERO.FDB" -> ".kalvero-current/KALVERO.FDB").
// Replacing that one link switches every item at once.
const QString kVersionPrefix = QStringLiteral(".kalvero-catalog-");
const QString kCurrentLink = QStringLiteral(".kalvero-current");
const QString kNewLinkPrefix = QStringLiteral(".kalvero-current.new-");
const char* const kItems[] = {"KALVERO.FDB", "picture", "buttons", "hints.ini", "edition.ini"};

void checkpoint(const BuildOptions& options) {
    if (options.interrupted && options.interrupted())
        throw BuildInterrupted();
}

// Test seams: the environment names one step that fails as a real fault there would
// (KALVERO_BUILDER_FAIL_AT), or one where the build waits, saying so on stderr, until it is interrupted
// (KALVERO_BUILDER_PAUSE_AT): a state a test can wait for before it sends a signal.
void failPoint(const char* step, const BuildOptions& options) {
    if (qEnvironmentVariable("KALVERO_BUILDER_FAIL_AT") == QLatin1String(step))
        throw BuildError(
            QStringLiteral("step \"%1\" failed (KALVERO_BUILDER_FAIL_AT)").arg(QLatin1String(step)));
    if (qEnvironmentVariable("KALVERO_BUILDER_PAUSE_AT") == QLatin1String(step) && options.interrupted) {
        std::fprintf(stderr, "paused at %s\n", step);
        std::fflush(stderr);
        while (!options.interrupted())
            QThread::msleep(20);
        checkpoint(options);
    }
}

// The failing half of the seam for a step that runs in a thread of its own, where the build cannot wait.
void failPointInThread(const char* step) {
    if (qEnvironmentVariable("KALVERO_BUILDER_FAIL_AT") == QLatin1String(step))
        throw BuildError(
            QStringLiteral("step \"%1\" failed (KALVERO_BUILDER_FAIL_AT)").arg(QLatin1String(step)));
}

void report(const BuildOptions& options, const QString& phase, qint64 done = 0, qint64 total = 0) {
    checkpoint(options);
    if (options.progress)
        options.progress(phase, done, total);
}

const char* const kSchema[] = {
    "CREATE TABLE p_makers (nid_site INTEGER NOT NULL PRIMARY KEY, cNM_maker_short VARCHAR(60))",
    "CREATE TABLE p_site (nid_site INTEGER NOT NULL PRIMARY KEY REFERENCES p_makers (nid_site))",
    "CREATE TABLE p_picture (nid_picture INTEGER NOT NULL PRIMARY KEY,"
    " nid_maker INTEGER NOT NULL REFERENCES p_makers (nid_site), cnm_protector VARCHAR(100) NOT NULL,"
    " narchive INTEGER, nid_brand INTEGER, cnm_imgfile VARCHAR(255), cDescr VARCHAR(4000))",
    // Exact decimals: nprotwidth must equal a three-decimal literal and ndisksize a one-decimal literal.
    "CREATE TABLE p_size (nid_size INTEGER NOT NULL, nid_picture INTEGER NOT NULL, cnm_size VARCHAR(100),"
    " cnm_size_old VARCHAR(100), cNM_ProtWidth VARCHAR(20), nprotwidth NUMERIC(10,3), ndisksize NUMERIC(6,1),"
    " cLI_SI VARCHAR(40), CPR VARCHAR(40), CTL_TT VARCHAR(10), CADD VARCHAR(80), cnm_art VARCHAR(40))",
    "CREATE TABLE p_partscat (nid_partscat INTEGER NOT NULL PRIMARY KEY, nid_category INTEGER NOT NULL)",
    "CREATE TABLE p_pictinparts (nid_picture INTEGER NOT NULL REFERENCES p_picture (nid_picture),"
    " nid_partscat INTEGER NOT NULL REFERENCES p_partscat (nid_partscat), cDescr VARCHAR(4000))",
    "CREATE TABLE p_sizeinparts (nid_size INTEGER NOT NULL, nid_partscat INTEGER NOT NULL)",
    "CREATE TABLE p_images (cnm_imgfile VARCHAR(255) NOT NULL PRIMARY KEY, image BLOB SUB_TYPE 0)",
    // The filters' two value lists as their statements give them at build time (read by the catalogue in
    // place of those statements, which walk every size): nlist 1 widths, 2 diameters, npos the row's place.
    "CREATE TABLE k_sizelists (nlist SMALLINT NOT NULL, npos INTEGER NOT NULL, cnm_ProtWidth VARCHAR(20),"
    " ndisksize NUMERIC(6,1), PRIMARY KEY (nlist, npos))",
    // What makes the catalogue a dealer's own (query/CatalogProfileReader.h); left empty, the program
    // shows its built-in dealer, bars and logos.
    "CREATE TABLE k_dealer (ckey VARCHAR(40) NOT NULL PRIMARY KEY, cvalue VARCHAR(4000))",
    "CREATE TABLE k_filterbar (nbar SMALLINT NOT NULL, nslot SMALLINT NOT NULL, nid INTEGER NOT NULL,"
    " ccaption VARCHAR(60), cpicture VARCHAR(255), cplaceholder VARCHAR(255), ccategories VARCHAR(1000),"
    " PRIMARY KEY (nbar, nslot))",
    "CREATE TABLE k_brands (nid_brand INTEGER NOT NULL PRIMARY KEY, cname VARCHAR(60), cnm_imgfile "
    "VARCHAR(255))",
    // Technical data of the sizes (techdata.txt, loads.txt): made even when the source has none, so the
    // program tells "no data" by zero rows and "an older catalogue" by the missing table.
    "CREATE TABLE k_techsize (nid_size INTEGER NOT NULL,"
    " ndiameter INTEGER, nsection INTEGER, nslr INTEGER, nrolling INTEGER, crims VARCHAR(200))",
    "CREATE TABLE k_techload (nid_size INTEGER NOT NULL, npos INTEGER NOT NULL,"
    " nspeed SMALLINT NOT NULL, npressure NUMERIC(5,2) NOT NULL, nload INTEGER NOT NULL, cmark VARCHAR(20))",
    // The load filter's question per pattern: the highest load of any of its sizes at each speed its load
    // rows name, so "a size carries L kg at V km/h or faster" is a look at a few rows of the pattern.
    "CREATE TABLE k_loadenvelope (nid_picture INTEGER NOT NULL REFERENCES p_picture (nid_picture),"
    " nspeed SMALLINT NOT NULL, nload INTEGER NOT NULL, PRIMARY KEY (nid_picture, nspeed))",
};

// The keys of the tables with a row per size (or more), made once their rows are in: the engine then sorts
// each key's index in one pass instead of growing it and checking the reference at every row, which took
// most of the time of a big build. In the order the columns declared them before, so the indices keep
// their order. The source was checked for duplicates and unknown references when it was read. The sizes'
// keys are made while the technical data are still being stored; those tables' keys refer to them.
const char* const kSizeTableKeys[] = {
    "ALTER TABLE p_size ADD PRIMARY KEY (nid_size)",
    "ALTER TABLE p_size ADD FOREIGN KEY (nid_picture) REFERENCES p_picture (nid_picture)",
    "ALTER TABLE p_sizeinparts ADD FOREIGN KEY (nid_size) REFERENCES p_size (nid_size)",
    "ALTER TABLE p_sizeinparts ADD FOREIGN KEY (nid_partscat) REFERENCES p_partscat (nid_partscat)",
    "ALTER TABLE p_sizeinparts ADD PRIMARY KEY (nid_size, nid_partscat)",
};
const char* const kTechnicalTableKeys[] = {
    "ALTER TABLE k_techsize ADD PRIMARY KEY (nid_size)",
    "ALTER TABLE k_techsize ADD FOREIGN KEY (nid_size) REFERENCES p_size (nid_size)",
    "ALTER TABLE k_techload ADD FOREIGN KEY (nid_size) REFERENCES p_size (nid_size)",
    "ALTER TABLE k_techload ADD PRIMARY KEY (nid_size, npos)",
};

// The statements select patterns by name, sizes by width and diameter and sections by category. Made once
// the rows are in: sorted in one pass instead of grown row by row in random order.
const char* const kSizeIndices[] = {
    "CREATE INDEX ix_picture_protector ON p_picture (cnm_protector)",
    "CREATE INDEX ix_size_protwidth ON p_size (nprotwidth)",
    "CREATE INDEX ix_size_disksize ON p_size (ndisksize)",
    "CREATE INDEX ix_partscat_category ON p_partscat (nid_category)",
};
const char* const kTechnicalIndices[] = {
    "CREATE INDEX ix_techload_load ON k_techload (nload)",
    "CREATE INDEX ix_techsize_diameter ON k_techsize (ndiameter)",
};

void createDatabaseFile(const QString& path) {
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    QString escaped = path;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QByteArray sql = QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 "
                                          "DEFAULT CHARACTER SET WIN1251")
                               .arg(escaped)
                               .toLocal8Bit();
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr))
        throw BuildError(
            QStringLiteral("cannot create the database \"%1\": %2").arg(path, IscStatusText(status)));
    isc_detach_database(status, &db);
}

// Attaches as the owner with the parameters `extra` after the user's.
isc_db_handle attachDatabase(const QString& path, const QByteArray& extra) {
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(6)).append("SYSDBA");
    dpb.append(extra);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    const QByteArray name = path.toLocal8Bit();
    if (isc_attach_database(status, 0, name.constData(), &db, short(dpb.size()), dpb.constData()))
        throw BuildError(
            QStringLiteral("cannot open the database \"%1\": %2").arg(path, IscStatusText(status)));
    return db;
}

// Forced writes, the page buffers the header gives every attachment and whether data pages keep room for
// later versions of their rows, as parameters of an attachment that changes them for good.
QByteArray writeSettings(bool forcedWrites, quint32 pageBuffers, bool reserveSpace) {
    QByteArray dpb(1, char(isc_dpb_force_write));
    dpb.append(char(1)).append(char(forcedWrites ? 1 : 0));
    dpb.append(char(isc_dpb_no_reserve)).append(char(1)).append(char(reserveSpace ? 0 : 1));
    dpb.append(char(isc_dpb_set_page_buffers)).append(char(4));
    for (int shift = 0; shift < 32; shift += 8)
        dpb.append(char((pageBuffers >> shift) & 0xff));
    return dpb;
}

void changeDatabase(const QString& path, const QByteArray& settings) {
    isc_db_handle db = attachDatabase(path, settings);
    ISC_STATUS_ARRAY status{};
    if (isc_detach_database(status, &db))
        throw BuildError(
            QStringLiteral("cannot close the database \"%1\": %2").arg(path, IscStatusText(status)));
}

// The database as the load wants it: forced writes off (a failed build throws the file away, and the
// finished one is flushed before it is put in place) and a page cache that holds the load's working set
// (a catalogue of 10,000 patterns whole), so a page is written about once instead of at every eviction. The
// engine takes the cache's size from the header when the first attachment opens the file (a size asked for in
// an attachment's parameters it ignores). Data pages are filled whole: the rows of a catalogue are never
// updated, and the room the engine keeps on each page for a row's later versions made the file a third bigger
// than a restore of it.
void prepareForLoad(const QString& path) {
    changeDatabase(path, writeSettings(false, 16384, false)); // 128 MB of 8 kB pages
}

// Forced writes on again, as a catalogue that is updated in place (a writable one) needs them, and the
// header's page buffers back to none, so the program's engine chooses as before, and the usual room on data
// pages for rows written later.
void finishAfterLoad(const QString& path) {
    changeDatabase(path, writeSettings(true, 0, true));
}

// The rows of one table after another, each table's INSERT prepared once.
class Inserter {
public:
    Inserter(isc_db_handle* db, isc_tr_handle* tr) : m_db(db), m_tr(tr) {}
    void prepare(const QString& sql, int rowsPerRun = 1) {
        finish();
        m_insert.reset();
        m_insert = std::make_unique<IscInsert>(m_db, m_tr, sql, rowsPerRun);
    }
    void bindValue(int index, const QVariant& value) { m_insert->bind(index, value); }
    void exec(const QString& what) { m_insert->exec(what); }
    IscInsert& insert() { return *m_insert; }
    void finish() {
        if (m_insert)
            m_insert->finish();
    }

private:
    isc_db_handle* m_db;
    isc_tr_handle* m_tr;
    std::unique_ptr<IscInsert> m_insert;
};

void prepare(Inserter& q, const QString& sql, int rowsPerRun = 1) {
    q.prepare(sql, rowsPerRun);
}

void exec(Inserter& q, const QString& what) {
    q.exec(what);
}

// The handle of the Qt connection's attachment, for the load's own statements in it.
isc_db_handle nativeHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (handle.metaType() != QMetaType::fromType<isc_db_handle>())
        throw BuildError(QStringLiteral("the database driver gives no Firebird handle"));
    return handle.value<isc_db_handle>();
}

// One statement in a transaction of its own, committed (a table or key made is then there for the next); a
// failed commit is the statement's error.
void execImmediate(isc_db_handle* db, const QString& sql) {
    isc_tr_handle tr = 0;
    StartLoadTransaction(db, &tr);
    ISC_STATUS_ARRAY status{};
    const QByteArray text = sql.toUtf8();
    if (isc_dsql_execute_immediate(status, db, &tr, 0, text.constData(), SQL_DIALECT_V6, nullptr) ||
        isc_commit_transaction(status, &tr)) {
        const QString error = IscStatusText(status);
        RollbackTransaction(&tr);
        throw BuildError(QStringLiteral("%1: %2").arg(sql, error));
    }
}

void execText(QSqlDatabase& db, const QString& sql) {
    isc_db_handle handle = nativeHandle(db);
    execImmediate(&handle, sql);
}

// Copies a folder of the source (picture/, buttons/): regular files only, each within the picture bound.
void copySourceFolder(const QString& src, const QString& name, const QString& to,
                      const BuildOptions& options) {
    const QString from = QDir(src).filePath(name);
    const SourceFiles::Kind kind = SourceFiles::KindOf(from);
    if (kind == SourceFiles::Kind::Missing)
        return;
    if (kind != SourceFiles::Kind::Folder)
        throw BuildError(QStringLiteral("%1/ %2").arg(name, SourceFiles::NotARegularFile(from)));
    for (const QString& file : SourceFiles::RegularFilesBelow(from, name)) {
        checkpoint(options);
        const QString target = QDir(to).filePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            throw BuildError(QStringLiteral("cannot create the folder of \"%1\"").arg(target));
        SourceFiles::WriteCopy(target, SourceFiles::ReadRegularFile(QDir(from).filePath(file),
                                                                    name + QLatin1Char('/') + file,
                                                                    SourceFiles::kPictureLimit));
    }
}

// The picture folders hold plain files only, also where no table names an entry: a link or a pipe among the
// pictures is a source that is not what it seems. Entries are looked at, never opened. A pattern's picture is
// named with the pattern's line, as when it is read.
void refuseEntriesThatAreNoFiles(const CatalogSource& source, const QString& src) {
    const char* const folders[] = {"images", "picture", "buttons"};
    for (const char* folder : folders) {
        const QString path = QDir(src).filePath(QLatin1String(folder));
        const SourceFiles::Kind kind = SourceFiles::KindOf(path);
        if (kind != SourceFiles::Kind::Missing && kind != SourceFiles::Kind::Folder)
            throw BuildError(QStringLiteral("%1/ %2; nothing was written")
                                 .arg(QLatin1String(folder), SourceFiles::NotARegularFile(path)));
    }
    const QString images = QDir(src).filePath(QStringLiteral("images"));
    for (const PatternRow& p : source.patterns) {
        if (p.imageFile.isEmpty())
            continue;
        const QString path = QDir(images).filePath(p.imageFile);
        if (SourceFiles::KindOf(path) == SourceFiles::Kind::Missing)
            continue;
        const QString problem = SourceFiles::NotARegularFile(path);
        if (!problem.isEmpty())
            throw BuildError(
                QStringLiteral("%1images/%2 %3")
                    .arg(p.sourceLine > 0 ? QStringLiteral("patterns.txt:%1: ").arg(p.sourceLine) : QString(),
                         p.imageFile, problem));
    }
    for (const char* folder : folders) {
        const QString path = QDir(src).filePath(QLatin1String(folder));
        if (SourceFiles::KindOf(path) == SourceFiles::Kind::Folder)
            SourceFiles::RegularFilesBelow(path, QLatin1String(folder));
    }
}

void saveIfMissing(const QString& path, const QImage& image) {
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Artwork::Encode(image, path)) < 0 ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther))
        throw BuildError(QStringLiteral("cannot write \"%1\"").arg(path));
}

void drawFolderArtwork(const CatalogSource& source, const QString& outDir) {
    const QString pictureDir = QDir(outDir).filePath(QStringLiteral("picture"));
    auto makerName = [&](int id) {
        for (const MakerRow& m : source.makers)
            if (m.id == id)
                return m.shortName;
        return QString();
    };
    // The placeholders of the filter bar's makers (the built-in bar's five, or the source's).
    for (const FilterSlot& slot : source.MakerSlots())
        if (slot.used)
            saveIfMissing(QDir(pictureDir).filePath(slot.placeholder),
                          Artwork::Placeholder(PlaceholderLetter(slot.id), makerName(slot.id)));
    for (const MakerRow& m : source.makers) {
        const QString folder = QDir(pictureDir).filePath(m.shortName);
        if (QDir(folder).exists())
            continue;
        for (int i = 0; i < 3; ++i)
            saveIfMissing(
                QStringLiteral("%1/%2_%3.jpg").arg(folder, m.shortName).arg(i + 1, 2, 10, QLatin1Char('0')),
                Artwork::MakerPicture(m.shortName, i));
    }
    const QString fallback =
        source.dealer.value(QStringLiteral("fallback_picture"), DealerTexts::Builtin().fallbackPicture);
    saveIfMissing(QDir(pictureDir).filePath(fallback), Artwork::MakerPicture(QStringLiteral("Goodyear"), 3));
    for (const FilterSlot& slot : source.ApplicationSlots())
        if (slot.used)
            saveIfMissing(QDir(outDir).filePath(QStringLiteral("buttons/u%1-txt.png").arg(slot.id)),
                          Artwork::GroupIcon((slot.id - 1) % 5 + 1));
}

QByteArray imageFormat(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "JPG";
    if (suffix == QLatin1String("gif") || suffix == QLatin1String("png") || suffix == QLatin1String("bmp"))
        return suffix.toLatin1();
    return QByteArray();
}

// The dealer's texts, the source's filter bars and brands, and the pictures they name (checked when the
// source was read) among the stored pictures.
void storeProfile(Inserter& q, const CatalogSource& source, const QString& sourceDir, QSet<QString>& stored) {
    QStringList pictures;
    for (const MakerRow& m : source.makers)
        pictures << m.picture;
    for (const ApplicationRow& a : source.applications)
        pictures << a.picture;
    for (const BrandRow& b : source.brands)
        pictures << b.logo;
    prepare(q, QStringLiteral("INSERT INTO p_images (cnm_imgfile, image) VALUES (?, ?)"));
    for (const QString& name : std::as_const(pictures)) {
        if (name.isEmpty() || stored.contains(name) || sourceDir.isEmpty())
            continue;
        q.bindValue(0, name);
        q.bindValue(1,
                    SourceFiles::ReadRegularFile(QDir(sourceDir).filePath(QLatin1String("images/") + name),
                                                 QLatin1String("images/") + name, SourceFiles::kPictureLimit)
                        .bytes);
        exec(q, QStringLiteral("picture %1").arg(name));
        stored.insert(name);
    }
    const QVariant nullText{QMetaType(QMetaType::QString)};
    auto text = [&](const QString& v) { return v.isEmpty() ? nullText : QVariant(v); };
    prepare(q, QStringLiteral("INSERT INTO k_dealer (ckey, cvalue) VALUES (?, ?)"));
    for (auto it = source.dealer.cbegin(); it != source.dealer.cend(); ++it) {
        q.bindValue(0, it.key());
        q.bindValue(1, it.value());
        exec(q, QStringLiteral("dealer text %1").arg(it.key()));
    }
    prepare(q, QStringLiteral("INSERT INTO k_filterbar (nbar, nslot, nid, ccaption, cpicture, cplaceholder,"
                              " ccategories) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    if (source.DeclaresMakerSlots())
        for (const MakerRow& m : source.makers) {
            if (m.slot == 0)
                continue;
            q.bindValue(0, 1);
            q.bindValue(1, m.slot);
            q.bindValue(2, m.id);
            q.bindValue(3, m.caption.isEmpty() ? m.shortName : m.caption);
            q.bindValue(4, text(m.picture));
            q.bindValue(5, m.placeholder.isEmpty() ? BuiltinPlaceholderName(m.id) : m.placeholder);
            q.bindValue(6, nullText);
            exec(q, QStringLiteral("maker button %1").arg(m.slot));
        }
    for (const ApplicationRow& a : source.applications) {
        QStringList categories;
        for (int c : a.categories)
            categories << QString::number(c);
        q.bindValue(0, 2);
        q.bindValue(1, a.slot);
        q.bindValue(2, a.group);
        q.bindValue(3, a.caption);
        q.bindValue(4, text(a.picture));
        q.bindValue(5, nullText);
        q.bindValue(6, categories.join(QLatin1Char(',')));
        exec(q, QStringLiteral("application button %1").arg(a.slot));
    }
    prepare(q, QStringLiteral("INSERT INTO k_brands (nid_brand, cname, cnm_imgfile) VALUES (?, ?, ?)"));
    for (const BrandRow& b : source.brands) {
        q.bindValue(0, b.code);
        q.bindValue(1, b.name);
        q.bindValue(2, b.logo);
        exec(q, QStringLiteral("brand %1").arg(b.code));
    }
}

void loadRows(isc_db_handle* db, isc_tr_handle* tr, const CatalogSource& source, const QString& sourceDir,
              const BuildOptions& options, QVector<BuildWarning>& warnings);
void storeSizeLists(QSqlDatabase& db);
void refreshIndexStatistics(QSqlDatabase& db, const QStringList& tables, bool allBut = false);
bool storePatternList(QSqlDatabase& db);

// "1.60" for 160: the exact text the NUMERIC(5,2) column takes through its CAST.
QString hundredthsText(int hundredths) {
    return QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// Rows per EXECUTE BLOCK for the tables with a row per size or more (IscInsert); the block's text and
// message limits may make it fewer.
constexpr int kRowsPerRun = 128;

// Told every 1000 rows: 0 technical data, 1 load ratings; throws to stop the load.
using TechnicalProgress = std::function<void(int table, qint64 done)>;

void loadTechnicalData(Inserter& q, const CatalogSource& source, const TechnicalProgress& progress) {
    const GeneratedSizes* generated = source.generatedSizes.get();
    prepare(q,
            QStringLiteral("INSERT INTO k_techsize (nid_size, ndiameter, nsection, nslr, nrolling, crims)"
                           " VALUES (?, ?, ?, ?, ?, ?)"),
            kRowsPerRun);
    IscInsert& techSize = q.insert();
    const qint64 sizeCount = generated ? generated->techSizes : source.techSizes.size();
    qint64 sizesDone = 0;
    auto storeSize = [&](int size, const TechSizeRow& t) {
        if (sizesDone++ % 1000 == 0)
            progress(0, sizesDone - 1);
        auto number = [&](int index, const std::optional<int>& v) {
            if (v)
                techSize.bindInt(index, *v);
            else
                techSize.bindNull(index);
        };
        techSize.bindInt(0, size);
        number(1, t.diameter);
        number(2, t.section);
        number(3, t.slr);
        number(4, t.rolling);
        techSize.bindText(5, t.rims.isEmpty() ? QString() : t.rims);
        techSize.add([&] { return QStringLiteral("technical data of size %1").arg(size); });
    };
    if (generated)
        generated->forEach([&](const SizeRow& s, const TechSizeRow* t, const QVector<TechLoadRow>&) {
            if (t)
                storeSize(s.id, *t);
        });
    else
        for (const TechSizeRow& t : source.techSizes)
            storeSize(t.size, t);
    q.finish();
    progress(0, sizeCount);
    prepare(q,
            QStringLiteral("INSERT INTO k_techload (nid_size, npos, nspeed, npressure, nload, cmark)"
                           " VALUES (?, ?, ?, CAST(? AS NUMERIC(5,2)), ?, ?)"),
            kRowsPerRun);
    IscInsert& techLoad = q.insert();
    const qint64 loadCount = generated ? generated->techLoads : source.techLoads.size();
    qint64 loadsDone = 0;
    auto storeLoad = [&](int size, int position, const TechLoadRow& l) {
        if (loadsDone++ % 1000 == 0)
            progress(1, loadsDone - 1);
        techLoad.bindInt(0, size);
        techLoad.bindInt(1, position);
        techLoad.bindInt(2, l.speed);
        techLoad.bind(3, hundredthsText(l.pressureHundredths));
        techLoad.bindInt(4, l.load);
        techLoad.bindText(5, l.mark.isEmpty() ? QString() : l.mark);
        techLoad.add([&] { return QStringLiteral("load %1 of size %2").arg(position).arg(size); });
    };
    if (generated) {
        // A size's generated loads come together, so their places count from one.
        generated->forEach([&](const SizeRow& s, const TechSizeRow*, const QVector<TechLoadRow>& loads) {
            for (int i = 0; i < loads.size(); ++i)
                storeLoad(s.id, i + 1, loads[i]);
        });
    } else {
        QHash<int, int> placed; // size -> its rows so far
        for (const TechLoadRow& l : source.techLoads)
            storeLoad(l.size, ++placed[l.size], l);
    }
    q.finish();
    progress(1, loadCount);
}

// The technical data's keys and indices, made once they are stored and the sizes' keys are made. No table is
// made here: of two tables made at once on the build's two attachments the engine refuses one at its commit
// (an update conflict in its system tables), while keys and indices made at once on both go through.
QStringList technicalKeysSql() {
    QStringList sql;
    for (const char* ddl : kTechnicalTableKeys)
        sql << QString::fromLatin1(ddl);
    for (const char* ddl : kTechnicalIndices)
        sql << QString::fromLatin1(ddl);
    return sql;
}

// The technical data stored and keyed on an attachment and in a thread of their own, while the build does
// the same for the sizes and patterns: the engine works on both at once on two cores.
class TechnicalDataBuild {
public:
    TechnicalDataBuild(const QString& database, const CatalogSource& source) : m_source(&source) {
        m_thread = std::thread([this, database, &source] { run(database, source); });
    }
    ~TechnicalDataBuild() { stop(); }

    // The sizes' keys are made: the technical tables' keys, which refer to them, can follow.
    void sizesKeyed() {
        {
            std::lock_guard lock(m_mutex);
            m_sizesKeyed = true;
        }
        m_changed.notify_all();
    }

    // Reports the rows stored until they are all in; rethrows the load's error.
    void waitForRows(const BuildOptions& options) {
        waitUntil(options, [this] { return m_rowsStored || m_finished; });
        std::lock_guard lock(m_mutex);
        if (m_finished && m_error)
            std::rethrow_exception(m_error);
    }

    // Waits until the keys are made too; rethrows the error.
    void wait(const BuildOptions& options) {
        waitUntil(options, [this] { return m_finished; });
        m_thread.join();
        if (m_error)
            std::rethrow_exception(m_error);
    }

    // Ends the work without its rows (they are rolled back); a statement under way is cancelled.
    void stop() {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            if (m_db) {
                ISC_STATUS_ARRAY status{};
                fb_cancel_operation(status, &m_db, fb_cancel_raise);
            }
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    const CatalogSource& source() const { return *m_source; }

    // Reports the rows stored as they change until `done` (asked under the lock) holds.
    template <class Done> void waitUntil(const BuildOptions& options, Done done) {
        const qint64 totals[] = {
            source().generatedSizes ? source().generatedSizes->techSizes : source().techSizes.size(),
            source().generatedSizes ? source().generatedSizes->techLoads : source().techLoads.size()};
        const QString phases[] = {QStringLiteral("load technical data"), QStringLiteral("load load ratings")};
        qint64 shown[] = {-1, -1};
        for (;;) {
            bool finished;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait_for(lock, std::chrono::milliseconds(200),
                                   [&] { return done() || m_done[0] != shown[0] || m_done[1] != shown[1]; });
                finished = done();
            }
            for (int t = 0; t < 2; ++t) {
                const qint64 done = m_done[t];
                if (done != shown[t] && done >= 0 && totals[t] > 0)
                    report(options, phases[t], done, totals[t]);
                shown[t] = done;
            }
            if (finished)
                break;
        }
    }

    void checkStop() const {
        if (m_stop)
            throw BuildInterrupted();
    }

    void run(const QString& database, const CatalogSource& source) {
        isc_db_handle db = 0;
        isc_tr_handle tr = 0;
        try {
            db = attachDatabase(database, QByteArray());
            {
                std::lock_guard lock(m_mutex);
                m_db = db;
            }
            StartLoadTransaction(&db, &tr);
            {
                Inserter q(&db, &tr);
                loadTechnicalData(q, source, [this](int table, qint64 done) {
                    checkStop();
                    m_done[table] = done;
                    m_changed.notify_all();
                });
            }
            failPointInThread("technical data");
            CommitTransaction(&tr);
            {
                std::unique_lock lock(m_mutex);
                m_rowsStored = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_sizesKeyed || m_stop; });
            }
            for (const QString& sql : technicalKeysSql()) {
                checkStop();
                execImmediate(&db, sql);
            }
            failPointInThread("technical keys");
        } catch (...) {
            RollbackTransaction(&tr);
            m_error = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            m_db = 0;
            m_finished = true;
        }
        if (db) {
            ISC_STATUS_ARRAY status{};
            isc_detach_database(status, &db);
        }
        m_changed.notify_all();
    }

    std::thread m_thread;
    const CatalogSource* m_source = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_done[2] = {-1, -1};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    isc_db_handle m_db = 0; // while attached, for a cancel from the build's thread
    bool m_rowsStored = false;
    bool m_sizesKeyed = false;
    bool m_finished = false;
    std::exception_ptr m_error;
};

// Every row of the source in one transaction and the technical data in one of their own beside it; then the
// keys and indices of each side by side, and the tables made of the sizes and patterns, then of the
// technical data, beside the technical data's keys; last the pattern list's loads, made of both.
void loadData(QSqlDatabase& db, const CatalogSource& source, const QString& sourceDir,
              const BuildOptions& options, QVector<BuildWarning>& warnings) {
    isc_db_handle handle = nativeHandle(db);
    isc_tr_handle tr = 0;
    TechnicalDataBuild technical(db.databaseName(), source);
    StartLoadTransaction(&handle, &tr);
    try {
        loadRows(&handle, &tr, source, sourceDir, options, warnings);
        CommitTransaction(&tr);
    } catch (...) {
        technical.stop();
        RollbackTransaction(&tr);
        throw;
    }
    bool listed = false;
    try {
        report(options, QStringLiteral("keys of the sizes"));
        for (const char* ddl : kSizeTableKeys)
            execText(db, QString::fromLatin1(ddl));
        technical.sizesKeyed();
        report(options, QStringLiteral("indices"));
        for (const char* ddl : kSizeIndices)
            execText(db, QString::fromLatin1(ddl));
        // The value lists' statements join every size: planned with the loaded tables' selectivities, then
        // the value lists' own table counted once it holds its rows.
        report(options, QStringLiteral("index statistics"));
        // Not the technical data's, whose keys the other attachment is making.
        refreshIndexStatistics(db, {TechnicalSizeTable(), TechnicalLoadTable()}, true);
        report(options, QStringLiteral("value lists"));
        storeSizeLists(db);
        refreshIndexStatistics(db, {StoredSizeListsTable()});
        report(options, QStringLiteral("pattern list"));
        listed = storePatternList(db);
        report(options, QStringLiteral("load filter"));
        technical.waitForRows(options);
        execText(db, LoadEnvelopeFillSql());
        report(options, QStringLiteral("replacement finder"));
        for (const QString& sql : StoredReplacementBuildSql())
            execText(db, sql);
        refreshIndexStatistics(db, {StoredReplacementSizesTable()});
        report(options, QStringLiteral("keys of the technical data"));
        failPoint("technical data's keys awaited", options);
        technical.wait(options);
    } catch (...) {
        technical.stop();
        throw;
    }
    if (listed) {
        report(options, QStringLiteral("pattern list's loads"));
        for (const QString& sql : StoredPatternLoadsBuildSql())
            execText(db, sql);
    }
}

void loadRows(isc_db_handle* db, isc_tr_handle* tr, const CatalogSource& source, const QString& sourceDir,
              const BuildOptions& options, QVector<BuildWarning>& warnings) {
    const bool drawArtwork = options.drawArtwork;
    Inserter q(db, tr);
    prepare(q, QStringLiteral("INSERT INTO p_makers (nid_site, cNM_maker_short) VALUES (?, ?)"));
    for (const MakerRow& m : source.makers) {
        q.bindValue(0, m.id);
        q.bindValue(1, m.shortName);
        exec(q, QStringLiteral("maker %1").arg(m.id));
    }
    prepare(q, QStringLiteral("INSERT INTO p_site (nid_site) VALUES (?)"));
    for (const MakerRow& m : source.makers) {
        q.bindValue(0, m.id);
        exec(q, QStringLiteral("site %1").arg(m.id));
    }
    prepare(q, QStringLiteral("INSERT INTO p_partscat (nid_partscat, nid_category) VALUES (?, ?)"));
    for (const SectionRow& s : source.sections) {
        q.bindValue(0, s.id);
        q.bindValue(1, s.category);
        exec(q, QStringLiteral("section %1").arg(s.id));
    }
    prepare(
        q, QStringLiteral("INSERT INTO p_picture (nid_picture, nid_maker, cnm_protector, narchive, nid_brand,"
                          " cnm_imgfile, cDescr) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const PatternRow& p : source.patterns) {
        q.bindValue(0, p.id);
        q.bindValue(1, p.maker);
        q.bindValue(2, p.name);
        q.bindValue(3, p.archive ? QVariant(1) : QVariant(QMetaType(QMetaType::Int)));
        q.bindValue(4, p.brand);
        q.bindValue(5,
                    p.imageFile.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(p.imageFile));
        q.bindValue(6, p.description);
        exec(q, QStringLiteral("pattern %1").arg(p.id));
    }
    prepare(
        q,
        QStringLiteral("INSERT INTO p_size (nid_size, nid_picture, cnm_size, cnm_size_old, cNM_ProtWidth,"
                       " nprotwidth, ndisksize, cLI_SI, CPR, CTL_TT, CADD, cnm_art) VALUES (?, ?, ?, ?, ?,"
                       " CAST(? AS NUMERIC(10,3)), CAST(? AS NUMERIC(6,1)), ?, ?, ?, ?, ?)"),
        kRowsPerRun);
    IscInsert& size = q.insert();
    Inserter link(db, tr);
    prepare(link, QStringLiteral("INSERT INTO p_sizeinparts (nid_size, nid_partscat) VALUES (?, ?)"),
            kRowsPerRun);
    IscInsert& sizeLink = link.insert();
    const QVariant nullText{QMetaType(QMetaType::QString)};
    auto text = [&](const QVariant& v) { return v.isNull() ? nullText : v; };
    const GeneratedSizes* generated = source.generatedSizes.get();
    const qint64 sizeCount = generated ? generated->sizes : source.sizes.size();
    qint64 sizesDone = 0;
    // Big catalogues repeat a few hundred width texts.
    QHash<QString, QString> widthNumbers;
    auto storeSize = [&](const SizeRow& s) {
        if (sizesDone++ % 1000 == 0)
            report(options, QStringLiteral("load sizes"), sizesDone - 1, sizeCount);
        QString width;
        if (!s.protWidth.isNull()) {
            const QString protWidth = s.protWidth.toString();
            auto known = widthNumbers.constFind(protWidth);
            if (known == widthNumbers.cend())
                known = widthNumbers.insert(protWidth, TreadWidthNumber(protWidth));
            width = *known;
        }
        size.bindInt(0, s.id);
        size.bindInt(1, s.pattern);
        size.bindText(2, s.size);
        size.bindText(3, s.sizeOld);
        size.bind(4, text(s.protWidth));
        size.bind(5, width.isEmpty() ? nullText : QVariant(width));
        size.bind(6, text(s.diskSize));
        size.bind(7, text(s.liSi));
        size.bind(8, text(s.pr));
        size.bind(9, text(s.tlTt));
        size.bind(10, text(s.add));
        size.bindText(11, s.article);
        size.add([&] { return QStringLiteral("size %1").arg(s.id); });
        for (int section : s.sections) {
            sizeLink.bindInt(0, s.id);
            sizeLink.bindInt(1, section);
            sizeLink.add([&] { return QStringLiteral("size %1 in section %2").arg(s.id).arg(section); });
        }
    };
    if (generated)
        generated->forEach(
            [&](const SizeRow& s, const TechSizeRow*, const QVector<TechLoadRow>&) { storeSize(s); });
    else
        for (const SizeRow& s : source.sizes)
            storeSize(s);
    q.finish();
    link.finish();
    report(options, QStringLiteral("load sizes"), sizeCount, sizeCount);
    prepare(q,
            QStringLiteral("INSERT INTO p_pictinparts (nid_picture, nid_partscat, cDescr) VALUES (?, ?, ?)"));
    for (const LinkRow& l : source.links) {
        q.bindValue(0, l.pattern);
        q.bindValue(1, l.section);
        q.bindValue(2, text(l.description));
        exec(q, QStringLiteral("pattern %1 in section %2").arg(l.pattern).arg(l.section));
    }
    report(options, QStringLiteral("load links"), source.links.size(), source.links.size());
    failPoint("database", options);
    prepare(q, QStringLiteral("INSERT INTO p_images (cnm_imgfile, image) VALUES (?, ?)"));
    QSet<QString> stored;
    const qint64 patternCount = source.patterns.size();
    qint64 patternsDone = 0;
    auto where = [](const PatternRow& p) {
        return p.sourceLine > 0 ? QStringLiteral("patterns.txt:%1: ").arg(p.sourceLine) : QString();
    };
    for (const PatternRow& p : source.patterns) {
        if (patternsDone++ % 200 == 0)
            report(options, QStringLiteral("store pictures"), patternsDone - 1, patternCount);
        if (p.imageFile.isEmpty() || stored.contains(p.imageFile))
            continue;
        QByteArray bytes;
        const QString file = sourceDir.isEmpty()
                                 ? QString()
                                 : QDir(sourceDir).filePath(QLatin1String("images/") + p.imageFile);
        if (!file.isEmpty() && SourceFiles::KindOf(file) != SourceFiles::Kind::Missing) {
            checkpoint(options);
            bytes = SourceFiles::ReadRegularFile(file, where(p) + QLatin1String("images/") + p.imageFile,
                                                 SourceFiles::kPictureLimit)
                        .bytes;
            const QByteArray format = imageFormat(p.imageFile);
            if (format.isEmpty())
                warnings.append({QStringLiteral("picture format"),
                                 where(p) + QStringLiteral("picture \"%1\" has an extension the catalogue "
                                                           "cannot show (.jpg, .gif, .png or .bmp)")
                                                .arg(p.imageFile)});
            else if (QImage::fromData(bytes, format.constData()).isNull())
                warnings.append({QStringLiteral("picture not decodable"),
                                 where(p) + QStringLiteral("images/%1 is not a %2 picture (%3 bytes); the "
                                                           "catalogue cannot show it")
                                                .arg(p.imageFile, QString::fromLatin1(format.toUpper()))
                                                .arg(bytes.size())});
        } else if (drawArtwork) {
            QString maker;
            for (const MakerRow& m : source.makers)
                if (m.id == p.maker)
                    maker = m.shortName;
            bytes = Artwork::Encode(Artwork::TreadPicture(p.name, maker), p.imageFile);
        } else {
            // No stored picture: the catalogue shows the maker's placeholder. Made-up catalogues have no
            // source to miss it from.
            if (!sourceDir.isEmpty())
                warnings.append({QStringLiteral("missing picture"),
                                 where(p) + QStringLiteral("picture file images/%1 does not exist; the "
                                                           "catalogue shows the maker's placeholder")
                                                .arg(p.imageFile)});
            continue;
        }
        stored.insert(p.imageFile);
        q.bindValue(0, p.imageFile);
        q.bindValue(1, bytes);
        exec(q, QStringLiteral("picture %1").arg(p.imageFile));
    }
    report(options, QStringLiteral("store pictures"), patternCount, patternCount);
    storeProfile(q, source, sourceDir, stored);
    failPoint("pictures", options);
}

// Runs the value lists' own statements on the loaded catalogue and keeps their rows in statement order.
void storeSizeLists(QSqlDatabase& db) {
    struct List {
        int id;
        QString sql;
        QString column;
    };
    const List lists[] = {{1, WidthListSql(), QStringLiteral("cnm_ProtWidth")},
                          {2, DiameterListSql(), QStringLiteral("ndisksize")}};
    isc_db_handle handle = nativeHandle(db);
    isc_tr_handle tr = 0;
    StartLoadTransaction(&handle, &tr);
    try {
        for (const List& list : lists) {
            QVariantList values;
            {
                QSqlQuery select(db);
                select.setForwardOnly(true);
                if (!select.exec(list.sql))
                    throw BuildError(select.lastError().text());
                while (select.next())
                    values << select.value(0);
            }
            Inserter insert(&handle, &tr);
            insert.prepare(QStringLiteral("INSERT INTO %1 (nlist, npos, %2) VALUES (?, ?, ?)")
                               .arg(StoredSizeListsTable(), list.column));
            for (int i = 0; i < values.size(); ++i) {
                insert.bindValue(0, list.id);
                insert.bindValue(1, i + 1);
                insert.bindValue(2, values[i]);
                exec(insert, QStringLiteral("value list %1").arg(list.column));
            }
        }
        CommitTransaction(&tr);
    } catch (...) {
        RollbackTransaction(&tr);
        throw;
    }
}

void writeEditionFile(const QString& path, const BuildOptions& options) {
    EditionInfo dated;
    dated.date = QDate::currentDate();
    const QByteArray text = options.editionFile.isEmpty() ? EditionInfoText(dated) : options.editionFile;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther))
        throw BuildError(QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
}

// Indices made on empty tables carry no selectivity; without it the optimizer walks whole tables. Refreshes
// those of `tables`, or with `allBut` those of every other table.
void refreshIndexStatistics(QSqlDatabase& db, const QStringList& tables, bool allBut) {
    QStringList names;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$INDICES "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
            throw BuildError(q.lastError().text());
        while (q.next())
            if (tables.contains(q.value(1).toString(), Qt::CaseInsensitive) != allBut)
                names << q.value(0).toString();
    }
    for (const QString& name : names)
        execText(db, QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(name));
}

// The pattern list's rows in their order, for a refresh that reads only the rows it shows. A catalogue whose
// categories the rows cannot carry as bits gets none, and the catalogue runs the list statement itself; tells
// whether it stored them (the pattern list's loads follow then).
bool storePatternList(QSqlDatabase& db) {
    QSqlQuery outside(db);
    if (!outside.exec(StoredCategoriesOutOfRangeSql()) || !outside.next())
        throw BuildError(outside.lastError().text());
    if (outside.value(0).toInt() > 0)
        return false;
    outside.finish();
    for (const QString& sql : StoredPatternListBuildSql())
        execText(db, sql);
    refreshIndexStatistics(db, {StoredPatternListTable()});
    return true;
}

void setReadOnly(const QString& path, const BuildOptions& options) {
    const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    if (gfix.isEmpty())
        throw BuildError(
            QStringLiteral("gfix (package firebird3.0-utils) is needed to make the database read-only"));
    QProcess p;
    p.start(gfix, {QStringLiteral("-mode"), QStringLiteral("read_only"), QStringLiteral("-user"),
                   QStringLiteral("SYSDBA"), path});
    // Waited for in short steps, so that an interruption ends the build without waiting for gfix.
    for (int waited = 0; p.state() != QProcess::NotRunning && !p.waitForFinished(100); waited += 100) {
        if (waited >= 120000 || (options.interrupted && options.interrupted())) {
            p.kill();
            p.waitForFinished();
            checkpoint(options);
            throw BuildError(QStringLiteral("gfix did not finish within two minutes"));
        }
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw BuildError(
            QStringLiteral("gfix failed: %1").arg(QString::fromLocal8Bit(p.readAllStandardError())));
}

// Where a path leads once every existing part of it is resolved (symbolic links, "..").
QString resolvedPath(const QString& absolutePath) {
    QString existing = QDir::cleanPath(absolutePath);
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(absolutePath);
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
}

bool isSameOrInside(const QString& path, const QString& folder) {
    return path == folder ||
           path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// The output must not overwrite its own source: building into the source folder once deleted source files.
void checkOutputPlace(const QString& source, const QString& out) {
    if (QFileInfo(out).exists() && !QFileInfo(out).isDir())
        throw BuildError(QStringLiteral("the output \"%1\" is a file, not a folder; nothing was written")
                             .arg(QDir::toNativeSeparators(out)));
    if (source.isEmpty())
        return;
    const QString src = resolvedPath(source);
    const QString dst = resolvedPath(out);
    if (src == dst)
        throw BuildError(QStringLiteral("the output folder is the source folder \"%1\"; choose another "
                                        "output folder; nothing was written")
                             .arg(QDir::toNativeSeparators(out)));
    if (isSameOrInside(dst, src))
        throw BuildError(
            QStringLiteral("the output folder \"%1\" lies inside the source folder \"%2\"; choose "
                           "a folder outside it; nothing was written")
                .arg(QDir::toNativeSeparators(out), QDir::toNativeSeparators(source)));
    // The folders the build replaces; through the links, a source in picture/ lies in a version folder.
    const QString inside =
        isSameOrInside(src, dst) ? src.mid(dst.size() + 1).section(QLatin1Char('/'), 0, 0) : QString();
    if (inside == QLatin1String("picture") || inside == QLatin1String("buttons") ||
        inside.startsWith(kVersionPrefix) || inside.startsWith(kBuildFolderPrefix))
        throw BuildError(QStringLiteral("the source folder \"%1\" lies inside the catalogue in \"%2\", which "
                                        "the build replaces; nothing was written")
                             .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(out)));
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Every user of the PC (and of the disc) must be able to enter the catalogue's folders; the files keep the
// modes they were written with.
void openFolders(const QString& path) {
    const QFileDevice::Permissions folder =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (!QFile::setPermissions(path, folder))
        throw BuildError(QStringLiteral("cannot set the permissions of \"%1\"").arg(path));
    QDirIterator it(path, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        if (!QFile::setPermissions(entry, folder))
            throw BuildError(QStringLiteral("cannot set the permissions of \"%1\"").arg(entry));
    }
}

// The folder ".kalvero-current" leads to ("" when there is none).
QString currentVersion(const QString& out) {
    const QFileInfo link(QDir(out).filePath(kCurrentLink));
    if (!link.isSymLink())
        return QString();
    const QString target = QFile::symLinkTarget(link.filePath());
    return QFileInfo(target).fileName();
}

// Makes `link` a symbolic link to `target` in one rename, so it is never missing meanwhile.
void placeLink(const QString& link, const QString& target) {
    const QString fresh =
        QFileInfo(link).absolutePath() + QLatin1Char('/') + kNewLinkPrefix + QString::number(::getpid());
    ::unlink(encoded(fresh).constData());
    if (::symlink(encoded(target).constData(), encoded(fresh).constData()) != 0 ||
        ::rename(encoded(fresh).constData(), encoded(link).constData()) != 0) {
        const QString error = systemError();
        ::unlink(encoded(fresh).constData());
        throw BuildError(QStringLiteral("cannot point \"%1\" to \"%2\": %3").arg(link, target, error));
    }
}

// Gives a folder written by an earlier builder (the items themselves beside the program) the layout of
// links, without a moment in which an item is missing: each item trades places with its link in one step
// (renameat2 RENAME_EXCHANGE). Where the file system cannot exchange, the item is moved and the link made
// after it; a build killed between the two leaves the item in the version folder, and the next build makes
// the missing link. Items that are already links stay as they are; an item missing from the folder gets
// its link only when the new catalogue in `fresh` has it (until the switch it leads nowhere, as before).
void adoptLayout(const QString& out, const QString& fresh) {
    const QDir dir(out);
    QString version = currentVersion(out);
    if (version.isEmpty() || !QFileInfo(dir.filePath(version)).isDir()) {
        version = kVersionPrefix + QUuid::createUuid().toString(QUuid::Id128);
        if (!dir.mkdir(version))
            throw BuildError(QStringLiteral("cannot create the folder \"%1\"").arg(dir.filePath(version)));
        openFolders(dir.filePath(version));
        placeLink(dir.filePath(kCurrentLink), version);
    }
    const QDir folder(dir.filePath(version));
    for (const char* name : kItems) {
        const QString item = QLatin1String(name);
        const QString inOut = dir.filePath(item);
        const QString inVersion = folder.filePath(item);
        const QString linkText = kCurrentLink + QLatin1Char('/') + item;
        const QFileInfo placed(inOut);
        if (placed.isSymLink() && QFile::symLinkTarget(inOut) == dir.filePath(linkText))
            continue;
        if (!placed.exists() && !placed.isSymLink()) {
            // An item neither catalogue has gets no link: nothing dangles.
            if (!QFileInfo::exists(QDir(fresh).filePath(item)))
                continue;
            if (::symlink(encoded(linkText).constData(), encoded(inOut).constData()) != 0)
                throw BuildError(QStringLiteral("cannot make the link \"%1\": %2").arg(inOut, systemError()));
            continue;
        }
        // The item beside the program is what the catalogue shows; a copy in the version folder is hidden by
        // it and gives way.
        if (QFileInfo(inVersion).isDir() && !QFileInfo(inVersion).isSymLink())
            QDir(inVersion).removeRecursively();
        else
            ::unlink(encoded(inVersion).constData());
        if (::symlink(encoded(linkText).constData(), encoded(inVersion).constData()) != 0)
            throw BuildError(QStringLiteral("cannot make the link \"%1\": %2").arg(inVersion, systemError()));
        if (::renameat2(AT_FDCWD, encoded(inOut).constData(), AT_FDCWD, encoded(inVersion).constData(),
                        RENAME_EXCHANGE) == 0)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            throw BuildError(
                QStringLiteral("cannot move \"%1\" into \"%2\": %3").arg(inOut, inVersion, systemError()));
        ::unlink(encoded(inVersion).constData());
        if (::rename(encoded(inOut).constData(), encoded(inVersion).constData()) != 0 ||
            ::symlink(encoded(linkText).constData(), encoded(inOut).constData()) != 0)
            throw BuildError(
                QStringLiteral("cannot move \"%1\" into \"%2\": %3").arg(inOut, inVersion, systemError()));
    }
}

// Puts an item of the previous catalogue that the new one lacks into the new version folder: hard links
// where the file system has them (no bytes copied), copies elsewhere.
void carryOver(const QString& from, const QString& to) {
    const QFileInfo info(from);
    if (!info.exists())
        return;
    if (!info.isDir()) {
        if (::link(encoded(from).constData(), encoded(to).constData()) != 0 && !QFile::copy(from, to))
            throw BuildError(QStringLiteral("cannot keep \"%1\" of the previous catalogue").arg(from));
        return;
    }
    if (!QDir().mkpath(to))
        throw BuildError(QStringLiteral("cannot create the folder \"%1\"").arg(to));
    for (const QString& name :
         QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        carryOver(QDir(from).filePath(name), QDir(to).filePath(name));
}

// What a killed build left behind: version folders no link leads to, a link that was never renamed into
// place, and the working folders and temporary files of earlier builders. Items an earlier builder had
// moved aside in the middle of its swap are put back first.
void removeLeftovers(const QString& out) {
    const QDir dir(out);
    for (const QString& name : dir.entryList({kBuildFolderPrefix + QLatin1Char('*')},
                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QDir old(dir.filePath(name + QStringLiteral("/old")));
        for (const QString& item : old.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (!QFileInfo::exists(dir.filePath(item)) && !QFileInfo(dir.filePath(item)).isSymLink())
                QFile::rename(old.filePath(item), dir.filePath(item));
        QDir(dir.filePath(name)).removeRecursively();
    }
    for (const QString& name :
         dir.entryList({QStringLiteral(".KALVERO-*.tmp"), kNewLinkPrefix + QLatin1Char('*')},
                       QDir::AllEntries | QDir::System | QDir::Hidden))
        ::unlink(encoded(dir.filePath(name)).constData());
    const QString current = currentVersion(out);
    for (const QString& name :
         dir.entryList({kVersionPrefix + QLatin1Char('*')},
                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (name != current)
            QDir(dir.filePath(name)).removeRecursively();
}

} // namespace

QString DescribeWarnings(const QVector<BuildWarning>& warnings, const QString& label) {
    const int shownPerKind = 20;
    QString text;
    QMap<QString, int> counts;
    for (const BuildWarning& w : warnings)
        if (++counts[w.kind] <= shownPerKind)
            text += QStringLiteral("%1: %2\n").arg(label, w.message);
    QStringList summary;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > shownPerKind)
            text +=
                QStringLiteral("... and %1 more of \"%2\"\n").arg(it.value() - shownPerKind).arg(it.key());
        summary << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
    }
    if (!warnings.isEmpty())
        text += QStringLiteral("%1 warning(s): %2\n")
                    .arg(warnings.size())
                    .arg(summary.join(QStringLiteral(", ")));
    return text;
}

QStringList BuildSteps() {
    return {QStringLiteral("technical data"),
            QStringLiteral("technical keys"),
            QStringLiteral("technical data's keys awaited"),
            QStringLiteral("database"),
            QStringLiteral("pictures"),
            QStringLiteral("read-only"),
            QStringLiteral("picture"),
            QStringLiteral("buttons"),
            QStringLiteral("hints"),
            QStringLiteral("artwork"),
            QStringLiteral("permissions"),
            QStringLiteral("swap")};
}

QVector<BuildWarning> BuildCatalog(const CatalogSource& source, const QString& sourceDir,
                                   const QString& outDir, const BuildOptions& options) {
    if (outDir.trimmed().isEmpty())
        throw BuildError(QStringLiteral("no output folder given"));
    const QString out = QDir::cleanPath(QFileInfo(outDir).absoluteFilePath());
    const QString src =
        sourceDir.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(sourceDir).absoluteFilePath());
    checkOutputPlace(src, out);
    if (!src.isEmpty())
        refuseEntriesThatAreNoFiles(source, src);

    const bool created = !QFileInfo::exists(out);
    if (!QDir().mkpath(out))
        throw BuildError(
            QStringLiteral("cannot create the folder \"%1\"").arg(QDir::toNativeSeparators(out)));
    if (created)
        openFolders(out);
    QVector<BuildWarning> warnings = source.warnings;
    warnings += CheckFolderPictures(source, src, options.drawArtwork);
    const QString versionName = kVersionPrefix + QUuid::createUuid().toString(QUuid::Id128);
    const QString fresh = QDir(out).filePath(versionName);
    {
        QLockFile lock(QDir(out).filePath(kLockName));
        if (!lock.tryLock(0)) {
            if (created)
                QDir().rmdir(out);
            if (lock.error() == QLockFile::LockFailedError)
                throw BuildError(QStringLiteral("another build is writing \"%1\"; nothing was written")
                                     .arg(QDir::toNativeSeparators(out)));
            throw BuildError(QStringLiteral("cannot write in \"%1\"; nothing was written")
                                 .arg(QDir::toNativeSeparators(out)));
        }
        try {
            removeLeftovers(out);
            if (!QDir().mkpath(fresh))
                throw BuildError(QStringLiteral("cannot create the folder \"%1\"").arg(fresh));
            // Firebird takes a path that holds ":" for "host:path": such a database is made in a temporary
            // folder elsewhere and copied in when it is complete.
            const QString placed = QDir(fresh).filePath(QStringLiteral("KALVERO.FDB"));
            const bool colon = resolvedPath(fresh).contains(QLatin1Char(':'));
            std::unique_ptr<QTemporaryDir> elsewhere;
            if (colon) {
                elsewhere = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                            QStringLiteral("/kalvero-build-XXXXXX"));
                if (!elsewhere->isValid() || elsewhere->path().contains(QLatin1Char(':')))
                    throw BuildError(
                        QStringLiteral("the output path holds \":\" and no temporary folder without "
                                       "one is available (set TMPDIR)"));
            }
            const QString database = colon ? elsewhere->filePath(QStringLiteral("KALVERO.FDB")) : placed;
            report(options, QStringLiteral("create the database"));
            createDatabaseFile(database);
            prepareForLoad(database);
            checkpoint(options);
            const QString connection =
                QStringLiteral("builder-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connection);
                try {
                    db.setDatabaseName(database);
                    db.setUserName(QStringLiteral("SYSDBA"));
                    if (!db.open())
                        throw BuildError(db.lastError().text());
                    for (const char* ddl : kSchema)
                        execText(db, QString::fromLatin1(ddl));
                    loadData(db, source, src, options, warnings);
                    report(options, QStringLiteral("reader role"));
                    GrantReaderRole(db, options.seatUsers);
                    db.close();
                } catch (...) {
                    db.close();
                    db = QSqlDatabase();
                    QSqlDatabase::removeDatabase(connection);
                    throw;
                }
            }
            QSqlDatabase::removeDatabase(connection);
            finishAfterLoad(database);
            if (options.readOnly) {
                report(options, QStringLiteral("make the database read-only"));
                setReadOnly(database, options);
            }
            if (colon && !QFile::copy(database, placed))
                throw BuildError(QStringLiteral("cannot copy the database to \"%1\"").arg(placed));
            if (!QFile::setPermissions(placed, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther))
                throw BuildError(QStringLiteral("cannot set the permissions of \"%1\"").arg(placed));
            failPoint("read-only", options);
            if (!src.isEmpty()) {
                report(options, QStringLiteral("copy picture/"));
                copySourceFolder(src, QStringLiteral("picture"),
                                 QDir(fresh).filePath(QStringLiteral("picture")), options);
                failPoint("picture", options);
                report(options, QStringLiteral("copy buttons/"));
                copySourceFolder(src, QStringLiteral("buttons"),
                                 QDir(fresh).filePath(QStringLiteral("buttons")), options);
                failPoint("buttons", options);
                // Turned into the program's Windows-1251 when the source was read.
                if (source.hints)
                    SourceFiles::WriteCopy(QDir(fresh).filePath(QStringLiteral("hints.ini")), *source.hints);
                failPoint("hints", options);
            }
            if (options.drawArtwork) {
                report(options, QStringLiteral("draw artwork"));
                drawFolderArtwork(source, fresh);
            }
            failPoint("artwork", options);
            // Which edition this is and whose key signs newer ones; never carried over from the previous one.
            writeEditionFile(QDir(fresh).filePath(QLatin1String(kEditionFileName)), options);
            // What the source does not bring stays as it was in the previous catalogue (also an item whose
            // link a killed build had not made yet).
            for (const char* name : kItems) {
                const QString item = QLatin1String(name);
                if (QFileInfo::exists(QDir(fresh).filePath(item)))
                    continue;
                const QString beside = QDir(out).filePath(item);
                carryOver(QFileInfo::exists(beside) || QFileInfo(beside).isSymLink()
                              ? beside
                              : QDir(out).filePath(kCurrentLink + QLatin1Char('/') + item),
                          QDir(fresh).filePath(item));
            }
            openFolders(fresh);
            failPoint("permissions", options);
            if (options.strict && !warnings.isEmpty())
                throw BuildError(
                    DescribeWarnings(warnings, QStringLiteral("error")) +
                    QStringLiteral("strict build: the warnings count as errors; nothing was written"));
            report(options, QStringLiteral("put the catalogue in place"));
            adoptLayout(out, fresh);
            failPoint("swap", options);
            // On the disc before the link names it, so a power cut cannot leave the link to half a catalogue.
            const int fd = ::open(encoded(fresh).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                ::syncfs(fd);
                ::close(fd);
            }
            checkpoint(options);
            placeLink(QDir(out).filePath(kCurrentLink), versionName);
        } catch (...) {
            QDir(fresh).removeRecursively();
            lock.unlock();
            if (created) {
                removeLeftovers(out);
                for (const char* item : kItems)
                    ::unlink(encoded(QDir(out).filePath(QLatin1String(item))).constData());
                ::unlink(encoded(QDir(out).filePath(kCurrentLink)).constData());
                QDir().rmdir(out);
            }
            throw;
        }
        // The new catalogue is in place: what remains is tidying up, which no interruption needs to stop.
        removeLeftovers(out);
    }
    return warnings;
}
