/*
 * Builds the entries of the tread width and rim diameter combo boxes and reads a chosen entry back
 * into a number. WidthEntry and DiameterEntry format one database row each, and TreadWidthOfEntry
 * and RimDiameterOfEntry undo that formatting through EntryNumber. The rows come either from
 * grouping statements over the catalogue or from the k_sizelists rows when ReadsStoredSizeLists
 * holds. Every list starts with AllSizesEntry. On Firebird, the diameter column is read cast to
 * double precision.
 */
#include "SizeLists.h"

#include "TyreSize.h"
#include "data/uPDB.h"

#include <cmath>

namespace {

// Copy of the locale with group separators switched off, so none enters a diameter entry.
QLocale withoutGrouping(QLocale locale) {
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The entry's number with "." as decimal point: the inch sign and " мм" gone, the locale's separator and ","
// (an entry written on another locale) read as ".".
QString EntryNumber(const QString& entry, const QLocale& locale) {
    QString text = entry;
    text.remove(QLatin1Char('"'));
    // " мм" is removed before trimming, so "405 мм" ends up as "405".
    text.remove(QStringLiteral(" мм"));
    text = text.trimmed();
    // The locale's separator is replaced first, then any ",". Under a Russian locale "16,9\""
    // becomes "16.9", and the same entry read under an English locale still becomes "16.9" through
    // the second step.
    text.replace(locale.decimalPoint(), QLatin1String("."));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

} // namespace

QString AllSizesEntry() {
    return QStringLiteral("Все");
}

// Group by gives one row per distinct text. Only widths of sizes linked to a parts category
// through p_sizeinparts are listed, and null, empty and "\"1/2" texts are dropped. Sorting casts
// to numeric(10,1), so "9" comes before "10".
QString WidthListSql() {
    return QStringLiteral(
        " select cnm_ProtWidth    from p_size, p_picture, p_makers, p_sizeinparts, p_partscat      where "
        "p_size.nid_picture=p_picture.nid_picture        and p_picture.nid_maker=p_makers.nid_site        "
        "and "
        "p_size.nid_size = p_sizeinparts.nid_size        and p_sizeinparts.nid_partscat= "
        "p_partscat.nid_partscat "
        "       and cnm_ProtWidth is not null and cnm_ProtWidth<>''        and cnm_ProtWidth not like "
        "'%\"1/2%'  "
        "group by cnm_ProtWidth   order by cast(cnm_ProtWidth as numeric(10,1))");
}

// Diameters reach the category through p_pictinparts, the pattern's link, not the size's link as
// in the width list. "order by 1" sorts by ndisksize.
QString DiameterListSql() {
    return QStringLiteral(
        " select ndisksize    from p_size, p_picture, p_makers, p_pictinparts, p_partscat      where "
        "p_size.nid_picture=p_picture.nid_picture        and p_picture.nid_maker=p_makers.nid_site        "
        "and "
        "p_picture.nid_picture=p_pictinparts.nid_picture        and p_pictinparts.nid_partscat= "
        "p_partscat.nid_partscat        and ndisksize is not null   group by ndisksize ORDER by 1");
}

// Two filters run in turn: substring checks on the stored text, then a locale parse. Under a
// Russian locale "11.5" becomes "11,5", parses as 11.5 and, being under 100, gives "11,5\""; "405"
// gives "405 мм".
std::optional<QString> WidthEntry(const QString& storedText, const QLocale& locale) {
    // ".0" also covers ".00": "10.0", "16.00", "11.50" and even "10.05" are left out.
    if (storedText.contains(QLatin1String(".0")) || storedText.contains(QLatin1String(".50")))
        return std::nullopt;
    QString t = storedText;
    t.replace(QLatin1Char('.'), locale.decimalPoint());
    bool ok = false;
    const double v = locale.toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    // Numbers of 100 and more are millimetres, smaller ones inches.
    return v >= 100 ? t + QStringLiteral(" мм") : t + QLatin1Char('"');
}

// 'g' with 15 digits drops a zero fraction, so 24.0 gives "24\"". A float-stored 15.3 prints as
// "15,3000001907349"; its "000" switches to the one-decimal form "15,3".
QString DiameterEntry(double value, const QLocale& locale) {
    const QLocale plain = withoutGrouping(locale);
    QString s = plain.toString(value, 'g', 15); // the general format of the stored number
    if (s.contains(QLatin1String("000")))
        s = plain.toString(value, 'f', 1);
    return s + QLatin1Char('"');
}

// The suffix is stripped, so only the number's value reaches TreadWidthHundredths.
std::optional<qint64> TreadWidthOfEntry(const QString& entry, const QLocale& locale) {
    return TreadWidthHundredths(EntryNumber(entry, locale));
}

std::optional<double> RimDiameterOfEntry(const QString& entry, const QLocale& locale) {
    bool ok = false;
    const double value = EntryNumber(entry, locale).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

// Rows that WidthEntry skips leave no entry, and a query that opens no dataset leaves only "Все".
QStringList widthEntries(TpDB& db, const QString& sql, const QLocale& locale) {
    QStringList entries{AllSizesEntry()};
    auto ds = db.OpenQuery(sql);
    for (; ds && !ds->eof(); ds->next())
        if (auto entry = WidthEntry(ds->asString(QStringLiteral("cnm_ProtWidth")), locale))
            entries << *entry;
    return entries;
}

// firebirdSql: the same list with the scaled column as double precision, which the driver makes of it anyway;
// QIBASE would run a statement of its own to describe the scaled column.
QStringList diameterEntries(TpDB& db, const QString& sql, const QString& firebirdSql, const QLocale& locale) {
    QStringList entries{AllSizesEntry()};
    // The Firebird statement is chosen by engine name alone. Every row gives one entry; unlike
    // widths, diameters are never filtered.
    auto ds = db.OpenQuery(db.Engine == QLatin1String("firebird") ? firebirdSql : sql);
    for (; ds && !ds->eof(); ds->next())
        entries << DiameterEntry(ds->fieldByName(QStringLiteral("ndisksize")).toDouble(), locale);
    return entries;
}

} // namespace

QStringList LoadWidthEntries(TpDB& db, const QLocale& locale) {
    return widthEntries(db, WidthListSql(), locale);
}

// The Firebird variant wraps the plain statement as a derived table, casts the column and sorts
// again, because a derived table's order is not carried to the outer query.
QStringList LoadDiameterEntries(TpDB& db, const QLocale& locale) {
    return diameterEntries(db, DiameterListSql(),
                           QStringLiteral("select cast(ndisksize as double precision) ndisksize from (") +
                               DiameterListSql() + QStringLiteral(") order by 1"),
                           locale);
}

QString StoredSizeListsTable() {
    return QStringLiteral("k_sizelists");
}

QString StoredWidthListSql() {
    return QStringLiteral("select cnm_ProtWidth from k_sizelists where nlist = 1 order by npos");
}

QString StoredDiameterListSql() {
    return QStringLiteral("select ndisksize from k_sizelists where nlist = 2 order by npos");
}

bool HasStoredSizeLists(TpDB& db) {
    return db.HasTable(StoredSizeListsTable());
}

// Thanks to short-circuit evaluation, HasTable is only asked about a read-only catalogue.
bool ReadsStoredSizeLists(TpDB& db) {
    return db.CatalogReadOnly() && HasStoredSizeLists(db); // only a Firebird catalogue is read-only
}

QStringList WidthListEntries(TpDB& db, const QLocale& locale) {
    return ReadsStoredSizeLists(db) ? widthEntries(db, StoredWidthListSql(), locale)
                                    : LoadWidthEntries(db, locale);
}

// Without stored lists, each list is read by its own call, which then takes the statement path.
SizeListsEntries BothSizeListsEntries(TpDB& db, const QLocale& locale) {
    if (!ReadsStoredSizeLists(db))
        return {WidthListEntries(db, locale), DiameterListEntries(db, locale)};
    SizeListsEntries entries{{AllSizesEntry()}, {AllSizesEntry()}};
    // Each list in its stored order; the diameter as double precision, which the driver makes of the scaled
    // column anyway.
    auto ds =
        db.OpenQuery(QStringLiteral("select nlist, cnm_ProtWidth, cast(ndisksize as double precision) "
                                    "ndisksize from k_sizelists where nlist in (1, 2) order by nlist, npos"));
    // Rows arrive ordered by nlist and then npos, so widths come first. Rows with nlist 2 feed the
    // diameters unfiltered; all others go through WidthEntry and may be skipped.
    for (; ds && !ds->eof(); ds->next()) {
        if (ds->fieldByName(QStringLiteral("nlist")).toInt() == 2)
            entries.diameters << DiameterEntry(ds->fieldByName(QStringLiteral("ndisksize")).toDouble(),
                                               locale);
        else if (auto entry = WidthEntry(ds->asString(QStringLiteral("cnm_ProtWidth")), locale))
            entries.widths << *entry;
    }
    return entries;
}

// The stored path still passes a Firebird variant, and diameterEntries picks between the two by
// engine name.
QStringList DiameterListEntries(TpDB& db, const QLocale& locale) {
    return ReadsStoredSizeLists(db)
               ? diameterEntries(db, StoredDiameterListSql(),
                                 QStringLiteral("select cast(ndisksize as double precision) "
                                                "ndisksize from k_sizelists where nlist = 2 "
                                                "order by npos"),
                                 locale)
               : LoadDiameterEntries(db, locale);
}
