#include "StoredPatternList.h"

#include "data/uPDB.h"
#include "tyres/PatternDetails.h"
#include "tyres/TyreSize.h"

namespace {

// The categories asked, as the bits the stored rows carry. An id outside the range is in no stored row: the
// builder keeps no rows for a catalogue that has one.
qint64 CategoryBits(const QVector<int>& categories) {
    qint64 bits = 0;
    for (int id : categories)
        if (id >= kLowestStoredCategory && id <= kHighestStoredCategory)
            bits |= qint64(1) << id;
    return bits;
}

// The filter bar's clauses on a stored table (alias. in front of each column).
QString StoredFilterSql(const PatternFilter& filter, const QString& alias) {
    QString ids = QStringLiteral("0");
    for (int id : filter.makers)
        ids += QLatin1Char(',') + QString::number(id);
    QString sql = QStringLiteral(" %1nid_maker in (%2) and bin_and(%1ncategories, %3) <> 0")
                      .arg(alias, ids)
                      .arg(CategoryBits(filter.categories));
    if (!filter.includeDiscontinued)
        sql += QStringLiteral(" and %1narchive is null").arg(alias);
    return sql;
}

// A load asked without a size: one of the row's patterns in an asked category carries the load at the speed
// or faster (its highest load at some speed at least as fast).
QString StoredLoadSql(const PatternFilter& filter, const QString& alias) {
    if (!filter.AsksLoad())
        return QString();
    // The row's few loads through the index of npos (the load's own index would read every row's loads).
    return QStringLiteral(" and exists (select 1 from k_patternlistloads z where z.npos = %1npos and "
                          "bin_and(z.ncategories, %2) <> 0 and z.nload + 0 >= %3 and z.nspeed >= %4)")
        .arg(alias)
        .arg(CategoryBits(filter.categories))
        .arg(filter.minLoadKg)
        .arg(filter.loadSpeedKmh);
}

bool AsksSizes(const PatternFilter& filter) {
    return filter.treadWidth || filter.rimDiameter || filter.search.active();
}

// The width, the diameter and the size search on the stored sizes (z), each after " and".
QString SizeClausesSql(const PatternFilter& filter) {
    const QString z = QStringLiteral("z");
    return WidthFilterSql(filter, z) + DiameterFilterSql(filter, z) + SizeSearchClause(filter.search, z);
}

// The listed rows, every column of k_patternlist (l), in no order. A width, a diameter or a size search finds
// its few rows of k_patternlistsizes through their index, and those rows' list rows by position.
QString ListedRowsSql(const PatternFilter& filter, const QString& columns = QStringLiteral("l.*")) {
    if (!AsksSizes(filter))
        return QStringLiteral("select %1 from k_patternlist l where").arg(columns) +
               StoredFilterSql(filter, QStringLiteral("l.")) + StoredLoadSql(filter, QStringLiteral("l."));
    const QString sizes =
        QStringLiteral(" bin_and(z.ncategories, %1) <> 0").arg(CategoryBits(filter.categories)) +
        SizeClausesSql(filter);
    return QStringLiteral("select %1 from (select distinct z.npos from k_patternlistsizes z where%2) m "
                          "join k_patternlist l on l.npos = m.npos where%3")
        .arg(columns, sizes, StoredFilterSql(filter, QStringLiteral("l.")));
}

// The positions (npos) of the rows a width, a diameter or a size lists, in no order.
QString ListedPositionsSql(const PatternFilter& filter, const StoredListReach& reach) {
    if (!reach.sizeRowsFiltered)
        return ListedRowsSql(filter, QStringLiteral("l.npos"));
    // Every condition on the stored sizes alone: the list rows' look-ups cost more than the rest together.
    // A size's categories are its pattern's, which its row's include.
    return QStringLiteral("select distinct z.npos from k_patternlistsizes z where") +
           StoredFilterSql(filter, QStringLiteral("z.")) + SizeClausesSql(filter);
}

// The listed rows of a load that few rows reach, found from their load rows through the load's index (those
// after `afterPosition`); every column of k_patternlist, in no order.
QString FewLoadRowsSql(const PatternFilter& filter, int afterPosition) {
    return QStringLiteral(
               "select l.* from (select distinct z.npos from k_patternlistloads z where z.nload >= %1 "
               "and z.nspeed >= %2 and bin_and(z.ncategories, %3) <> 0 and z.npos + 0 > %4) m "
               "join k_patternlist l on l.npos = m.npos where%5")
        .arg(filter.minLoadKg)
        .arg(filter.loadSpeedKmh)
        .arg(CategoryBits(filter.categories))
        .arg(afterPosition)
        .arg(StoredFilterSql(filter, QStringLiteral("l.")));
}

const char* const kListColumns =
    "r.narchive, r.cnm_maker, r.cnm_protector, r.narchive, r.nid_brand, iif(r.narchive=1, "
    "'*'||r.cnm_protector, r.cnm_protector) cnm_protector0, r.cnm_protector, r.nid_maker as nID_maker, "
    "r.cnm_protector as cnm_protector, r.npos";

} // namespace

