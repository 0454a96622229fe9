/*
 * Turns a PatternFilter into the SQL text of the pattern list and of the shown pattern's sizes,
 * and into the captions and notes of the filter bar. The clause functions (maker, category, width,
 * diameter, archive, load) are shared by every statement form, so the list and the sizes read the
 * same filter the same way. PatternListSql writes one of three forms: the reference statement that
 * joins every table, or the EXISTS forms that join p_size only when sizes are chosen.
 * SetFilterBars and the Chosen… readers fill the filter from the bar's controls before any SQL is
 * written.
 */
#include "PatternQuery.h"

#include "common/Errors.h"
#include "tyres/PatternDetails.h"
#include "tyres/SizeLists.h"

namespace {

// Placed between clause fragments; a fragment that comes back empty leaves only this whitespace in
// the statement.
const QString kFour = QStringLiteral("    ");

// " and <column> in (0,<ids>)": the leading 0 keeps the list valid when nothing is chosen; no maker or
// category has the id 0, so such a list matches nothing.
QString IdListSql(const QString& column, const QVector<int>& ids) {
    // Example: ids {2,3} on p_makers.nid_site give " and p_makers.nid_site in (0,2,3)", and no ids
    // give "in (0)".
    QString list = QStringLiteral("0");
    for (int id : ids)
        list += QLatin1Char(',') + QString::number(id);
    return QStringLiteral(" and ") + column + QStringLiteral(" in (") + list + QLatin1Char(')');
}

// Any of these narrows the sizes looked at, which makes PatternListSql join p_size instead of
// asking it by EXISTS.
bool ChoosesSizes(const PatternFilter& filter) {
    return filter.treadWidth || filter.rimDiameter || filter.search.active();
}

QString SizeSearchSql(const PatternFilter& filter) {
    // An inactive or unreadable search gives an empty clause, so no stray indent is added.
    const QString clause = SizeSearchClause(filter.search);
    return clause.isEmpty() ? QString() : kFour + clause;
}

// What every form selects; the tables after "from" follow.
QString SelectList() {
    // cNM_maker_short and nid_brand are named without a table; which table holds them decides the
    // form (ChoosePatternListForm). The stored list's kListColumns repeats these columns in the
    // same order.
    return QStringLiteral(
        "  select p_picture.narchive,cNM_maker_short as cnm_maker, p_picture.cnm_protector, "
        "p_picture.narchive, nid_brand   , iif(p_picture.narchive=1, '*'||p_picture.cnm_protector, "
        "p_picture.cnm_protector) cnm_protector0   , p_picture.cnm_protector, p_picture.nID_maker as "
        "nID_maker  , p_picture.cnm_protector as cnm_protector   from p_makers, p_picture, p_site");
}

QString GroupAndOrder() {
    // Grouping folds the rows that joined sizes and sections multiply back into one per pattern;
    // p_site.nid_site is grouped so the order can use it.
    return QStringLiteral("  group by cNM_maker_short, p_site.nid_site, p_picture.cnm_protector, "
                          "p_picture.narchive, nid_brand, p_picture.nID_maker") +
           QStringLiteral("  order by p_picture.narchive,p_site.nid_site, p_picture.cnm_protector ");
}

// The catalogue's original statement: every table joined, one row per pattern, size and section link.
QString ReferenceListSql(const PatternFilter& filter) {
    return SelectList() +
           QStringLiteral(
               ", p_pictinparts, p_partscat, p_size    where p_makers.nid_site = p_picture.nid_maker "
               "    and p_pictinparts.nid_picture = p_picture.nid_picture ") +
           QStringLiteral("    and p_makers.nid_site = p_site.nid_site ") +
           QStringLiteral("    and p_pictinparts.nid_partscat= p_partscat.nid_partscat ") +
           QStringLiteral("    and p_size.nid_picture = p_picture.nid_picture ") + kFour +
           MakerFilterSql(filter) + kFour + CategoryFilterSql(filter) + kFour + WidthFilterSql(filter) +
           kFour + DiameterFilterSql(filter) + SizeSearchSql(filter) + LoadFilterSql(filter, true) + kFour +
           ArchiveFilterSql(filter) + GroupAndOrder();
}

} // namespace

QVector<int> BuiltinMakers() {
    QVector<int> ids;
    for (const FilterSlot& slot : BuiltinMakerSlots())
        ids << slot.id;
    return ids;
}

