/*
 * Reads a size's technical data (dimensions and loads per speed), the sizes picked for comparison,
 * and the replacement finder's candidates: sizes on the same rim whose overall diameter and
 * section width lie within tolerance of a question. Each statement is built as a string here and
 * opened through TpDB. Firebird gets its own forms: a one-round-trip presence check, a cast
 * pressure column, paged replacement statements with a rows clause, and a stored replacement
 * table. Other engines get the plain statements and read whole lists. A replacement question comes
 * from a catalogue size (QuestionForSize) or from typed size text (QuestionForTypedSize), and
 * ReadReplacementPage answers it.
 */
#include "TechnicalQuery.h"

#include "data/DataSet.h"
#include "data/uPDB.h"
#include "tyres/TyreSize.h"

#include <cmath>
#include <limits>

namespace {

// A null stays empty rather than becoming 0, so an unmeasured dimension is told apart from a
// measured zero.
std::optional<int> OptionalInt(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

// For {5, 9} this gives "0,5,9"; for no ids it gives "0", so the "in" clause built from it is
// still valid.
QString IdList(const QVector<int>& ids) {
    QStringList list{QStringLiteral("0")}; // valid however few ids; no size has the id 0
    for (int id : ids)
        list << QString::number(id);
    return list.join(QLatin1Char(','));
}

// The rim diameter as the statements compare ndisksize: its one stored decimal.
QString RimSql(double rimInches) {
    // Rounds to one decimal and prints it fixed, so the literal equals the NUMERIC value it is
    // compared with: 17.5 stays "17.5", 16 gives "16.0" and 15.26 gives "15.3".
    return QString::number(std::round(rimInches * 10) / 10, 'f', 1);
}

// The lowest key comes from the primary key's index: no walk over the table.
QString LowestSizeIdSql(const QString& table) {
    return QStringLiteral("select min(nid_size) from ") + table;
}

// An aggregate without group by returns one row even on an empty table, with a null minimum. So
// the null test, not eof, decides whether the table holds rows.
bool TableHasRows(TpDB& db, const QString& table) {
    if (!db.HasTable(table))
        return false;
    auto ds = db.OpenQuery(QStringLiteral("select min(nid_size) as nid_size from ") + table);
    return ds && !ds->eof() && !ds->fieldByName(QStringLiteral("nid_size")).isNull();
}

} // namespace

QString TechnicalSizeTable() {
    return QStringLiteral("k_techsize");
}

QString TechnicalLoadTable() {
    return QStringLiteral("k_techload");
}

QString LoadEnvelopeTable() {
    return QStringLiteral("k_loadenvelope");
}

// Gives one envelope row per pattern (nid_picture) and speed, holding the highest load any of that
// pattern's sizes has at that speed. Sizes without load rows add nothing.
QString LoadEnvelopeFillSql() {
    return QStringLiteral("insert into k_loadenvelope (nid_picture, nspeed, nload) select s.nid_picture, "
                          "l.nspeed, max(l.nload) from k_techload l join p_size s on s.nid_size = l.nid_size "
                          "group by s.nid_picture, l.nspeed");
}

// Both conditions are needed: a read-only catalogue and an existing table. A writable catalogue
// never reads the envelope, even when it holds one.
bool ReadsLoadEnvelope(TpDB& db) {
    return db.CatalogReadOnly() && db.HasTable(LoadEnvelopeTable());
}

// Reports whether the size table and the load table hold any row, and whether the envelope may be
// read. On Firebird with both tables, a single select from rdb$database returns both minima. Any
// other engine, or a missing table, goes through TableHasRows once per table.
TechnicalDataPresence ReadTechnicalDataPresence(TpDB& db) {
    const bool envelope = ReadsLoadEnvelope(db);
    if (db.Engine == QLatin1String("firebird") && db.HasTable(TechnicalSizeTable()) &&
        db.HasTable(TechnicalLoadTable())) {
        // Both tables asked in one statement: one round trip fewer for a seat on a slow link.
        auto ds = db.OpenQuery(
            QStringLiteral("select (%1), (%2) from rdb$database")
                .arg(LowestSizeIdSql(TechnicalSizeTable()), LowestSizeIdSql(TechnicalLoadTable())));
        // A failed or empty result gives the default-constructed presence, which does not carry
        // the `envelope` flag computed above.
        if (!ds || ds->eof())
            return {};
        return {!ds->value(0).isNull(), !ds->value(1).isNull(), envelope};
    }
    return {TableHasRows(db, TechnicalSizeTable()), TableHasRows(db, TechnicalLoadTable()), envelope};
}

namespace {

// Left joins keep one row, with nulls, for a size that has no technical or load rows. Load rows
// come in npos order. %1 is the id expression and %2 the pressure column as selected.
QString TechnicalDataSql(const QString& sizeIdSql, const QString& pressure) {
    return QStringLiteral("select t.ndiameter, t.nsection, t.nslr, t.nrolling, t.crims, l.nspeed, %2, "
                          "l.nload, l.cmark from p_size s left join k_techsize t on t.nid_size = s.nid_size "
                          "left join k_techload l on l.nid_size = s.nid_size where s.nid_size = %1 "
                          "order by l.npos")
        .arg(sizeIdSql, pressure);
}

} // namespace

// Other engines select l.npressure as the column stands.
QString TechnicalDataSql(int sizeId) {
    return TechnicalDataSql(QString::number(sizeId), QStringLiteral("l.npressure"));
}

namespace {

void ReadDimensions(const TDataSet& ds, TechnicalData& data) {
    data.overallDiameter = OptionalInt(ds.fieldByName(QStringLiteral("ndiameter")));
    data.sectionWidth = OptionalInt(ds.fieldByName(QStringLiteral("nsection")));
    data.staticLoadedRadius = OptionalInt(ds.fieldByName(QStringLiteral("nslr")));
    data.rollingCircumference = OptionalInt(ds.fieldByName(QStringLiteral("nrolling")));
    data.rims = ds.fieldByName(QStringLiteral("crims")).toString();
}

// A null load comes from the left join when the size has no load rows. Such a row is skipped, so
// `loads` stays empty for that size.
void ReadLoadRow(const TDataSet& ds, TechnicalData& data) {
    const QVariant load = ds.fieldByName(QStringLiteral("nload"));
    if (load.isNull())
        return;
    data.loads.append({ds.fieldByName(QStringLiteral("nspeed")).toInt(),
                       ds.fieldByName(QStringLiteral("npressure")).toDouble(), load.toInt(),
                       ds.fieldByName(QStringLiteral("cmark")).toString()});
}

} // namespace

QString FirebirdTechnicalDataSql(int sizeId) {
    return FirebirdTechnicalDataSql(QString::number(sizeId));
}

// The parentheses let sizeIdSql be a subquery as well as a plain number.
QString FirebirdTechnicalDataSql(const QString& sizeIdSql) {
    // The pressure as double precision, which the driver makes of the scaled column anyway: QIBASE would run
    // a statement of its own to describe it.
    return TechnicalDataSql(QLatin1Char('(') + sizeIdSql + QLatin1Char(')'),
                            QStringLiteral("cast(l.npressure as double precision) npressure, l.npos"));
}

// The dimensions are re-read on every row until the first load is kept. They therefore come from
// the row that gave the first load, or from the last row when the size has no loads. An empty
// result gives a default TechnicalData.
TechnicalData TechnicalDataOfRows(TDataSet& rows) {
    TechnicalData data;
    for (rows.first(); !rows.eof(); rows.next()) {
        if (data.loads.isEmpty())
            ReadDimensions(rows, data);
        ReadLoadRow(rows, data);
    }
    return data;
}

// A statement that fails to open gives empty data, not an error.
TechnicalData ReadTechnicalData(TpDB& db, int sizeId) {
    auto ds = db.OpenQuery(db.Engine == QLatin1String("firebird") ? FirebirdTechnicalDataSql(sizeId)
                                                                  : TechnicalDataSql(sizeId));
    return ds ? TechnicalDataOfRows(*ds) : TechnicalData{};
}

// Gives one row per found size, with maker, pattern, designation, its parameters joined by spaces,
// and rim. An id that is not in p_size gives no row.
QString ComparedSizesSql(const QVector<int>& sizeIds) {
    return QStringLiteral("select s.nid_size, m.cNM_maker_short, p.cnm_protector, s.cnm_size, "
                          "coalesce(s.cLI_SI,'')||' '||coalesce(s.CPR,'')||' '||coalesce(s.CTL_TT,'')||' '||"
                          "coalesce(s.CADD,'') as prop, s.ndisksize from p_size s join p_picture p on "
                          "p.nid_picture = s.nid_picture join p_makers m on m.nid_site = p.nid_maker "
                          "where s.nid_size in (%1)")
        .arg(IdList(sizeIds));
}

// Found rows come in the engine's order and are then rearranged into the order of sizeIds. Each
// size kept costs one more query for its technical data. An id that was not found is dropped, and
// an id listed twice appears twice.
QVector<ComparedSize> ReadComparedSizes(TpDB& db, const QVector<int>& sizeIds) {
    QVector<ComparedSize> found;
    auto ds = db.OpenQuery(ComparedSizesSql(sizeIds));
    for (; ds && !ds->eof(); ds->next()) {
        ComparedSize size;
        size.sizeId = ds->fieldByName(QStringLiteral("nid_size")).toInt();
        size.maker = ds->fieldByName(QStringLiteral("cNM_maker_short")).toString();
        size.pattern = ds->fieldByName(QStringLiteral("cnm_protector")).toString();
        size.size = ds->fieldByName(QStringLiteral("cnm_size")).toString();
        // simplified() collapses the spaces that empty parts leave: "91V", "", "TL" and "" give
        // "91V TL".
        size.parameters = ds->fieldByName(QStringLiteral("prop")).toString().simplified();
        size.rimInches = ds->fieldByName(QStringLiteral("ndisksize")).toDouble();
        found << size;
    }
    QVector<ComparedSize> ordered;
    for (int id : sizeIds)
        for (ComparedSize& size : found)
            if (size.sizeId == id) {
                size.data = ReadTechnicalData(db, id);
                ordered << size;
            }
    return ordered;
}

namespace {

// The columns the finder shows, of the size s, its pattern p and maker m.
const char* const kReplacementShownColumns =
    "s.nid_size, p.nid_maker, m.cNM_maker_short, p.cnm_protector, p.narchive, s.cnm_size, "
    "coalesce(s.cLI_SI,'')||' '||coalesce(s.CPR,'')||' '||coalesce(s.CTL_TT,'')||' '||coalesce(s.CADD,'') "
    "as prop, ";
// %1 is the alias of the table that carries nid_size: 't' for k_techsize, 'r' for the stored page.
const char* const kReplacementJoins =
    " join p_size s on s.nid_size = %1.nid_size join p_picture p on "
    "p.nid_picture = s.nid_picture join p_makers m on m.nid_site = p.nid_maker";

// The question as the statements write it.
struct QuestionBounds {
    // The tolerance ranges of diameter and width become the "between" bounds. The rim is rounded
    // as ndisksize keeps it.
    explicit QuestionBounds(const ReplacementQuestion& q) {
        const MillimetreRange diameter = ToleranceRange(q.overallDiameter, q.tolerances.diameterPercent);
        const MillimetreRange width = ToleranceRange(q.sectionWidth, q.tolerances.widthPercent);
        diameterLow = QString::number(diameter.low);
        diameterHigh = QString::number(diameter.high);
        widthLow = QString::number(width.low);
        widthHigh = QString::number(width.high);
        rim = RimSql(q.rimInches);
        excluded = QString::number(q.excludeSizeId);
        nearest = QString::number(q.overallDiameter);
    }
    QString diameterLow, diameterHigh, widthLow, widthHigh, rim;
    QString excluded; // the size left out
    QString nearest;  // the diameter the order measures from
};

// ReplacementSizesSql with `extraColumns` after its own and `rows` after its order.
QString ReferenceReplacementSql(const ReplacementQuestion& q, const QString& extraColumns,
                                const QString& rows) {
    // A candidate has a measured diameter and width inside the bounds, the same rim, and is not
    // the excluded size. Nearest diameter comes first, then maker, pattern, designation and id.
    // This total order means pages cut with a rows clause neither repeat nor skip a row.
    const QuestionBounds b(q);
    return QStringLiteral("select ") + QLatin1String(kReplacementShownColumns) +
           QStringLiteral("t.ndiameter, t.nsection") + extraColumns + QStringLiteral(" from k_techsize t") +
           QString::fromLatin1(kReplacementJoins).arg(QLatin1Char('t')) +
           QStringLiteral(" where t.ndiameter between %1 and %2 and t.nsection between %3 and %4 "
                          "and s.ndisksize = %5 and s.nid_size <> %6 "
                          "order by abs(t.ndiameter - %7), m.cNM_maker_short, p.cnm_protector, s.cnm_size, "
                          "s.nid_size")
               .arg(b.diameterLow, b.diameterHigh, b.widthLow, b.widthHigh, b.rim, b.excluded, b.nearest) +
           rows;
}

// Firebird's "rows m to n" counts from 1 and includes both ends. Skip 20, count 10 gives "rows 21
// to 30", and a count below 1 still asks for one row. qint64 keeps skip plus int max from
// overflowing.
QString RowsSql(qint64 skip, qint64 count) {
    return QStringLiteral(" rows %1 to %2").arg(skip + 1).arg(skip + std::max<qint64>(count, 1));
}

// An archive mark counts as set whenever narchive is not null, whatever its value.
ReplacementRow ReplacementRowOf(const TDataSet& ds) {
    return {ds.fieldByName(QStringLiteral("nid_size")).toInt(),
            ds.fieldByName(QStringLiteral("nid_maker")).toInt(),
            ds.fieldByName(QStringLiteral("cNM_maker_short")).toString(),
            ds.fieldByName(QStringLiteral("cnm_protector")).toString(),
            !ds.fieldByName(QStringLiteral("narchive")).isNull(),
            ds.fieldByName(QStringLiteral("cnm_size")).toString(),
            ds.fieldByName(QStringLiteral("prop")).toString().simplified(),
            ds.fieldByName(QStringLiteral("ndiameter")).toInt(),
            ds.fieldByName(QStringLiteral("nsection")).toInt()};
}

} // namespace

QString ReplacementSizesSql(const ReplacementQuestion& q) {
    return ReferenceReplacementSql(q, QString(), QString());
}

QString StoredReplacementSizesTable() {
    return QStringLiteral("k_replacementsizes");
}

// Only sizes with both dimensions are copied, in rim then diameter order. The index on (ndisksize,
// ndiameter) serves the page statement's equality on rim and its range on diameter.
QStringList StoredReplacementBuildSql() {
    return {
        // A pattern's place in the order of maker and pattern name; patterns of the same maker and name
        // share it, so their sizes go on by designation as the finder's order has them.
        QStringLiteral("CREATE TABLE k_replacementpatterns (nid_picture INTEGER NOT NULL PRIMARY KEY,"
                       " npattern INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO k_replacementpatterns (nid_picture, npattern) SELECT p.nid_picture,"
                       " DENSE_RANK() OVER (ORDER BY m.cNM_maker_short, p.cnm_protector) FROM p_picture p"
                       " JOIN p_makers m ON m.nid_site = p.nid_maker"),
        QStringLiteral("CREATE TABLE k_replacementsizes (ndisksize NUMERIC(6,1), ndiameter INTEGER NOT NULL,"
                       " nsection INTEGER NOT NULL, npattern INTEGER NOT NULL, cnm_size VARCHAR(100),"
                       " nid_size INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO k_replacementsizes (ndisksize, ndiameter, nsection, npattern, cnm_size,"
                       " nid_size) SELECT s.ndisksize, t.ndiameter, t.nsection, r.npattern, s.cnm_size,"
                       " s.nid_size FROM k_techsize t JOIN p_size s ON s.nid_size = t.nid_size"
                       " JOIN k_replacementpatterns r ON r.nid_picture = s.nid_picture"
                       " WHERE t.ndiameter IS NOT NULL AND t.nsection IS NOT NULL"
                       " ORDER BY s.ndisksize, t.ndiameter"),
        QStringLiteral("CREATE INDEX ix_replacementsizes ON k_replacementsizes (ndisksize, ndiameter)"),
    };
}

// The stored table is read only on a read-only Firebird catalogue that holds it. Any other
// catalogue pages through k_techsize.
bool ReadsStoredReplacements(TpDB& db) {
    return db.Engine == QLatin1String("firebird") && db.CatalogReadOnly() &&
           db.HasTable(StoredReplacementSizesTable());
}

// Without the stored table, the reference statement adds a window count, so every row carries the
// total before the rows clause cuts the page. With it, the inner select filters
// k_replacementsizes, counts, orders and cuts the page, so only that page's sizes are joined to
// pattern and maker. The pattern rank stands in for the maker and pattern order. The outer order
// is repeated because a join keeps no order.
QString ReplacementPageSql(const ReplacementQuestion& q, bool stored, qint64 skip, qint64 count) {
    if (!stored)
        return ReferenceReplacementSql(q, QStringLiteral(", count(*) over () as ntotal"),
                                       RowsSql(skip, count));
    const QuestionBounds b(q);
    const QString order =
        QStringLiteral(" order by abs(r.ndiameter - %1), r.npattern, r.cnm_size, r.nid_size").arg(b.nearest);
    return QStringLiteral("select ") + QLatin1String(kReplacementShownColumns) +
           QStringLiteral("r.ndiameter, r.nsection, r.ntotal from (select r.nid_size, r.ndiameter, "
                          "r.nsection, r.npattern, r.cnm_size, count(*) over () as ntotal from "
                          "k_replacementsizes r where r.ndisksize = %5 and r.ndiameter between %1 and %2 and "
                          "r.nsection between %3 and %4 and r.nid_size <> %6")
               .arg(b.diameterLow, b.diameterHigh, b.widthLow, b.widthHigh, b.rim, b.excluded) +
           order + RowsSql(skip, count) + QStringLiteral(") r") +
           QString::fromLatin1(kReplacementJoins).arg(QLatin1Char('r')) + order;
}

// Other engines read the whole list only for skip 0, taking its length as the total, and give an
// empty page for any later skip. Firebird takes the total from ntotal on the page's rows, so an
// empty page leaves the total at its default.
ReplacementPage ReadReplacementPage(TpDB& db, const ReplacementQuestion& question, int skip, int count) {
    ReplacementPage page;
    if (db.Engine != QLatin1String("firebird")) {
        if (skip == 0) {
            auto ds = db.OpenQuery(ReplacementSizesSql(question));
            for (; ds && !ds->eof(); ds->next())
                page.rows.append(ReplacementRowOf(*ds));
            page.total = int(page.rows.size());
        }
        return page;
    }
    auto ds = db.OpenQuery(ReplacementPageSql(question, ReadsStoredReplacements(db), skip, count));
    for (; ds && !ds->eof(); ds->next()) {
        page.rows.append(ReplacementRowOf(*ds));
        page.total = ds->fieldByName(QStringLiteral("ntotal")).toInt();
    }
    return page;
}

QVector<ReplacementRow> ReadReplacements(TpDB& db, const ReplacementQuestion& question) {
    // int max as the count asks for every candidate in one page.
    return ReadReplacementPage(db, question, 0, std::numeric_limits<int>::max()).rows;
}

namespace {

// A missing diameter, width or rim gives no question, since its bounds could not be written.
std::optional<ReplacementQuestion> QuestionFromRow(const TDataSet& ds,
                                                   const ReplacementTolerances& tolerances) {
    const QVariant diameter = ds.fieldByName(QStringLiteral("ndiameter"));
    const QVariant width = ds.fieldByName(QStringLiteral("nsection"));
    const QVariant rim = ds.fieldByName(QStringLiteral("ndisksize"));
    if (diameter.isNull() || width.isNull() || rim.isNull())
        return std::nullopt;
    ReplacementQuestion q;
    q.rimInches = rim.toDouble();
    q.overallDiameter = diameter.toInt();
    q.sectionWidth = width.toInt();
    q.excludeSizeId = ds.fieldByName(QStringLiteral("nid_size")).toInt();
    q.tolerances = tolerances;
    return q;
}

} // namespace

std::optional<ReplacementQuestion> QuestionForSize(TpDB& db, int sizeId,
                                                   const ReplacementTolerances& tolerances) {
    auto ds =
        db.OpenQuery(QStringLiteral("select s.nid_size, s.ndisksize, t.ndiameter, t.nsection from p_size s "
                                    "join k_techsize t on t.nid_size = s.nid_size where s.nid_size = %1")
                         .arg(sizeId));
    if (!ds || ds->eof())
        return std::nullopt;
    return QuestionFromRow(*ds, tolerances);
}

QString TypedSizeQuestionSql(const SizeSearch& search) {
    // p_size keeps its own name: the size search's clause speaks of it so. The first row in the key's order
    // lets the engine walk the key's index and stop at the first match (the other conditions are checked on
    // the index bitmaps first); ordered otherwise, it read and sorted every match, tens of thousands in a
    // large catalogue.
    return QStringLiteral("select first 1 p_size.nid_size, p_size.ndisksize, t.ndiameter, t.nsection from "
                          "p_size join k_techsize t on t.nid_size = p_size.nid_size where "
                          "t.ndiameter is not null and t.nsection is not null") +
           SizeSearchClause(search) + QStringLiteral(" order by p_size.nid_size");
}

// Needs at least one candidate, because it reads front(). When the candidates have more than one
// width, a search kept to the first candidate's width is tried first, then the full search. With
// widths A, B, A, the first search keeps the two of width A. A single width gives the search
// alone.
QVector<SizeSearch> TypedSizeQuestionSearches(const SizeSearch& search) {
    SizeSearch written = search;
    const qint64 width = search.candidates.front().widthHundredths;
    written.candidates.removeIf([width](const SizeCandidate& c) { return c.widthHundredths != width; });
    if (written.candidates.size() == search.candidates.size())
        return {search};
    return {written, search};
}

// Searches are tried in order, and the first that matches a row decides the answer. If that row
// lacks its rim, the result is no question; the later searches are not tried.
std::optional<ReplacementQuestion> QuestionForTypedSize(TpDB& db, const QString& text,
                                                        const ReplacementTolerances& tolerances) {
    const SizeSearch search = MakeSizeSearch(text);
    if (!search.active())
        return std::nullopt;
    for (const SizeSearch& one : TypedSizeQuestionSearches(search)) {
        auto ds = db.OpenQuery(TypedSizeQuestionSql(one));
        if (!ds || ds->eof())
            continue;
        std::optional<ReplacementQuestion> q = QuestionFromRow(*ds, tolerances);
        if (q)
            q->excludeSizeId = 0; // a typed size is no row of the catalogue: every match is offered
        return q;
    }
    return std::nullopt;
}