QString StoredPatternListTable() {
    return QStringLiteral("k_patternlist");
}

QString StoredPatternCountsTable() {
    return QStringLiteral("k_patternlistcounts");
}

QString StoredPatternSizesTable() {
    return QStringLiteral("k_patternlistsizes");
}

QString StoredPatternLoadsTable() {
    return QStringLiteral("k_patternlistloads");
}

QString StoredLoadCountsTable() {
    return QStringLiteral("k_patternlistloadcounts");
}

QString StoredLoadSpeedsTable() {
    return QStringLiteral("k_patternlistloadspeeds");
}

QString StoredMixedLoadRowsTable() {
    return QStringLiteral("k_patternlistloadmixed");
}

namespace {

// " FROM k_patternlist l …": each list row with the patterns it folds (p_picture), their categories as bits
// (c.ncategories) and `more` joined to them.
QString PicturesOfRowsSql(const QString& more) {
    return QStringLiteral(" FROM k_patternlist l"
                          " JOIN p_picture ON p_picture.nid_maker = l.nid_maker AND p_picture.cnm_protector ="
                          " l.cnm_protector AND p_picture.narchive IS NOT DISTINCT FROM l.narchive"
                          " JOIN p_makers ON p_makers.nid_site = p_picture.nid_maker"
                          " AND p_makers.cNM_maker_short IS NOT DISTINCT FROM l.cnm_maker") +
           more +
           QStringLiteral(" JOIN (SELECT p_pictinparts.nid_picture, SUM(DISTINCT BIN_SHL(CAST(1 AS BIGINT),"
                          " p_partscat.nid_category)) AS ncategories FROM p_pictinparts JOIN p_partscat"
                          " ON p_partscat.nid_partscat = p_pictinparts.nid_partscat"
                          " GROUP BY p_pictinparts.nid_picture) c ON c.nid_picture = p_picture.nid_picture"
                          " WHERE p_picture.nid_brand IS NOT DISTINCT FROM l.nid_brand");
}

} // namespace

