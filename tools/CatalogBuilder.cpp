#include "CatalogBuilder.h"

#include "Artwork.h"
#include "browser/PatternDetails.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <ibase.h>

namespace {

const char* const kSchema[] = {
    "CREATE TABLE p_makers (nid_site INTEGER NOT NULL PRIMARY KEY, cNM_maker_short VARCHAR(60))",
    "CREATE TABLE p_site (nid_site INTEGER NOT NULL PRIMARY KEY REFERENCES p_makers (nid_site))",
    "CREATE TABLE p_picture (nid_picture INTEGER NOT NULL PRIMARY KEY,"
    " nid_maker INTEGER NOT NULL REFERENCES p_makers (nid_site), cnm_protector VARCHAR(100) NOT NULL,"
    " narchive INTEGER, nid_brand INTEGER, cnm_imgfile VARCHAR(255), cDescr VARCHAR(4000))",
    // Exact decimals: nprotwidth must equal a three-decimal literal and ndisksize a one-decimal literal.
    "CREATE TABLE p_size (nid_size INTEGER NOT NULL PRIMARY KEY,"
    " nid_picture INTEGER NOT NULL REFERENCES p_picture (nid_picture), cnm_size VARCHAR(100),"
    " cnm_size_old VARCHAR(100), cNM_ProtWidth VARCHAR(20), nprotwidth NUMERIC(10,3), ndisksize NUMERIC(6,1),"
    " cLI_SI VARCHAR(40), CPR VARCHAR(40), CTL_TT VARCHAR(10), CADD VARCHAR(80), cnm_art VARCHAR(40))",
    "CREATE TABLE p_partscat (nid_partscat INTEGER NOT NULL PRIMARY KEY, nid_category INTEGER NOT NULL)",
    "CREATE TABLE p_pictinparts (nid_picture INTEGER NOT NULL REFERENCES p_picture (nid_picture),"
    " nid_partscat INTEGER NOT NULL REFERENCES p_partscat (nid_partscat), cDescr VARCHAR(4000))",
    "CREATE TABLE p_sizeinparts (nid_size INTEGER NOT NULL REFERENCES p_size (nid_size),"
    " nid_partscat INTEGER NOT NULL REFERENCES p_partscat (nid_partscat), PRIMARY KEY (nid_size, "
    "nid_partscat))",
    "CREATE TABLE p_images (cnm_imgfile VARCHAR(255) NOT NULL PRIMARY KEY, image BLOB SUB_TYPE 0)",
    // The statements select patterns by name, sizes by width and diameter and sections by category.
    "CREATE INDEX ix_picture_protector ON p_picture (cnm_protector)",
    "CREATE INDEX ix_size_protwidth ON p_size (nprotwidth)",
    "CREATE INDEX ix_size_disksize ON p_size (ndisksize)",
    "CREATE INDEX ix_partscat_category ON p_partscat (nid_category)",
};

QString iscMessage(const ISC_STATUS* status) {
    QString message;
    char buffer[1024];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p)) {
        if (!message.isEmpty())
            message += QLatin1Char(' ');
        message += QString::fromLocal8Bit(buffer);
    }
    return message;
}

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
            QStringLiteral("cannot create the database \"%1\": %2").arg(path, iscMessage(status)));
    isc_detach_database(status, &db);
}

void exec(QSqlQuery& q, const QString& what) {
    if (!q.exec())
        throw BuildError(QStringLiteral("%1: %2").arg(what, q.lastError().text()));
}

void execText(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw BuildError(QStringLiteral("%1: %2").arg(sql, q.lastError().text()));
}

void prepare(QSqlQuery& q, const QString& sql) {
    if (!q.prepare(sql))
        throw BuildError(QStringLiteral("%1: %2").arg(sql, q.lastError().text()));
}

void copyTree(const QString& from, const QString& to) {
    if (!QFileInfo(from).isDir())
        return;
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(file, target))
            throw BuildError(QStringLiteral("cannot copy \"%1\" to \"%2\"").arg(file, target));
    }
}

void saveIfMissing(const QString& path, const QImage& image) {
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Artwork::Encode(image, path)) < 0)
        throw BuildError(QStringLiteral("cannot write \"%1\"").arg(path));
}

