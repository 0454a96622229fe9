#include "OpeningLists.h"

#include "data/DataSet.h"
#include "data/uPDB.h"

QString OpeningListsSql(TpDB& db) {
    if (db.Engine != QLatin1String("firebird") || !HasStoredSizeLists(db) ||
        !db.HasTable(TechnicalSizeTable()) || !db.HasTable(TechnicalLoadTable()))
        return QString();
    // nlist 0: the lowest size id of each technical table (null for an empty one); 1 the widths, 2 the
    // diameters, each in its stored order. The diameter as double precision, which the driver makes of the
    // scaled column anyway.
    return QStringLiteral(
               "select 0 nlist, 0 npos, null cnm_ProtWidth, null ndisksize, (select min(nid_size) "
               "from %1) nsizes, (select min(nid_size) from %2) nloads from rdb$database union all "
               "select nlist, npos, cnm_ProtWidth, cast(ndisksize as double precision), null, null "
               "from k_sizelists where nlist in (1, 2)")
        .arg(TechnicalSizeTable(), TechnicalLoadTable());
}

OpeningLists OpeningListsOfRows(TpDB& db, const QVector<QVector<QVariant>>& rows, const QLocale& locale) {
    OpeningLists opening{{false, false, db.HasTable(LoadEnvelopeTable())},
                         {{AllSizesEntry()}, {AllSizesEntry()}}};
    for (const QVector<QVariant>& row : rows) {
        switch (row.at(0).toInt()) {
        case 0:
            opening.technical.dimensions = !row.at(4).isNull();
            opening.technical.loads = !row.at(5).isNull();
            break;
        case 1:
            if (auto entry = WidthEntry(row.at(2).isNull() ? QString() : row.at(2).toString(), locale))
                opening.lists.widths << *entry;
            break;
        default:
            opening.lists.diameters << DiameterEntry(row.at(3).toDouble(), locale);
        }
    }
    return opening;
}

OpeningLists ReadOpeningLists(TpDB& db, const QLocale& locale) {
    const QString sql = OpeningListsSql(db);
    if (sql.isEmpty())
        return {ReadTechnicalDataPresence(db), BothSizeListsEntries(db, locale)};
    return OpeningListsOfRows(db, db.FetchRows(sql + QStringLiteral(" order by 1, 2")).rows, locale);
}