QStringList StoredPatternListBuildSql() {
    return {
        QStringLiteral("CREATE TABLE k_patternlist (npos INTEGER NOT NULL PRIMARY KEY, narchive INTEGER,"
                       " cnm_maker VARCHAR(60), cnm_protector VARCHAR(100), nid_brand INTEGER,"
                       " nid_maker INTEGER NOT NULL, ncategories BIGINT NOT NULL)"),
        QStringLiteral("CREATE TABLE k_patternlistcounts (nid_maker INTEGER NOT NULL, narchive INTEGER,"
                       " ncategories BIGINT NOT NULL, ncount INTEGER NOT NULL)"),
        // The list statement's grouping and order on every pattern with sizes and sections; rows that tie on
        // the order's columns keep the grouping's order. A row's categories are the union of its patterns'
        // (distinct bits summed), so a row is listed when one of its patterns is in an asked category.
        QStringLiteral(
            "INSERT INTO k_patternlist (npos, narchive, cnm_maker, cnm_protector, nid_brand, nid_maker,"
            " ncategories) SELECT ROW_NUMBER() OVER (ORDER BY narchive, nid_site, cnm_protector,"
            " cnm_maker_short, nid_brand, nid_maker), narchive, cnm_maker_short, cnm_protector, nid_brand,"
            " nid_maker, ncategories FROM (SELECT p_picture.narchive, cNM_maker_short, p_site.nid_site,"
            " p_picture.cnm_protector, nid_brand, p_picture.nID_maker AS nid_maker,"
            " SUM(DISTINCT BIN_SHL(CAST(1 AS BIGINT), p_partscat.nid_category)) AS ncategories"
            " FROM p_makers, p_picture, p_site, p_pictinparts, p_partscat"
            " WHERE p_makers.nid_site = p_picture.nid_maker AND p_makers.nid_site = p_site.nid_site"
            " AND p_pictinparts.nid_picture = p_picture.nid_picture"
            " AND p_pictinparts.nid_partscat = p_partscat.nid_partscat"
            " AND EXISTS (SELECT 1 FROM p_size WHERE p_size.nid_picture = p_picture.nid_picture)"
            " GROUP BY cNM_maker_short, p_site.nid_site, p_picture.cnm_protector, p_picture.narchive,"
            " nid_brand, p_picture.nID_maker) rows_of_list"),
        QStringLiteral("INSERT INTO k_patternlistcounts (nid_maker, narchive, ncategories, ncount)"
                       " SELECT nid_maker, narchive, ncategories, COUNT(*) FROM k_patternlist"
                       " GROUP BY nid_maker, narchive, ncategories"),
        // Each row's patterns' sizes as tread width, rim diameter and designation, with the categories of the
        // pattern that has the size (a row is listed for a width when one pattern has both) and the row's
        // maker and archive mark (so a width is counted without reading the list rows), stored in width and
        // diameter order so that the rows of one width lie together.
        QStringLiteral("CREATE TABLE k_patternlistsizes (nprotwidth NUMERIC(10,3), ndisksize NUMERIC(6,1),"
                       " npos INTEGER NOT NULL, ncategories BIGINT NOT NULL, cnm_size VARCHAR(100),"
                       " nid_maker INTEGER NOT NULL, narchive INTEGER)"),
        QStringLiteral(
            "INSERT INTO k_patternlistsizes (nprotwidth, ndisksize, npos, ncategories, cnm_size, nid_maker,"
            " narchive) SELECT DISTINCT p_size.nprotwidth, p_size.ndisksize, l.npos, c.ncategories,"
            " p_size.cnm_size, l.nid_maker, l.narchive") +
            PicturesOfRowsSql(QStringLiteral(" JOIN p_size ON p_size.nid_picture = p_picture.nid_picture")) +
            QStringLiteral(" ORDER BY 1, 2, 3"),
        QStringLiteral(
            "CREATE INDEX ix_patternlistsizes_width ON k_patternlistsizes (nprotwidth, ndisksize)"),
        QStringLiteral("CREATE INDEX ix_patternlistsizes_diameter ON k_patternlistsizes (ndisksize)"),
    };
}

