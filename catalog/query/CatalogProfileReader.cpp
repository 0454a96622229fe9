/*
 * Reads a catalogue's dealer texts, filter-bar slots and brand logos from its own tables and lays
 * them over the built-in profile. ReadCatalogProfile checks which tables exist. On Firebird with
 * p_images, readTogether fetches the tables, their picture chunks and any riders in one union
 * statement; otherwise readEach runs one statement per table and per picture. Either way the
 * result fills a ProfileRows, from which the profile is filled.
 */
#include "CatalogProfileReader.h"

#include "BlobChunks.h"
#include "common/Errors.h"
#include "data/DataSet.h"
#include "data/uPDB.h"
#include "tyres/PatternDetails.h"

#include <QMap>
#include <QSqlField>

namespace {

bool hasTable(TpDB& db, const char* table) {
    return db.HasTable(QLatin1String(table));
}

// A picture the catalogue stores in p_images; null when it is missing or does not decode.
QImage storedPicture(TpDB& db, const QString& name) {
    // A blank name skips the query. A missing row, or bytes the decoder rejects with
    // ECatalogError, give a null image.
    if (name.trimmed().isEmpty())
        return QImage();
    auto ds = db.OpenQuery(PictureBytesSql(name));
    if (!ds || ds->eof())
        return QImage();
    try {
        return DecodePatternPicture(ds->fieldByName(QStringLiteral("image")).toByteArray(),
                                    PictureFormatOf(name), name);
    } catch (const ECatalogError&) {
        return QImage();
    }
}

QString text(const TDataSet& ds, const char* field) {
    const QVariant v = ds.fieldByName(QLatin1String(field));
    return v.isNull() ? QString() : v.toString();
}

// Works like storedPicture but for bytes already fetched. A null value means the left join found
// no picture.
QImage decodedPicture(const QVariant& bytes, const QString& name) {
    if (name.trimmed().isEmpty() || bytes.isNull())
        return QImage();
    try {
        return DecodePatternPicture(bytes.toByteArray(), PictureFormatOf(name), name);
    } catch (const ECatalogError&) {
        return QImage();
    }
}

// The rows of the three tables as one reads them.
struct ProfileRows {
    QMap<QString, QString> dealer; // by key, trimmed and in lower case
    struct Bar {
        int bar = 0, slot = 0, id = 0;
        QString caption, picture, placeholder, categories;
        QImage image;
    };
    QVector<Bar> bars; // by bar, then slot
    struct Brand {
        int id = 0;
        QString name;
        QImage logo;
    };
    QVector<Brand> brands;
};

// On Firebird the three tables and their pictures in one statement, each picture's bytes as rows of chunks:
// over a slow link each statement and each picture read on its own cost several round trips, and the start
// reads this before the window shows.
ProfileRows readTogether(TpDB& db, bool dealer, bool bars, bool brands,
                         const QVector<ProfileRider*>& riders) {
    QStringList parts;
    QStringList pictures; // the named pictures, for the longest one's length
    // A table's rows (alias t) with the chunks of the picture its column names.
    const auto withPicture = [&](const QString& columns, const char* table, const char* pictureColumn) {
        // Each table row repeats once per chunk number. The left join keeps rows without a
        // picture, whose length and chunk come back null.
        parts << QStringLiteral("select %1, c.n, octet_length(i.image), %2 from %3 t left join p_images i on "
                                "i.cnm_imgfile = t.%4 %5")
                     .arg(columns, BlobChunkSql(QStringLiteral("i.image"), QStringLiteral("c")),
                          QLatin1String(table), QLatin1String(pictureColumn),
                          ChunksOfBlobSql(QStringLiteral("i.image"), QStringLiteral("c")));
        // Only rows that have a picture are counted here; the largest of their lengths bounds the
        // chunk numbers.
        pictures << QStringLiteral("select octet_length(i.image) nbytes from %1 t join p_images i on "
                                   "i.cnm_imgfile = t.%2")
                        .arg(QLatin1String(table), QLatin1String(pictureColumn));
    };
    // Dealer rows carry chunk 0 and a null length and image. The nulls are typed so the union's
    // columns agree with the picture parts.
    if (dealer)
        parts << QStringLiteral(
                     "select 1 npart, 0 n1, 0 n2, 0 n3, ckey c1, cvalue c2, cast(null as varchar(255)) "
                     "c3, cast(null as varchar(255)) c4, 0 nchunk, cast(null as bigint) nbytes, "
                     "cast(null as varchar(%2) character set iso8859_1) image from %1")
                     .arg(QLatin1String(kDealerTable))
                     .arg(kBlobChunkBytes);
    if (bars)
        withPicture(
            QStringLiteral("2 npart, t.nbar n1, t.nslot n2, t.nid n3, t.ccaption c1, t.ccategories c2, "
                           "t.cpicture c3, t.cplaceholder c4"),
            kFilterBarTable, "cpicture");
    if (brands)
        withPicture(
            QStringLiteral("3 npart, t.nid_brand n1, 0 n2, 0 n3, t.cname c1, null c2, t.cnm_imgfile c3, "
                           "null c4"),
            kBrandTable, "cnm_imgfile");
    // Columns 0–7 are npart, n1–n3 and c1–c4. Column 8 is the chunk number, 9 the picture's length
    // and 10 the chunk.
    constexpr int kProfileColumns = 11;
    QString sql = parts.join(QStringLiteral(" union all "));
    if (!riders.isEmpty()) {
        // The profile's rows with the riders' columns empty, then each rider's rows (npart 0, then the
        // rider's number) with every other column empty; each empty column takes its type from the side
        // that fills it.
        const auto nulls = [](int count) { return QStringLiteral(", null").repeated(count); };
        // Starts at 1 for the rider-number column that follows the profile's 11 columns.
        int riderColumns = 1;
        for (const ProfileRider* rider : riders)
            riderColumns += rider->columns;
        QStringList sides{QStringLiteral("select p.*%1 from (%2) p").arg(nulls(riderColumns), sql)};
        int before = 0;
        for (int i = 0; i < riders.size(); ++i) {
            // Example with riders of 3 and 4 columns (riderColumns 8): rider 2's rows are 0, ten
            // nulls, 2, three nulls, then its 4 columns. Rider 1's rows have no nulls before its 3
            // columns and four nulls after.
            sides << QStringLiteral("select 0%1, %2%3, r.*%4 from (%5) r")
                         .arg(nulls(kProfileColumns - 1))
                         .arg(i + 1)
                         .arg(nulls(before), nulls(riderColumns - 1 - before - riders[i]->columns),
                              riders[i]->sql);
            before += riders[i]->columns;
        }
        sql = sides.join(QStringLiteral(" union all "));
    }
    // Ordered by npart, n1, n2 and chunk number. Rider rows (npart 0) therefore come first, and
    // the chunks of a bar slot or brand come together with chunk 0 first.
    sql += QStringLiteral(" order by 1, 2, 3, 9");
    // The recursive list is added only when a picture part is read; dealer rows alone never join
    // kchunk.
    if (!pictures.isEmpty())
        sql = QStringLiteral("with recursive ") +
              ChunkNumbersCte(QStringLiteral("select max(nbytes) from (") +
                              pictures.join(QStringLiteral(" union all ")) + QLatin1Char(')')) +
              QLatin1Char(' ') + sql;
    // A row's picture: its chunks in order, then its length to check them against.
    struct Picture {
        QString name;
        QByteArray bytes;
        QVariant length;
    };
    QVector<Picture> barPictures, brandLogos;
    ProfileRows rows;
    const FetchedRows fetched = db.FetchRows(sql);
    QVector<int> firstColumns; // of each rider in the statement's rows
    // Rider columns begin after the profile's 11 columns and the rider number, so in the example
    // above they start at 12 and 15. Each rider gets its field descriptions and is marked read
    // even when no rows come back.
    for (int i = 0, column = kProfileColumns + 1; i < riders.size(); column += riders[i++]->columns) {
        firstColumns << column;
        ProfileRider& rider = *riders[i];
        rider.rows = {};
        for (int c = column; c < column + rider.columns; ++c)
            rider.rows.fields.append(fetched.fields.field(c));
        rider.read = true;
    }
    for (const QVector<QVariant>& row : fetched.rows) {
        const int part = row.at(0).toInt();
        if (part == 0) {
            // Column 11 holds the rider's number, counted from 1.
            const int i = row.at(kProfileColumns).toInt() - 1;
            if (i >= 0 && i < riders.size())
                riders[i]->rows.rows << row.mid(firstColumns.at(i), riders[i]->columns);
            continue;
        }
        const auto textAt = [&row](int column) {
            return row.at(column).isNull() ? QString() : row.at(column).toString();
        };
        // A chunk number above 0 continues the last row of the same part, which the ordering
        // places just before it.
        const bool more = row.at(8).toInt() > 0; // a further chunk of the row before
        QVector<Picture>* pictureRows = part == 2 ? &barPictures : part == 3 ? &brandLogos : nullptr;
        if (more && pictureRows && !pictureRows->isEmpty()) {
            pictureRows->back().bytes += ChunkBytes(row.at(10));
            continue;
        }
        if (part == 1) {
            // The key is trimmed and lowered, so lookups ignore case and surrounding spaces. A
            // duplicate key keeps the later value.
            rows.dealer.insert(textAt(4).trimmed().toLower(), textAt(5));
        } else if (part == 2) {
            // The fields follow Bar's order: caption c1, picture c3, placeholder c4, categories
            // c2.
            rows.bars.append({row.at(1).toInt(), row.at(2).toInt(), row.at(3).toInt(), textAt(4), textAt(6),
                              textAt(7), textAt(5), QImage()});
            // barPictures grows together with bars, so index i of one matches index i of the
            // other; the same holds for brandLogos and brands.
            barPictures.append({textAt(6), ChunkBytes(row.at(10)), row.at(9)});
        } else if (part == 3) {
            rows.brands.append({row.at(1).toInt(), textAt(4), QImage()});
            brandLogos.append({textAt(6), ChunkBytes(row.at(10)), row.at(9)});
        }
    }
    // A picture the chunks do not reach whole is read on its own.
    const auto image = [&db](const Picture& picture) {
        // Chunks that fall short of the length, such as a blob longer than kMostBlobChunks chunks,
        // send the picture to a read of its own.
        if (!ChunksComplete(picture.length, picture.bytes))
            return storedPicture(db, picture.name);
        // A null length means no picture row. Passing a null value makes decodedPicture return a
        // null image.
        return decodedPicture(picture.length.isNull() ? QVariant() : QVariant(picture.bytes), picture.name);
    };
    for (int i = 0; i < rows.bars.size(); ++i)
        rows.bars[i].image = image(barPictures.at(i));
    for (int i = 0; i < rows.brands.size(); ++i)
        rows.brands[i].logo = image(brandLogos.at(i));
    return rows;
}

// Other engines: a statement per table and per picture.
ProfileRows readEach(TpDB& db, bool dealer, bool bars, bool brands) {
    ProfileRows rows;
    if (dealer) {
        auto ds =
            db.OpenQuery(QStringLiteral("select ckey, cvalue from %1").arg(QLatin1String(kDealerTable)));
        for (; ds && !ds->eof(); ds->next())
            rows.dealer.insert(text(*ds, "ckey").trimmed().toLower(), text(*ds, "cvalue"));
    }
    if (bars) {
        auto ds = db.OpenQuery(QStringLiteral("select nbar, nslot, nid, ccaption, cpicture, cplaceholder, "
                                              "ccategories from %1 order by nbar, nslot")
                                   .arg(QLatin1String(kFilterBarTable)));
        for (; ds && !ds->eof(); ds->next())
            rows.bars.append({ds->fieldByName(QStringLiteral("nbar")).toInt(),
                              ds->fieldByName(QStringLiteral("nslot")).toInt(),
                              ds->fieldByName(QStringLiteral("nid")).toInt(), text(*ds, "ccaption"),
                              text(*ds, "cpicture"), text(*ds, "cplaceholder"), text(*ds, "ccategories"),
                              storedPicture(db, text(*ds, "cpicture"))});
    }
    if (brands) {
        auto ds = db.OpenQuery(
            QStringLiteral("select nid_brand, cname, cnm_imgfile from %1").arg(QLatin1String(kBrandTable)));
        for (; ds && !ds->eof(); ds->next())
            rows.brands.append({ds->fieldByName(QStringLiteral("nid_brand")).toInt(), text(*ds, "cname"),
                                storedPicture(db, text(*ds, "cnm_imgfile"))});
    }
    return rows;
}

} // namespace

