#include "CatalogProfileReader.h"

#include "common/Errors.h"
#include "data/DataSet.h"
#include "data/uPDB.h"
#include "tyres/PatternDetails.h"

#include <QMap>

namespace {

bool hasTable(TpDB& db, const char* table) {
    return db.HasTable(QLatin1String(table));
}

// A picture the catalogue stores in p_images; null when it is missing or does not decode.
QImage storedPicture(TpDB& db, const QString& name) {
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

// On Firebird the three tables and their pictures in one statement: over a slow link each statement costs
// several round trips, and the start reads this before the window shows.
ProfileRows readTogether(TpDB& db, bool dealer, bool bars, bool brands) {
    QStringList parts;
    const QString image = QStringLiteral("(select image from p_images i where i.cnm_imgfile = %1)");
    if (dealer)
        parts << QStringLiteral(
                     "select 1 npart, 0 n1, 0 n2, 0 n3, ckey c1, cvalue c2, cast(null as varchar(255)) "
                     "c3, cast(null as varchar(255)) c4, cast(null as blob sub_type 0) image from %1")
                     .arg(QLatin1String(kDealerTable));
    if (bars)
        parts << QStringLiteral("select 2 npart, nbar n1, nslot n2, nid n3, ccaption c1, ccategories c2, "
                                "cpicture c3, cplaceholder c4, %2 image from %1 f")
                     .arg(QLatin1String(kFilterBarTable), image.arg(QStringLiteral("f.cpicture")));
    if (brands)
        parts << QStringLiteral(
                     "select 3 npart, nid_brand n1, 0 n2, 0 n3, cname c1, null c2, cnm_imgfile c3, "
                     "null c4, %2 image from %1 b")
                     .arg(QLatin1String(kBrandTable), image.arg(QStringLiteral("b.cnm_imgfile")));
    ProfileRows rows;
    auto ds = db.OpenQuery(parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by 1, 2, 3"));
    for (; ds && !ds->eof(); ds->next()) {
        const int part = ds->fieldByName(QStringLiteral("npart")).toInt();
        const auto number = [&](const char* field) { return ds->fieldByName(QLatin1String(field)).toInt(); };
        if (part == 1) {
            rows.dealer.insert(text(*ds, "c1").trimmed().toLower(), text(*ds, "c2"));
        } else if (part == 2) {
            const QString picture = text(*ds, "c3");
            rows.bars.append({number("n1"), number("n2"), number("n3"), text(*ds, "c1"), picture,
                              text(*ds, "c4"), text(*ds, "c2"),
                              decodedPicture(ds->fieldByName(QStringLiteral("image")), picture)});
        } else if (part == 3) {
            rows.brands.append({number("n1"), text(*ds, "c1"),
                                decodedPicture(ds->fieldByName(QStringLiteral("image")), text(*ds, "c3"))});
        }
    }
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

CatalogProfile ReadCatalogProfile(TpDB& db) {
    CatalogProfile profile = CatalogProfile::Builtin();
    const bool dealer = hasTable(db, kDealerTable);
    const bool bars = hasTable(db, kFilterBarTable);
    const bool brands = hasTable(db, kBrandTable);
    if (!dealer && !bars && !brands)
        return profile;
    const ProfileRows rows = db.Engine == QLatin1String("firebird") && hasTable(db, "p_images")
                                 ? readTogether(db, dealer, bars, brands)
                                 : readEach(db, dealer, bars, brands);
    if (!rows.dealer.isEmpty()) {
        profile.dealer = DealerTexts::FromValues(rows.dealer);
        profile.builtin = false;
    }
    std::array<FilterSlot, 5> makers, applications;
    bool anyMaker = false, anyApplication = false;
    for (FilterSlot& slot : makers)
        slot.used = false;
    for (FilterSlot& slot : applications)
        slot.used = false;
    for (const ProfileRows::Bar& row : rows.bars) {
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
        for (const QString& id : row.categories.split(QLatin1Char(','), Qt::SkipEmptyParts))
            slot.categories << id.trimmed().toInt();
    }
    if (anyMaker)
        profile.makers = makers;
    if (anyApplication)
        profile.applications = applications;
    profile.builtin = profile.builtin && !anyMaker && !anyApplication;
    for (const ProfileRows::Brand& brand : rows.brands)
        if (!brand.logo.isNull()) {
            profile.brands.insert(brand.id, {brand.name, brand.logo});
            profile.builtin = false;
        }
    return profile;
}