QStringList StoredPatternLoadsBuildSql() {
    return {
        // Each row's patterns' highest loads at each speed (the load filter's table per pattern), with the
        // categories of the pattern.
        QStringLiteral("CREATE TABLE k_patternlistloads (npos INTEGER NOT NULL, ncategories BIGINT NOT NULL,"
                       " nspeed SMALLINT NOT NULL, nload INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO k_patternlistloads (npos, ncategories, nspeed, nload)"
                       " SELECT DISTINCT l.npos, c.ncategories, e.nspeed, e.nload") +
            PicturesOfRowsSql(
                QStringLiteral(" JOIN k_loadenvelope e ON e.nid_picture = p_picture.nid_picture")) +
            QStringLiteral(" ORDER BY 1"),
        QStringLiteral("CREATE INDEX ix_patternlistloads_pos ON k_patternlistloads (npos)"),
        QStringLiteral("CREATE INDEX ix_patternlistloads_load ON k_patternlistloads (nload)"),
        // The load filter's count without walking the list. A row whose load rows all have the row's own
        // categories (every row of one pattern) carries a load at a speed exactly when its highest load at
        // that speed or faster reaches it. Per group of rows that k_patternlistcounts counts and per speed of
        // the catalogue, ncount rows reach nload (each highest load of a row at that speed or faster, with
        // the rows reaching it or more), so a count is one read per group. A row whose patterns differ in
        // categories depends on the categories asked: such rows are listed apart and asked one by one.
        QStringLiteral("CREATE TABLE k_patternlistloadspeeds (nspeed SMALLINT NOT NULL PRIMARY KEY)"),
        QStringLiteral("INSERT INTO k_patternlistloadspeeds (nspeed) SELECT DISTINCT nspeed FROM "
                       "k_patternlistloads"),
        QStringLiteral("CREATE TABLE k_patternlistloadmixed (npos INTEGER NOT NULL PRIMARY KEY)"),
        QStringLiteral("INSERT INTO k_patternlistloadmixed (npos) SELECT DISTINCT z.npos FROM "
                       "k_patternlistloads z JOIN k_patternlist l ON l.npos = z.npos WHERE z.ncategories <> "
                       "l.ncategories"),
        QStringLiteral("CREATE TABLE k_patternlistloadcounts (nid_maker INTEGER NOT NULL, narchive INTEGER,"
                       " ncategories BIGINT NOT NULL, nspeed SMALLINT NOT NULL, nload INTEGER NOT NULL,"
                       " ncount INTEGER NOT NULL)"),
        QStringLiteral(
            "INSERT INTO k_patternlistloadcounts (nid_maker, narchive, ncategories, nspeed, nload, ncount)"
            " SELECT nid_maker, narchive, ncategories, nspeed, nload, SUM(COUNT(*)) OVER (PARTITION BY"
            " nid_maker, narchive, ncategories, nspeed ORDER BY nload DESC) FROM (SELECT l.nid_maker,"
            " l.narchive, l.ncategories, s.nspeed, MAX(z.nload) AS nload FROM k_patternlist l"
            " JOIN k_patternlistloads z ON z.npos = l.npos"
            " JOIN k_patternlistloadspeeds s ON s.nspeed <= z.nspeed"
            " WHERE NOT EXISTS (SELECT 1 FROM k_patternlistloadmixed m WHERE m.npos = l.npos)"
            " GROUP BY l.npos, l.nid_maker, l.narchive, l.ncategories, s.nspeed) highest"
            " GROUP BY nid_maker, narchive, ncategories, nspeed, nload"),
        QStringLiteral("CREATE INDEX ix_patternlistloadcounts ON k_patternlistloadcounts (nid_maker,"
                       " ncategories, nspeed, nload)"),
    };
}

QString StoredCategoriesOutOfRangeSql() {
    return QStringLiteral("select count(*) from p_partscat where nid_category < %1 or nid_category > %2")
        .arg(kLowestStoredCategory)
        .arg(kHighestStoredCategory);
}

bool StoredListAnswers(const PatternFilter& filter, const StoredListReach& reach) {
    if (filter.search.active() && !reach.sizeSearch)
        return false;
    // A load with a size asks the size's own load rows.
    return !filter.AsksLoad() || (reach.loads && !AsksSizes(filter));
}

bool StoredListContinues(const PatternFilter& filter) {
    return !AsksSizes(filter);
}