QVector<int> BuiltinCategories() {
    // Every slot's categories are appended in bar order; an id shared by two slots appears twice,
    // which only repeats it in the IN list.
    QVector<int> ids;
    for (const FilterSlot& slot : BuiltinApplicationSlots())
        ids += slot.categories;
    return ids;
}

QString ToggleLabelCaption(bool down) {
    return down ? QStringLiteral("не показывать") : QStringLiteral("показать");
}

QString FoundPatternsText(int count) {
    return QStringLiteral("Найдено рисунков: %1").arg(count);
}

QString SizeSearchFoundText(const PatternFilter& filter, int count) {
    return filter.search.active() ? FoundPatternsText(count) : QString();
}

bool AsksForDiscontinuedFinds(const PatternFilter& filter, int count) {
    // Only an empty result of an active search that left discontinued patterns out is worth a
    // second count.
    return count == 0 && filter.search.active() && !filter.includeDiscontinued;
}

QString EmptyListNote(const PatternFilter& filter, int discontinuedCount) {
    // Passes 0 because the note is only shown for an empty list; with the search found nothing
    // discontinued either, the generic note follows.
    if (AsksForDiscontinuedFinds(filter, 0) && discontinuedCount > 0)
        return QStringLiteral("Этот размер есть только у снятых \nс производства рисунков. Отметьте "
                              "\n«включая снятые с производства»");
    return QStringLiteral("Ничего не найдено. \nПопробуйте повторить поиск \nс другими параметрами");
}

void SetFilterBars(PatternFilter& filter, const std::array<bool, 5>& makerDown,
                   const std::array<bool, 5>& applicationDown, const CatalogProfile& profile) {
    // Cleared first, so a refresh with every button up leaves empty lists, which IdListSql turns
    // into "(0)" and the list shows nothing.
    filter.makers.clear();
    filter.categories.clear();
    for (std::size_t i = 0; i < 5; ++i) {
        // A slot the profile marks unused counts as up even when its flag is Down.
        if (makerDown[i] && profile.makers[i].used)
            filter.makers << profile.makers[i].id;
        if (applicationDown[i] && profile.applications[i].used)
            filter.categories += profile.applications[i].categories;
    }
}

std::optional<qint64> ChosenTreadWidth(int index, const QString& entry, const QLocale& locale) {
    // Index 0 is "Все" and a negative index is no selection; both choose no width.
    if (index <= 0)
        return std::nullopt;
    const std::optional<qint64> width = TreadWidthOfEntry(entry, locale);
    if (!width)
        throw ECatalogError(QStringLiteral("'%1' is not a valid floating point value").arg(entry));
    return width;
}

std::optional<double> ChosenRimDiameter(int index, const QString& entry, const QLocale& locale) {
    if (index <= 0)
        return std::nullopt;
    const std::optional<double> rim = RimDiameterOfEntry(entry, locale);
    if (!rim)
        throw ECatalogError(QStringLiteral("'%1' is not a valid floating point value").arg(entry));
    return rim;
}

QString MakerFilterSql(const PatternFilter& filter) {
    return IdListSql(QStringLiteral("p_makers.nid_site"), filter.makers);
}

QString CategoryFilterSql(const PatternFilter& filter) {
    return IdListSql(QStringLiteral("p_partscat.nid_category"), filter.categories);
}

QString WidthFilterSql(const PatternFilter& filter, const QString& sizes) {
    if (!filter.treadWidth)
        return QString();
    return QStringLiteral(" and %1.nprotwidth = ").arg(sizes) + TreadWidthSqlNumber(*filter.treadWidth);
}

QString DiameterFilterSql(const PatternFilter& filter, const QString& sizes) {
    if (!filter.rimDiameter)
        return QString();
    // The shortest text that reads back as the same number: the digits the list showed ("24", "24.5").
    return QStringLiteral(" and %1.nDiskSize = ").arg(sizes) + QString::number(*filter.rimDiameter, 'g', 15);
}

QString ArchiveFilterSql(const PatternFilter& filter) {
    return filter.includeDiscontinued ? QString() : QStringLiteral("    and p_picture.narchive is null ");
}

