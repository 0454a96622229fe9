#pragma once

#include "PatternQuery.h"
#include "data/DataSet.h"

#include <QString>
#include <QStringList>

#include <optional>

class TpDB;

// The pattern list as the builder keeps it for a refresh that does not grow with the catalogue. k_patternlist
// holds the rows the list statement can give, one per row it folds (maker, pattern, archive mark, brand), in
// the statement's order (npos), each with the categories of its patterns that have sizes as bits
// (ncategories: bit c for category c). k_patternlistcounts holds how many rows each maker, archive mark and
// category set has; k_patternlistsizes each row's sizes as tread width, rim diameter and designation;
// k_patternlistloads each row's patterns' highest load at each speed, and k_patternlistloadcounts how many
// rows of each group reach each load, for a load's count without walking the list. A refresh of the filter
// bar alone then reads the shown rows through the index of npos and the count from a few rows, where the list
// statement walks every pattern and sorts them.

QString StoredPatternListTable();   // "k_patternlist"
QString StoredPatternCountsTable(); // "k_patternlistcounts"
QString StoredPatternSizesTable();  // "k_patternlistsizes"
QString StoredPatternLoadsTable();  // "k_patternlistloads"
QString StoredLoadCountsTable();    // "k_patternlistloadcounts"
QString StoredLoadSpeedsTable();    // "k_patternlistloadspeeds"
QString StoredMixedLoadRowsTable(); // "k_patternlistloadmixed"

// Category ids the stored rows can carry as bits of a BIGINT; a catalogue with others gets no stored rows.
inline constexpr int kLowestStoredCategory = 1;
inline constexpr int kHighestStoredCategory = 62;

// The builder's statements, in order: the list's rows, their counts and their sizes; then, once the load
// envelope (LoadEnvelopeFillSql) holds its rows, the rows' loads and the load counts.
QStringList StoredPatternListBuildSql();
QStringList StoredPatternLoadsBuildSql();
// How many categories lie outside the range the bits can carry (the builder stores nothing then).
QString StoredCategoriesOutOfRangeSql();

// What else a catalogue's stored rows answer: size searches where its stored sizes carry their designations,
// loads where it keeps each row's highest loads (a catalogue of an earlier builder has neither).
struct StoredListReach {
    bool sizeSearch = false;
    bool loads = false;
    bool loadCounts = false; // a load counted from the stored counts (an earlier builder made none)
    // The stored sizes carry their row's maker and archive mark, so a width, a diameter or a size is
    // counted and placed from them alone (an earlier builder's are read together with their list rows).
    bool sizeRowsFiltered = false;
};
// Whether the stored rows answer the filter: the filter bar, the archive box, a tread width, a rim diameter,
// and as far as `reach` goes a size search, and a load without a size (a load with one goes through the list
// statement).
bool StoredListAnswers(const PatternFilter& filter, const StoredListReach& reach);
// Whether a page may go on from the row before it (by position) rather than count from the list's start.
bool StoredListContinues(const PatternFilter& filter);

// The rows of the list for the filter, `count` of them after skipping `skip` of those whose position lies
// after `afterPosition` (0 for the start), with the list statement's columns, the position (npos) and the
// whole list's count (ntotal) in every row (null where StoredPatternCountSql counts it).
//
// A load's rows (without a size) are found walking the list by position and asking each row's loads, or
// where the load lists few rows, from their load rows through the load's index; a list known to be empty is
// not read.
enum class StoredLoadRows { Walked, Few, None };
// A load that up to this many rows of the catalogue reach is read from its load rows.
inline constexpr int kFewStoredLoadRows = 2000;
// The form for a load's pages from its count and the rows of the whole catalogue that reach it (nreach of
// StoredPatternCountSql; none where the count came without it, from a catalogue of an earlier builder).
StoredLoadRows StoredLoadRowsOf(int listed, std::optional<int> reaching,
                                int fewLoadRows = kFewStoredLoadRows);
QString StoredPatternPageSql(const PatternFilter& filter, const StoredListReach& reach, int afterPosition,
                             int skip, int count, StoredLoadRows loadRows = StoredLoadRows::Walked);
// Where the page statement leaves ntotal empty (a load): the statement that counts the list (ncount) and,
// from the stored counts, the rows of the whole catalogue that reach the load (nreach); else empty.
QString StoredPatternCountSql(const PatternFilter& filter, const StoredListReach& reach);
// The row number (from 0) of the listed row of maker and pattern name, or no row where the filter hides it.
SqlStatement StoredPatternRowSql(const PatternFilter& filter, int makerId, const QString& protector);

// Whether this catalogue keeps the stored rows and may be answered from them: a read-only Firebird catalogue
// (a writable one may have been changed since it was built) that holds both tables.
bool ReadsStoredPatternList(TpDB& db);
StoredListReach StoredListReachOf(TpDB& db);

// Reads the pages of a stored list through the connection.
class TStoredPatternPager final : public TRowPager {
public:
    TStoredPatternPager(TpDB* db, const PatternFilter& filter, const StoredListReach& reach,
                        int fewLoadRows = kFewStoredLoadRows)
        : m_db(db), m_filter(filter), m_reach(reach), m_fewLoadRows(fewLoadRows) {}
    FetchedRows Rows(int first, int count, const QVector<QVariant>* rowBefore, int rowBeforeNumber) override;
    // The list's row of that pattern, or -1.
    int RowOfPattern(int makerId, const QString& protector);

private:
    TpDB* m_db;
    PatternFilter m_filter;
    StoredListReach m_reach;
    int m_fewLoadRows;
    int m_positionColumn = -1;
    std::optional<int> m_listed;   // the count StoredPatternCountSql gave
    std::optional<int> m_reaching; // and the rows of the catalogue reaching the load
};