QString StoredPatternPageSql(const PatternFilter& filter, const StoredListReach& reach, int afterPosition,
                             int skip, int count, StoredLoadRows loadRows) {
    if (filter.AsksLoad() && !AsksSizes(filter) && loadRows != StoredLoadRows::Walked) {
        // Nothing listed: the columns, through the index of npos without reading a row (a condition that is
        // never true would still walk the table).
        const QString rows = loadRows == StoredLoadRows::None
                                 ? QStringLiteral("select * from k_patternlist l where l.npos is null")
                                 : FewLoadRowsSql(filter, afterPosition);
        return QStringLiteral(
                   "select %1, cast(null as integer) ntotal from (%2) r order by r.npos rows %3 to %4")
            .arg(QLatin1String(kListColumns), rows)
            .arg(skip + 1)
            .arg(skip + count);
    }
    if (AsksSizes(filter))
        // The rows of a width, a diameter or a size are few: their positions counted as they are sorted, and
        // only the page's rows read.
        return QStringLiteral("select %1, p.ntotal from (select l.npos, count(*) over () ntotal from (%2) l "
                              "order by l.npos rows %3 to %4) p join k_patternlist r on r.npos = p.npos "
                              "order by r.npos")
            .arg(QLatin1String(kListColumns), ListedPositionsSql(filter, reach))
            .arg(skip + 1)
            .arg(skip + count);
    // The count from the stored counts; with a load StoredPatternCountSql counts apart (the engine would
    // count again for every row of the page).
    const QString total =
        filter.AsksLoad()
            ? QStringLiteral("cast(null as integer)")
            : QStringLiteral("(select coalesce(sum(c.ncount), 0) from k_patternlistcounts c where") +
                  StoredFilterSql(filter, QStringLiteral("c.")) + QLatin1Char(')');
    return QStringLiteral(
               "select narchive, cnm_maker, cnm_protector, narchive, nid_brand, iif(narchive=1, "
               "'*'||cnm_protector, cnm_protector) cnm_protector0, cnm_protector, nid_maker as nID_maker, "
               "cnm_protector as cnm_protector, npos, %1 ntotal from k_patternlist l where%2 and l.npos > %3 "
               "order by l.npos rows %4 to %5")
        .arg(total,
             StoredFilterSql(filter, QStringLiteral("l.")) + StoredLoadSql(filter, QStringLiteral("l.")))
        .arg(afterPosition)
        .arg(skip + 1)
        .arg(skip + count);
}

QString StoredPatternCountSql(const PatternFilter& filter, const StoredListReach& reach) {
    if (AsksSizes(filter) || !filter.AsksLoad())
        return QString();
    if (!reach.loadCounts)
        return QStringLiteral("select count(*) from k_patternlist c where") +
               StoredFilterSql(filter, QStringLiteral("c.")) + StoredLoadSql(filter, QStringLiteral("c."));
    // Per group the count at the lowest stored load that reaches the asked one, at the catalogue's slowest
    // speed that is not slower than the asked one; the rows of mixed categories one by one. The second
    // column counts so over every group, the filter bar aside (the mixed rows all counted): how many rows
    // the load's index would lead to.
    const QString groupCount =
        QStringLiteral(
            "coalesce(sum((select first 1 x.ncount from k_patternlistloadcounts x where x.nid_maker "
            "= c.nid_maker and x.ncategories = c.ncategories and x.narchive is not distinct from "
            "c.narchive and x.nspeed = (select min(s.nspeed) from k_patternlistloadspeeds s where "
            "s.nspeed >= %1) and x.nload >= %2 order by x.nload)), 0)")
            .arg(filter.loadSpeedKmh)
            .arg(filter.minLoadKg);
    return QStringLiteral("select (select %1 from k_patternlistcounts c where%2) + (select count(*) from "
                          "k_patternlistloadmixed m join k_patternlist l on l.npos = m.npos where%3) ncount, "
                          "(select %1 from k_patternlistcounts c) + (select count(*) from "
                          "k_patternlistloadmixed) nreach from rdb$database")
        .arg(groupCount, StoredFilterSql(filter, QStringLiteral("c.")),
             StoredFilterSql(filter, QStringLiteral("l.")) + StoredLoadSql(filter, QStringLiteral("l.")));
}