void drawFolderArtwork(const CatalogSource& source, const QString& outDir) {
    const QString pictureDir = QDir(outDir).filePath(QStringLiteral("picture"));
    const int knownMakers[] = {2, 3, 4, 5, 6};
    for (int id : knownMakers) {
        QString name;
        for (const MakerRow& m : source.makers)
            if (m.id == id)
                name = m.shortName;
        saveIfMissing(QStringLiteral("%1/no_pic_%2.jpg").arg(pictureDir).arg(PlaceholderLetter(id)),
                      Artwork::Placeholder(PlaceholderLetter(id), name));
    }
    for (const MakerRow& m : source.makers) {
        const QString folder = QDir(pictureDir).filePath(m.shortName);
        if (QDir(folder).exists())
            continue;
        for (int i = 0; i < 3; ++i)
            saveIfMissing(
                QStringLiteral("%1/%2_%3.jpg").arg(folder, m.shortName).arg(i + 1, 2, 10, QLatin1Char('0')),
                Artwork::MakerPicture(m.shortName, i));
    }
    saveIfMissing(QDir(pictureDir).filePath(QStringLiteral("Goodyear/DT812_02.jpg")),
                  Artwork::MakerPicture(QStringLiteral("Goodyear"), 3));
    for (int g = 1; g <= 5; ++g)
        saveIfMissing(QDir(outDir).filePath(QStringLiteral("buttons/u%1-txt.png").arg(g)),
                      Artwork::GroupIcon(g));
}

void loadData(QSqlDatabase& db, const CatalogSource& source, const QString& sourceDir, bool drawArtwork) {
    if (!db.transaction())
        throw BuildError(db.lastError().text());
    QSqlQuery q(db);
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
        q, QStringLiteral("INSERT INTO p_size (nid_size, nid_picture, cnm_size, cnm_size_old, cNM_ProtWidth,"
                          " nprotwidth, ndisksize, cLI_SI, CPR, CTL_TT, CADD, cnm_art) VALUES (?, ?, ?, ?, ?,"
                          " CAST(? AS NUMERIC(10,3)), CAST(? AS NUMERIC(6,1)), ?, ?, ?, ?, ?)"));
    QSqlQuery link(db);
    prepare(link, QStringLiteral("INSERT INTO p_sizeinparts (nid_size, nid_partscat) VALUES (?, ?)"));
    const QVariant nullText{QMetaType(QMetaType::QString)};
    auto text = [&](const QVariant& v) { return v.isNull() ? nullText : v; };
    for (const SizeRow& s : source.sizes) {
        const QString width = s.protWidth.isNull() ? QString() : TreadWidthNumber(s.protWidth.toString());
        q.bindValue(0, s.id);
        q.bindValue(1, s.pattern);
        q.bindValue(2, s.size);
        q.bindValue(3, s.sizeOld);
        q.bindValue(4, text(s.protWidth));
        q.bindValue(5, width.isEmpty() ? nullText : QVariant(width));
        q.bindValue(6, text(s.diskSize));
        q.bindValue(7, text(s.liSi));
        q.bindValue(8, text(s.pr));
        q.bindValue(9, text(s.tlTt));
        q.bindValue(10, text(s.add));
        q.bindValue(11, s.article);
        exec(q, QStringLiteral("size %1").arg(s.id));
        for (int section : s.sections) {
            link.bindValue(0, s.id);
            link.bindValue(1, section);
            exec(link, QStringLiteral("size %1 in section %2").arg(s.id).arg(section));
        }
    }
    prepare(q,
            QStringLiteral("INSERT INTO p_pictinparts (nid_picture, nid_partscat, cDescr) VALUES (?, ?, ?)"));
    for (const LinkRow& l : source.links) {
        q.bindValue(0, l.pattern);
        q.bindValue(1, l.section);
        q.bindValue(2, text(l.description));
        exec(q, QStringLiteral("pattern %1 in section %2").arg(l.pattern).arg(l.section));
    }
    prepare(q, QStringLiteral("INSERT INTO p_images (cnm_imgfile, image) VALUES (?, ?)"));
    QSet<QString> stored;
    for (const PatternRow& p : source.patterns) {
        if (p.imageFile.isEmpty() || stored.contains(p.imageFile))
            continue;
        QByteArray bytes;
        const QString file = sourceDir.isEmpty()
                                 ? QString()
                                 : QDir(sourceDir).filePath(QLatin1String("images/") + p.imageFile);
        if (!file.isEmpty() && QFileInfo::exists(file)) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                throw BuildError(QStringLiteral("cannot read \"%1\"").arg(file));
            bytes = f.readAll();
        } else if (drawArtwork) {
            QString maker;
            for (const MakerRow& m : source.makers)
                if (m.id == p.maker)
                    maker = m.shortName;
            bytes = Artwork::Encode(Artwork::TreadPicture(p.name, maker), p.imageFile);
        } else {
            continue; // no stored picture: the catalogue shows the maker's placeholder
        }
        stored.insert(p.imageFile);
        q.bindValue(0, p.imageFile);
        q.bindValue(1, bytes);
        exec(q, QStringLiteral("picture %1").arg(p.imageFile));
    }
    if (!db.commit())
        throw BuildError(db.lastError().text());
}