QString LoadFilterSql(const PatternFilter& filter, bool sizesJoined) {
    if (!filter.AsksLoad())
        return QString();
    // The trailing ")" closes the EXISTS that each of the two prefixes below opens.
    const QString load = QStringLiteral(" and k_techload.nload >= %1 and k_techload.nspeed >= %2)")
                             .arg(filter.minLoadKg)
                             .arg(filter.loadSpeedKmh);
    if (sizesJoined)
        return QStringLiteral("    and exists (select 1 from k_techload where k_techload.nid_size = "
                              "p_size.nid_size") +
               load;
    // Without a joined size, the envelope table answers per pattern instead of walking its sizes'
    // load rows.
    if (filter.loadEnvelope)
        return QStringLiteral(
                   "    and exists (select 1 from k_loadenvelope where k_loadenvelope.nid_picture = "
                   "p_picture.nid_picture and k_loadenvelope.nload >= %1 and k_loadenvelope.nspeed "
                   ">= %2) ")
            .arg(filter.minLoadKg)
            .arg(filter.loadSpeedKmh);
    // Otherwise every size of the pattern is walked through the alias l_size, kept apart from any
    // p_size in the outer statement.
    return QStringLiteral(
               "    and exists (select 1 from p_size l_size, k_techload where l_size.nid_picture = "
               "p_picture.nid_picture and k_techload.nid_size = l_size.nid_size") +
           load;
}

PatternListForm ChoosePatternListForm(const QStringList& makerShortTables, const QStringList& brandTables) {
    // True only when exactly one table holds the column and that table is one of those named; zero
    // or several holders fall through to Reference.
    const auto in = [](const QStringList& holders, std::initializer_list<const char*> tables) {
        if (holders.size() != 1)
            return false;
        for (const char* t : tables)
            if (holders.front().compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const bool makerShortNear = in(makerShortTables, {"p_makers", "p_picture", "p_site"});
    const bool brandNear = in(brandTables, {"p_makers", "p_picture", "p_site"});
    if (makerShortNear && brandNear)
        return PatternListForm::Exists;
    // Example: cNM_maker_short in {"P_SITE"} and nid_brand in {"p_size"}: the first is near, the
    // second is in p_size, so SizesJoined.
    if ((makerShortNear || in(makerShortTables, {"p_size"})) && (brandNear || in(brandTables, {"p_size"})))
        return PatternListForm::SizesJoined;
    return PatternListForm::Reference;
}

QString PatternListSql(const PatternFilter& filter, PatternListForm form) {
    // The reference form joins sizes and sections whatever the filter asks.
    if (form == PatternListForm::Reference)
        return ReferenceListSql(filter);
    // A chosen width or diameter finds its few sizes through their indices: then the sizes stay joined and
    // the grouping folds their rows. Without one, every pattern has sizes to look at, and asking each pattern
    // for one size is cheaper than joining all of them.
    // A size search is such a choice too: it names a rim diameter and a few widths.
    const bool sizesJoined = form == PatternListForm::SizesJoined || ChoosesSizes(filter);
    // Joined sizes carry width, diameter, search and a per-size load; otherwise the pattern only
    // needs some size, and the load is asked per pattern.
    const QString sizes =
        sizesJoined ? QStringLiteral("    and p_size.nid_picture = p_picture.nid_picture ") + kFour +
                          WidthFilterSql(filter) + kFour + DiameterFilterSql(filter) + SizeSearchSql(filter) +
                          LoadFilterSql(filter, true)
                    : QStringLiteral("    and exists (select 1 from p_size     where p_size.nid_picture = "
                                     "p_picture.nid_picture) ") +
                          LoadFilterSql(filter, false);
    return SelectList() + (sizesJoined ? QStringLiteral(", p_size") : QString()) +
           QStringLiteral("    where p_makers.nid_site = p_picture.nid_maker ") +
           QStringLiteral("    and p_makers.nid_site = p_site.nid_site ") + kFour + MakerFilterSql(filter) +
           kFour + ArchiveFilterSql(filter) +
           QStringLiteral("    and exists (select 1 from p_pictinparts, p_partscat     where "
                          "p_pictinparts.nid_picture = p_picture.nid_picture     and "
                          "p_pictinparts.nid_partscat= p_partscat.nid_partscat ") +
           kFour + CategoryFilterSql(filter) + QStringLiteral(") ") + sizes + GroupAndOrder();
}

SqlStatement ShownPatternSizesSql(const QString& patternKey, const PatternFilter& filter,
                                  const QString& archiveMatchSql) {
    // Only the width and diameter limit the shown sizes; the size search and the load are not
    // applied here.
    return PatternSizesSql(patternKey, WidthFilterSql(filter), DiameterFilterSql(filter), archiveMatchSql);
}
