#include "StoredPatternList.h"

#include "data/uPDB.h"
#include "tyres/PatternDetails.h"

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

} // namespace

QString StoredPatternListTable() {
    return QStringLiteral("k_patternlist");
}

QString StoredPatternCountsTable() {
    return QStringLiteral("k_patternlistcounts");
}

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
    };
}

QString StoredCategoriesOutOfRangeSql() {
    return QStringLiteral("select count(*) from p_partscat where nid_category < %1 or nid_category > %2")
        .arg(kLowestStoredCategory)
        .arg(kHighestStoredCategory);
}

bool StoredListAnswers(const PatternFilter& filter) {
    return !filter.treadWidth && !filter.rimDiameter && !filter.search.active() && !filter.AsksLoad();
}

QString StoredPatternPageSql(const PatternFilter& filter, int afterPosition, int skip, int count) {
    return QStringLiteral(
               "select narchive, cnm_maker, cnm_protector, narchive, nid_brand, iif(narchive=1, "
               "'*'||cnm_protector, cnm_protector) cnm_protector0, cnm_protector, nid_maker as nID_maker, "
               "cnm_protector as cnm_protector, npos, (select coalesce(sum(c.ncount), 0) from "
               "k_patternlistcounts c where%1) ntotal from k_patternlist l where%2 and l.npos > %3 "
               "order by l.npos rows %4 to %5")
        .arg(StoredFilterSql(filter, QStringLiteral("c.")), StoredFilterSql(filter, QStringLiteral("l.")))
        .arg(afterPosition)
        .arg(skip + 1)
        .arg(skip + count);
}

QString StoredPatternRowSql(const PatternFilter& filter, int makerId, const QString& protector) {
    return QStringLiteral("select (select count(*) from k_patternlist l where%1 and l.npos < t.npos) from "
                          "k_patternlist t where t.nid_maker = %2 and t.cnm_protector = '%3' and%4 "
                          "order by t.npos rows 1")
        .arg(StoredFilterSql(filter, QStringLiteral("l.")))
        .arg(makerId)
        .arg(SqlQuoted(protector), StoredFilterSql(filter, QStringLiteral("t.")));
}

bool ReadsStoredPatternList(TpDB& db) {
    return db.Engine == QLatin1String("firebird") && db.CatalogReadOnly() &&
           db.HasTable(StoredPatternListTable()) && db.HasTable(StoredPatternCountsTable());
}

FetchedRows TStoredPatternPager::Rows(int first, int count, const QVector<QVariant>* rowBefore,
                                      int rowBeforeNumber) {
    int after = 0;
    int skip = first;
    if (rowBefore && m_positionColumn >= 0 && m_positionColumn < rowBefore->size()) {
        after = rowBefore->at(m_positionColumn).toInt();
        skip = first - rowBeforeNumber - 1;
    }
    FetchedRows rows = m_db->FetchRows(StoredPatternPageSql(m_filter, after, skip, count));
    m_positionColumn = rows.fields.indexOf(QStringLiteral("npos"));
    return rows;
}

int TStoredPatternPager::RowOfPattern(int makerId, const QString& protector) {
    const FetchedRows rows = m_db->FetchRows(StoredPatternRowSql(m_filter, makerId, protector));
    return rows.rows.isEmpty() ? -1 : rows.rows.front().front().toInt();
}
