#include "PatternExtrasQuery.h"

#include "BlobChunks.h"
#include "TechnicalQuery.h"
#include "data/DataSet.h"
#include "data/uPDB.h"

#include <QSqlField>

namespace {

// The columns of each part; the other parts give nulls in their place. The first part names them all.
// FirebirdSizesSql's columns:
const QStringList kSizeColumns{
    QStringLiteral("nid_size"),  QStringLiteral("cnm_art"),      QStringLiteral("prop"),
    QStringLiteral("cnm_size"),  QStringLiteral("cnm_size_old"), QStringLiteral("cNM_ProtWidth"),
    QStringLiteral("ndisksize"), QStringLiteral("nprotwidth"),   QStringLiteral("check1")};
const QStringList kDescriptionColumns{QStringLiteral("cDescr"), QStringLiteral("nid_category")};
const QStringList kPictureColumns{QStringLiteral("cnm_imgfile"), QStringLiteral("nimages"),
                                  QStringLiteral("nbytes"), QStringLiteral("image")};
const QStringList kTechnicalColumns{
    QStringLiteral("ndiameter"), QStringLiteral("nsection"), QStringLiteral("nslr"),
    QStringLiteral("nrolling"),  QStringLiteral("crims"),    QStringLiteral("nspeed"),
    QStringLiteral("npressure"), QStringLiteral("nload"),    QStringLiteral("cmark")};

// "x.a, x.b" of a part's own columns.
QString Own(const QString& alias, const QStringList& columns) {
    QStringList list;
    for (const QString& column : columns)
        list << alias + QLatin1Char('.') + column;
    return list.join(QStringLiteral(", "));
}

// "null a, null b" in place of another part's columns.
QString NullsAs(const QStringList& columns) {
    QStringList list;
    for (const QString& column : columns)
        list << QStringLiteral("null ") + column;
    return list.join(QStringLiteral(", "));
}

} // namespace

SqlStatement PatternExtrasSql(const QString& patternKey, const QString& archiveMatchSql,
                              const SqlStatement& sizesSql, bool technical) {
    // The sizes and the picture once each, the picture with its length; its chunks numbered from 0 as far as
    // the length reaches. The values follow the parts' texts in the order they stand.
    const SqlStatement sizes = FirebirdSizesSql(sizesSql);
    const SqlStatement picture = StoredPictureSql(patternKey);
    const SqlStatement descriptions = DescriptionsSql(patternKey, archiveMatchSql);
    QString sql =
        QStringLiteral("with recursive ksizes as (%1), kpicture as (select p.cnm_imgfile, p.nimages, "
                       "octet_length(p.image) nbytes, p.image from (%2) p), %3 ")
            .arg(sizes.text, picture.text, ChunkNumbersCte(QStringLiteral("select nbytes from kpicture")));
    // npart, then each part's order: the sizes by rim diameter and id, the descriptions by category and text,
    // the picture's chunks by number, the load rows by position.
    sql +=
        QStringLiteral("select 0 npart, z.ndisksize nsort, z.nid_size nsort2, %1, %2, %3, %4 from ksizes z")
            .arg(NullsAs(kDescriptionColumns), Own(QStringLiteral("z"), kSizeColumns),
                 NullsAs(kPictureColumns), NullsAs(kTechnicalColumns));
    sql += QStringLiteral(" union all select 1, d.nid_category, null, %1, %2, %3, %4 from (%5) d")
               .arg(Own(QStringLiteral("d"), kDescriptionColumns), NullsAs(kSizeColumns),
                    NullsAs(kPictureColumns), NullsAs(kTechnicalColumns), descriptions.text);
    sql +=
        QStringLiteral(" union all select 2, c.n, null, %1, %2, p.cnm_imgfile, p.nimages, p.nbytes, %3, %4 "
                       "from kpicture p %5")
            .arg(NullsAs(kDescriptionColumns), NullsAs(kSizeColumns),
                 BlobChunkSql(QStringLiteral("p.image"), QStringLiteral("c")), NullsAs(kTechnicalColumns),
                 ChunksOfBlobSql(QStringLiteral("p.image"), QStringLiteral("c")));
    if (technical)
        sql += QStringLiteral(" union all select 3, t.npos, null, %1, %2, %3, %4 from (%5) t")
                   .arg(NullsAs(kDescriptionColumns), NullsAs(kSizeColumns), NullsAs(kPictureColumns),
                        Own(QStringLiteral("t"), kTechnicalColumns),
                        FirebirdTechnicalDataSql(QStringLiteral(
                            "select first 1 f.nid_size from ksizes f order by f.ndisksize, f.nid_size")));
    return {sql + QStringLiteral(" order by 1, 2, 3, 4"),
            sizes.values + picture.values + descriptions.values};
}

std::optional<PatternExtras> ReadPatternExtras(TpDB& db, const QString& patternKey,
                                               const QString& archiveMatchSql, const SqlStatement& sizesSql,
                                               const QString& placeholderFile, bool technical) {
    if (db.Engine != QLatin1String("firebird"))
        return std::nullopt;
    FetchedRows all = db.FetchRows(PatternExtrasSql(patternKey, archiveMatchSql, sizesSql, technical));
    if (all.fields.isEmpty())
        return std::nullopt;
    const auto column = [&all](const QString& name) { return all.fields.indexOf(name); };
    PatternExtras extras;
    QVector<int> sizeColumns;
    for (const QString& name : kSizeColumns) {
        sizeColumns << column(name);
        extras.sizes.fields.append(all.fields.field(sizeColumns.back()));
    }
    const int part = column(QStringLiteral("npart"));
    const int category = column(QStringLiteral("nid_category"));
    const int description = column(QStringLiteral("cDescr"));
    const int pictureFile = column(QStringLiteral("cnm_imgfile"));
    const int pictureCount = column(QStringLiteral("nimages"));
    const int pictureLength = column(QStringLiteral("nbytes"));
    const int pictureChunk = column(QStringLiteral("image"));
    bool pictureFound = false;
    QVariant pictureName;
    int images = 0;
    QVariant pictureBytes; // the whole picture's length
    QByteArray bytes;
    FetchedRows loads{all.fields, {}}; // the load rows (npart 3), found by the same names
    for (QVector<QVariant>& row : all.rows) {
        switch (row.at(part).toInt()) {
        case 0: {
            QVector<QVariant> size;
            for (int c : std::as_const(sizeColumns))
                size << row.at(c);
            extras.sizes.rows.append(std::move(size));
            break;
        }
        case 1:
            extras.descriptions.append({row.at(category).toInt(), row.at(description).toString()});
            break;
        case 2:
            pictureFound = true;
            pictureName = row.at(pictureFile);
            images = row.at(pictureCount).toInt();
            pictureBytes = row.at(pictureLength);
            bytes += ChunkBytes(row.at(pictureChunk));
            break;
        default:
            loads.rows.append(std::move(row));
        }
    }
    // A picture longer than the chunks reach is read by the separate statements.
    if (ChunksComplete(pictureBytes, bytes))
        extras.picture = PictureOfStoredRow(pictureFound, pictureName, images, bytes, placeholderFile);
    if (technical) {
        TDataSet rows{QSqlDatabase()};
        rows.open(std::move(loads));
        extras.technical = TechnicalDataOfRows(rows);
        extras.technicalRead = true;
    }
    return extras;
}
