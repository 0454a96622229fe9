#include "PatternExtrasQuery.h"

#include "TechnicalQuery.h"
#include "data/DataSet.h"
#include "data/uPDB.h"

#include <QSqlField>

namespace {

// The columns of each part; the other parts give nulls in their place. The first part names them all.
const QStringList kDescriptionColumns{QStringLiteral("cDescr"), QStringLiteral("nid_category")};
const QStringList kPictureColumns{QStringLiteral("cnm_imgfile"), QStringLiteral("nimages"),
                                  QStringLiteral("image")};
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

QString PatternExtrasSql(const QString& patternKey, const QString& archiveMatchSql, int technicalSizeId) {
    QString sql = QStringLiteral("select 1 npart, d.nid_category nsort, %1, %2, %3 from (%4) d")
                      .arg(Own(QStringLiteral("d"), kDescriptionColumns), NullsAs(kPictureColumns),
                           NullsAs(kTechnicalColumns), DescriptionsSql(patternKey, archiveMatchSql));
    sql += QStringLiteral(" union all select 2, null, %1, %2, %3 from (%4) p")
               .arg(NullsAs(kDescriptionColumns), Own(QStringLiteral("p"), kPictureColumns),
                    NullsAs(kTechnicalColumns), StoredPictureSql(patternKey));
    if (technicalSizeId != 0)
        sql +=
            QStringLiteral(" union all select 3, t.npos, %1, %2, %3 from (%4) t")
                .arg(NullsAs(kDescriptionColumns), NullsAs(kPictureColumns),
                     Own(QStringLiteral("t"), kTechnicalColumns), FirebirdTechnicalDataSql(technicalSizeId));
    // Each part in its own statement's order: the descriptions by category and text, the load rows by
    // position.
    return sql + QStringLiteral(" order by 1, 2, 3");
}

std::optional<PatternExtras> ReadPatternExtras(TpDB& db, const QString& patternKey,
                                               const QString& archiveMatchSql, const QString& placeholderFile,
                                               int technicalSizeId) {
    if (db.Engine != QLatin1String("firebird"))
        return std::nullopt;
    auto ds = db.OpenQuery(PatternExtrasSql(patternKey, archiveMatchSql, technicalSizeId));
    if (!ds)
        return std::nullopt;
    PatternExtras extras;
    bool pictureFound = false;
    QVariant pictureName;
    int images = 0;
    QByteArray bytes;
    FetchedRows technical; // the load rows (npart 3), found by the same names
    for (int c = 0; c < ds->fieldCount(); ++c)
        technical.fields.append(QSqlField(ds->fieldName(c)));
    for (ds->first(); !ds->eof(); ds->next()) {
        switch (ds->fieldByName(QStringLiteral("npart")).toInt()) {
        case 1:
            extras.descriptions.append({ds->fieldByName(QStringLiteral("nid_category")).toInt(),
                                        ds->fieldByName(QStringLiteral("cDescr")).toString()});
            break;
        case 2:
            pictureFound = true;
            pictureName = ds->fieldByName(QStringLiteral("cnm_imgfile"));
            images = ds->fieldByName(QStringLiteral("nimages")).toInt();
            bytes = ds->fieldByName(QStringLiteral("image")).toByteArray();
            break;
        default:
            QVector<QVariant> row;
            for (int c = 0; c < ds->fieldCount(); ++c)
                row << ds->value(c);
            technical.rows.append(row);
        }
    }
    const std::optional<PatternPicture> picture =
        PictureOfStoredRow(pictureFound, pictureName, images, bytes, placeholderFile);
    if (!picture)
        return std::nullopt;
    extras.picture = *picture;
    if (technicalSizeId != 0) {
        TDataSet rows{QSqlDatabase()};
        rows.open(std::move(technical));
        extras.technical = TechnicalDataOfRows(rows);
    }
    return extras;
}