CatalogProfile ReadCatalogProfile(TpDB& db, const QVector<ProfileRider*>& riders) {
    // Reset first, so a rider counts as read only when readTogether ran on this call.
    for (ProfileRider* rider : riders)
        rider->read = false;
    CatalogProfile profile = CatalogProfile::Builtin();
    const bool dealer = hasTable(db, kDealerTable);
    const bool bars = hasTable(db, kFilterBarTable);
    const bool brands = hasTable(db, kBrandTable);
    // With none of the three tables present, the built-in profile comes back without any query.
    if (!dealer && !bars && !brands)
        return profile;
    // The single statement needs p_images for its join. Without it, or on other engines, the
    // riders stay unread and their readers must query for themselves.
    const ProfileRows rows = db.Engine == QLatin1String("firebird") && hasTable(db, "p_images")
                                 ? readTogether(db, dealer, bars, brands, riders)
                                 : readEach(db, dealer, bars, brands);
    if (!rows.dealer.isEmpty()) {
        profile.dealer = DealerTexts::FromValues(rows.dealer);
        profile.builtin = false;
    }
    std::array<FilterSlot, 5> makers, applications;
    bool anyMaker = false, anyApplication = false;
    // Slots start unused, so a bar the catalogue holds replaces the whole built-in bar, and any
    // slot it does not list stays empty.
    for (FilterSlot& slot : makers)
        slot.used = false;
    for (FilterSlot& slot : applications)
        slot.used = false;
    for (const ProfileRows::Bar& row : rows.bars) {
        // nslot 1..5 maps to places 0..4. Rows with another bar number or slot are skipped.
        const int place = row.slot - 1;
        if ((row.bar != 1 && row.bar != 2) || place < 0 || place >= 5)
            continue;
        FilterSlot& slot = row.bar == 1 ? makers[place] : applications[place];
        (row.bar == 1 ? anyMaker : anyApplication) = true;
        slot.used = true;
        slot.id = row.id;
        slot.caption = row.caption;
        slot.picture = row.image;
        slot.placeholder = row.placeholder;
        // Example: "3, 7,,12" gives categories 3, 7 and 12. A part that is not a number becomes 0.
        for (const QString& id : row.categories.split(QLatin1Char(','), Qt::SkipEmptyParts))
            slot.categories << id.trimmed().toInt();
    }
    if (anyMaker)
        profile.makers = makers;
    if (anyApplication)
        profile.applications = applications;
    // builtin stays true only when no dealer text and neither bar came from the catalogue; a brand
    // logo can still clear it below.
    profile.builtin = profile.builtin && !anyMaker && !anyApplication;
    for (const ProfileRows::Brand& brand : rows.brands)
        if (!brand.logo.isNull()) {
            profile.brands.insert(brand.id, {brand.name, brand.logo});
            profile.builtin = false;
        }
    return profile;
}