// Indices made on empty tables carry no selectivity; without it the optimizer walks whole tables.
void refreshIndexStatistics(QSqlDatabase& db) {
    QStringList names;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral(
                "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
            throw BuildError(q.lastError().text());
        while (q.next())
            names << q.value(0).toString();
    }
    for (const QString& name : names)
        execText(db, QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(name));
}

void setReadOnly(const QString& path) {
    const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    if (gfix.isEmpty())
        throw BuildError(
            QStringLiteral("gfix (package firebird3.0-utils) is needed to make the database read-only"));
    QProcess p;
    p.start(gfix, {QStringLiteral("-mode"), QStringLiteral("read_only"), QStringLiteral("-user"),
                   QStringLiteral("SYSDBA"), path});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw BuildError(
            QStringLiteral("gfix failed: %1").arg(QString::fromLocal8Bit(p.readAllStandardError())));
}

} // namespace

void BuildCatalog(const CatalogSource& source, const QString& sourceDir, const QString& outDir,
                  const BuildOptions& options) {
    if (!QDir().mkpath(outDir))
        throw BuildError(QStringLiteral("cannot create the folder \"%1\"").arg(outDir));
    const QString finalPath = QDir(outDir).absoluteFilePath(QStringLiteral("KALVERO.FDB"));
    const QString tempPath = QDir(outDir).absoluteFilePath(
        QStringLiteral(".KALVERO-%1.tmp").arg(QUuid::createUuid().toString(QUuid::Id128)));
    try {
        createDatabaseFile(tempPath);
        const QString connection =
            QStringLiteral("builder-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connection);
            db.setDatabaseName(tempPath);
            db.setUserName(QStringLiteral("SYSDBA"));
            if (!db.open())
                throw BuildError(db.lastError().text());
            for (const char* ddl : kSchema)
                execText(db, QString::fromLatin1(ddl));
            loadData(db, source, sourceDir, options.drawArtwork);
            refreshIndexStatistics(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        if (options.readOnly)
            setReadOnly(tempPath);
        if (!sourceDir.isEmpty()) {
            copyTree(QDir(sourceDir).filePath(QStringLiteral("picture")),
                     QDir(outDir).filePath(QStringLiteral("picture")));
            copyTree(QDir(sourceDir).filePath(QStringLiteral("buttons")),
                     QDir(outDir).filePath(QStringLiteral("buttons")));
            const QString hints = QDir(sourceDir).filePath(QStringLiteral("hints.ini"));
            if (QFileInfo::exists(hints)) {
                QFile::remove(QDir(outDir).filePath(QStringLiteral("hints.ini")));
                QFile::copy(hints, QDir(outDir).filePath(QStringLiteral("hints.ini")));
            }
        }
        if (options.drawArtwork)
            drawFolderArtwork(source, outDir);
        QFile::remove(finalPath);
        if (!QFile::rename(tempPath, finalPath))
            throw BuildError(QStringLiteral("cannot move the database to \"%1\"").arg(finalPath));
    } catch (...) {
        QFile::remove(tempPath);
        throw;
    }
}