SqlStatement StoredPatternRowSql(const PatternFilter& filter, int makerId, const QString& protector) {
    const QString rows = ListedRowsSql(filter);
    return {QStringLiteral("select (select count(*) from (%1) r where r.npos < t.npos) from (%1) t where "
                           "t.nid_maker = %2 and t.cnm_protector = ? order by t.npos rows 1")
                .arg(rows)
                .arg(makerId),
            {protector}};
}

bool ReadsStoredPatternList(TpDB& db) {
    return db.Engine == QLatin1String("firebird") && db.CatalogReadOnly() &&
           db.HasTable(StoredPatternListTable()) && db.HasTable(StoredPatternCountsTable()) &&
           db.HasTable(StoredPatternSizesTable());
}

StoredLoadRows StoredLoadRowsOf(int listed, std::optional<int> reaching, int fewLoadRows) {
    if (!reaching)
        return StoredLoadRows::Walked;
    if (listed == 0)
        return StoredLoadRows::None;
    return *reaching <= fewLoadRows ? StoredLoadRows::Few : StoredLoadRows::Walked;
}

StoredListReach StoredListReachOf(TpDB& db) {
    const QStringList sizeColumns = db.TableColumns(StoredPatternSizesTable());
    return {sizeColumns.contains(QStringLiteral("cnm_size"), Qt::CaseInsensitive),
            db.HasTable(StoredPatternLoadsTable()),
            db.HasTable(StoredLoadCountsTable()) && db.HasTable(StoredLoadSpeedsTable()) &&
                db.HasTable(StoredMixedLoadRowsTable()),
            sizeColumns.contains(QStringLiteral("nid_maker"), Qt::CaseInsensitive) &&
                sizeColumns.contains(QStringLiteral("narchive"), Qt::CaseInsensitive)};
}

FetchedRows TStoredPatternPager::Rows(int first, int count, const QVector<QVariant>* rowBefore,
                                      int rowBeforeNumber) {
    int after = 0;
    int skip = first;
    if (rowBefore && StoredListContinues(m_filter) && m_positionColumn >= 0 &&
        m_positionColumn < rowBefore->size()) {
        after = rowBefore->at(m_positionColumn).toInt();
        skip = first - rowBeforeNumber - 1;
    }
    // A load's list counted once, before its first page: the count tells how to read its pages.
    const QString countSql = StoredPatternCountSql(m_filter, m_reach);
    if (!countSql.isEmpty() && !m_listed) {
        const FetchedRows counted = m_db->FetchRows(countSql);
        const QVector<QVariant> none;
        const QVector<QVariant>& row = counted.rows.isEmpty() ? none : counted.rows.front();
        m_listed = row.value(0).toInt();
        if (row.size() > 1)
            m_reaching = row.value(1).toInt();
    }
    const StoredLoadRows loadRows =
        m_listed ? StoredLoadRowsOf(*m_listed, m_reaching, m_fewLoadRows) : StoredLoadRows::Walked;
    FetchedRows rows = m_db->FetchRows(StoredPatternPageSql(m_filter, m_reach, after, skip, count, loadRows));
    m_positionColumn = rows.fields.indexOf(QStringLiteral("npos"));
    const int total = rows.fields.indexOf(QStringLiteral("ntotal"));
    if (m_listed && total >= 0)
        for (QVector<QVariant>& row : rows.rows)
            row[total] = *m_listed;
    return rows;
}

int TStoredPatternPager::RowOfPattern(int makerId, const QString& protector) {
    const FetchedRows rows = m_db->FetchRows(StoredPatternRowSql(m_filter, makerId, protector));
    return rows.rows.isEmpty() ? -1 : rows.rows.front().front().toInt();
}
