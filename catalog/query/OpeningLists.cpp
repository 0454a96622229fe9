#include "OpeningLists.h"

#include "CatalogProfileReader.h"
#include "data/CatalogDescription.h"
#include "data/ConnectionLost.h"
#include "data/DataSet.h"
#include "data/uPDB.h"

#include <QMap>
#include <QScopeGuard>

namespace {

// Entries of a value list packed into one row: over a slow link every few rows of a statement whose rows
// are long (the profile's, with picture chunks) cost a round trip.
constexpr int kEntriesPerRow = 100;

} // namespace

QString OpeningListsSql(TpDB& db) {
    if (!ReadsStoredSizeLists(db) || !db.HasTable(TechnicalSizeTable()) || !db.HasTable(TechnicalLoadTable()))
        return QString();
    // nlist 0: the lowest size id of each technical table (null for an empty one); 1 the widths, 2 the
    // diameters, up to kEntriesPerRow entries a row as lines "position<tab>text" in no order (a width as
    // stored, a diameter as its decimal; neither can hold a tab or a line break, the source being lines of
    // tab-separated fields). 100 entries of at most 10 + 1 + 20 + 1 characters fit the column.
    return QStringLiteral(
               "select 0 nlist, 0 npos, cast(null as varchar(4000)) centries, (select min(nid_size) from %1) "
               "nsizes, (select min(nid_size) from %2) nloads from rdb$database union all select nlist, "
               "min(npos), cast(list(npos || ascii_char(9) || coalesce(iif(nlist = 1, cnm_ProtWidth, "
               "cast(ndisksize as varchar(20))), ''), ascii_char(10)) as varchar(4000)), null, null from "
               "k_sizelists where nlist in (1, 2) group by nlist, (npos - 1) / %3")
        .arg(TechnicalSizeTable(), TechnicalLoadTable())
        .arg(kEntriesPerRow);
}

OpeningLists OpeningListsOfRows(TpDB& db, const QVector<QVector<QVariant>>& rows, const QLocale& locale) {
    OpeningLists opening{{false, false, ReadsLoadEnvelope(db)}, {{AllSizesEntry()}, {AllSizesEntry()}}};
    QMap<int, QString> widths, diameters; // by position
    for (const QVector<QVariant>& row : rows) {
        const int list = row.at(0).toInt();
        if (list == 0) {
            opening.technical.dimensions = !row.at(3).isNull();
            opening.technical.loads = !row.at(4).isNull();
            continue;
        }
        QMap<int, QString>& entries = list == 1 ? widths : diameters;
        for (const QString& line : row.at(2).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            entries.insert(line.section(QLatin1Char('\t'), 0, 0).toInt(), line.section(QLatin1Char('\t'), 1));
    }
    for (const QString& width : std::as_const(widths))
        if (auto entry = WidthEntry(width, locale))
            opening.lists.widths << *entry;
    for (const QString& diameter : std::as_const(diameters))
        opening.lists.diameters << DiameterEntry(diameter.toDouble(), locale);
    return opening;
}

OpeningLists ReadOpeningLists(TpDB& db, const QLocale& locale) {
    const QString sql = OpeningListsSql(db);
    if (sql.isEmpty())
        return {ReadTechnicalDataPresence(db), BothSizeListsEntries(db, locale)};
    return OpeningListsOfRows(db, db.FetchRows(sql).rows, locale);
}

CatalogOpened ReadCatalogOpened(TpDB& db, const QLocale& locale) {
    if (db.Engine == QLatin1String("firebird")) {
        // Built as if every table were there; the description read along tells whether they are.
        db.PresumeEveryTable();
        const auto presumed = qScopeGuard([&db] { db.EndPresumption(); });
        try {
            ProfileRider lists{OpeningListsSql(db), kOpeningListsColumns, {}, false};
            ProfileRider description{PackedCatalogDescriptionSql(), kPackedDescriptionColumns, {}, false};
            CatalogProfile profile = ReadCatalogProfile(db, {&description, &lists});
            const std::optional<CatalogDescription> read =
                description.read ? CatalogDescriptionOfPackedRows(description.rows.rows) : std::nullopt;
            if (read && db.AdoptDescription(*read) && lists.read)
                return {std::move(profile), OpeningListsOfRows(db, lists.rows.rows, locale)};
        } catch (const EConnectionLost&) {
            throw;
        } catch (const ECatalogError&) {
            // A table the statement names is not there: read as the catalogue is.
        }
    }
    ProfileRider lists{OpeningListsSql(db), kOpeningListsColumns, {}, false};
    CatalogProfile profile = ReadCatalogProfile(db, lists.sql.isEmpty() ? QVector<ProfileRider*>{}
                                                                        : QVector<ProfileRider*>{&lists});
    return {std::move(profile),
            lists.read ? OpeningListsOfRows(db, lists.rows.rows, locale) : ReadOpeningLists(db, locale)};
}
