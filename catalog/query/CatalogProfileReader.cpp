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

} // namespace

CatalogProfile ReadCatalogProfile(TpDB& db) {
    CatalogProfile profile = CatalogProfile::Builtin();
    if (hasTable(db, kDealerTable)) {
        QMap<QString, QString> values;
        auto ds =
            db.OpenQuery(QStringLiteral("select ckey, cvalue from %1").arg(QLatin1String(kDealerTable)));
        if (ds)
            for (ds->first(); !ds->eof(); ds->next())
                values.insert(text(*ds, "ckey").trimmed().toLower(), text(*ds, "cvalue"));
        if (!values.isEmpty()) {
            profile.dealer = DealerTexts::FromValues(values);
            profile.builtin = false;
        }
    }
    if (hasTable(db, kFilterBarTable)) {
        auto ds = db.OpenQuery(QStringLiteral("select nbar, nslot, nid, ccaption, cpicture, cplaceholder, "
                                              "ccategories from %1 order by nbar, nslot")
                                   .arg(QLatin1String(kFilterBarTable)));
        std::array<FilterSlot, 5> makers, applications;
        bool anyMaker = false, anyApplication = false;
        for (FilterSlot& slot : makers)
            slot.used = false;
        for (FilterSlot& slot : applications)
            slot.used = false;
        if (ds)
            for (ds->first(); !ds->eof(); ds->next()) {
                const int bar = ds->fieldByName(QStringLiteral("nbar")).toInt();
                const int place = ds->fieldByName(QStringLiteral("nslot")).toInt() - 1;
                if ((bar != 1 && bar != 2) || place < 0 || place >= 5)
                    continue;
                FilterSlot& slot = bar == 1 ? makers[place] : applications[place];
                (bar == 1 ? anyMaker : anyApplication) = true;
                slot.used = true;
                slot.id = ds->fieldByName(QStringLiteral("nid")).toInt();
                slot.caption = text(*ds, "ccaption");
                slot.picture = storedPicture(db, text(*ds, "cpicture"));
                slot.placeholder = text(*ds, "cplaceholder");
                for (const QString& id : text(*ds, "ccategories").split(QLatin1Char(','), Qt::SkipEmptyParts))
                    slot.categories << id.trimmed().toInt();
            }
        if (anyMaker)
            profile.makers = makers;
        if (anyApplication)
            profile.applications = applications;
        profile.builtin = profile.builtin && !anyMaker && !anyApplication;
    }
    if (hasTable(db, kBrandTable)) {
        auto ds = db.OpenQuery(
            QStringLiteral("select nid_brand, cname, cnm_imgfile from %1").arg(QLatin1String(kBrandTable)));
        if (ds)
            for (ds->first(); !ds->eof(); ds->next()) {
                const QImage logo = storedPicture(db, text(*ds, "cnm_imgfile"));
                if (!logo.isNull()) {
                    profile.brands.insert(ds->fieldByName(QStringLiteral("nid_brand")).toInt(),
                                          {text(*ds, "cname"), logo});
                    profile.builtin = false;
                }
            }
    }
    return profile;
}
