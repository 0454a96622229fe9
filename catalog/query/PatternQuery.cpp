#include "PatternQuery.h"

#include "common/Errors.h"


namespace {

const QString kInchSign = QStringLiteral("\"");
const QString kMillimetres = QStringLiteral(" мм");

QString withoutUnits(QString entry) {
    entry.remove(kInchSign);
    entry.remove(kMillimetres);
    return entry;
}

} // namespace

QString ToggleLabelCaption(bool down) {
    return down ? QStringLiteral("не показывать") : QStringLiteral("показать");
}

void AppendDownTag(bool down, int tag, QString& text, const QString& separator) {
    if (down)
        text += separator + QString::number(tag);
}

void SetFilterBars(PatternFilterState& state, const CatalogProfile& profile) {
    for (int i = 0; i < 5; ++i) {
        state.makerTags[i] = profile.makers[i].id;
        state.makerDown[i] = state.makerDown[i] && profile.makers[i].used;
        state.applicationCategories[i] = profile.CategoryList(i);
        state.applicationDown[i] = state.applicationDown[i] && profile.applications[i].used;
    }
}

QString MakerFilterClause(const PatternFilterState& state) {
    QString ids = QStringLiteral("0"); // keeps the list valid when no button is Down; no maker has id 0
    for (std::size_t i = 0; i < state.makerTags.size(); ++i)
        AppendDownTag(state.makerDown[i], state.makerTags[i], ids, QStringLiteral(","));
    return QStringLiteral(" and p_makers.nid_site in (") + ids + QLatin1Char(')');
}

QString CategoryFilterClause(const PatternFilterState& state) {
    QString ids = QStringLiteral("0");
    for (std::size_t i = 0; i < state.applicationCategories.size(); ++i)
        if (state.applicationDown[i])
            ids += state.applicationCategories[i];
    return QStringLiteral(" and p_partscat.nid_category in (") + ids + QLatin1Char(')');
}

QString WidthFilterClause(int index, const QString& entry, const QLocale& locale) {
    if (index <= 0)
        return QString();
    QString text = withoutUnits(entry).trimmed();
    text.replace(locale.decimalPoint(), QLatin1String("."));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // The number the builder stored for this entry, by the same exact rounding: a width compared in floating
    // point would miss it (7.25" is 18.415 mm, stored as 18.42).
    QString number = StoredTreadWidth(text);
    if (number.isEmpty())
        throw ECatalogError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    if (number.size() - number.indexOf(QLatin1Char('.')) == 3)
        number += QLatin1Char('0'); // three decimals, as nprotwidth has
    return QStringLiteral(" and p_size.nprotwidth = ") + number;
}

QString DiameterFilterClause(int index, const QString& entry) {
    if (index <= 0)
        return QString();
    QString text = withoutUnits(entry);
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return QStringLiteral(" and p_size.nDiskSize = ") + text;
}

QString ArchiveFilterClause(bool includeDiscontinued) {
    return includeDiscontinued ? QString() : QStringLiteral("    and p_picture.narchive is null ");
}

PatternQuery BuildPatternQuery(const PatternFilterState& state, const QLocale& locale) {
    PatternQuery q;
    q.MakerFilterSql = MakerFilterClause(state);
    q.CategoryFilterSql = CategoryFilterClause(state);
    q.WidthFilterSql = WidthFilterClause(state.widthIndex, state.widthEntry, locale);
    q.DiameterFilterSql = DiameterFilterClause(state.diameterIndex, state.diameterEntry);
    q.ArchiveSql = ArchiveFilterClause(state.includeDiscontinued);
    q.Search = MakeSizeSearch(state.sizeSearch);
    q.SizeSearchSql = SizeSearchClause(q.Search);
    const QString four = QStringLiteral("    ");
    const QString search = q.SizeSearchSql.isEmpty() ? QString() : four + q.SizeSearchSql;
    q.Sql = QStringLiteral(
                "  select p_picture.narchive,cNM_maker_short as cnm_maker, p_picture.cnm_protector, "
                "p_picture.narchive, nid_brand   , iif(p_picture.narchive=1, '*'||p_picture.cnm_protector, "
                "p_picture.cnm_protector) cnm_protector0   , p_picture.cnm_protector, p_picture.nID_maker as "
                "nID_maker  , p_picture.cnm_protector as cnm_protector   from p_makers, p_picture, p_site, "
                "p_pictinparts, p_partscat, p_size    where p_makers.nid_site = p_picture.nid_maker     and "
                "p_pictinparts.nid_picture = p_picture.nid_picture ") +
            QStringLiteral("    and p_makers.nid_site = p_site.nid_site ") +
            QStringLiteral("    and p_pictinparts.nid_partscat= p_partscat.nid_partscat ") +
            QStringLiteral("    and p_size.nid_picture = p_picture.nid_picture ") + four + q.MakerFilterSql +
            four + q.CategoryFilterSql + four + q.WidthFilterSql + four + q.DiameterFilterSql + search +
            four + q.ArchiveSql +
            QStringLiteral("  group by cNM_maker_short, p_site.nid_site, p_picture.cnm_protector, "
                           "p_picture.narchive, nid_brand, p_picture.nID_maker") +
            QStringLiteral("  order by p_picture.narchive,p_site.nid_site, p_picture.cnm_protector ");
    return q;
}

PatternListForm ChoosePatternListForm(const QStringList& makerShortTables, const QStringList& brandTables) {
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
    if ((makerShortNear || in(makerShortTables, {"p_size"})) && (brandNear || in(brandTables, {"p_size"})))
        return PatternListForm::SizesJoined;
    return PatternListForm::Reference;
}

QString PatternListSql(const PatternQuery& q, PatternListForm form) {
    if (form == PatternListForm::Reference)
        return q.Sql;
    const QString four = QStringLiteral("    ");
    // A chosen width or diameter finds its few sizes through their indices: then the sizes stay joined and
    // the grouping folds their rows. Without one, every pattern has sizes to look at, and asking each pattern
    // for one size is cheaper than joining all of them.
    // A size search is such a choice too: it names a rim diameter and a few widths.
    const bool sizesJoined = form == PatternListForm::SizesJoined || !q.WidthFilterSql.isEmpty() ||
                             !q.DiameterFilterSql.isEmpty() || !q.SizeSearchSql.isEmpty();
    const QString sizes =
        sizesJoined ? QStringLiteral("    and p_size.nid_picture = p_picture.nid_picture ") + four +
                          q.WidthFilterSql + four + q.DiameterFilterSql +
                          (q.SizeSearchSql.isEmpty() ? QString() : four + q.SizeSearchSql)
                    : QStringLiteral("    and exists (select 1 from p_size     where p_size.nid_picture = "
                                     "p_picture.nid_picture) ");
    return QStringLiteral(
               "  select p_picture.narchive,cNM_maker_short as cnm_maker, p_picture.cnm_protector, "
               "p_picture.narchive, nid_brand   , iif(p_picture.narchive=1, '*'||p_picture.cnm_protector, "
               "p_picture.cnm_protector) cnm_protector0   , p_picture.cnm_protector, p_picture.nID_maker as "
               "nID_maker  , p_picture.cnm_protector as cnm_protector   from p_makers, p_picture, p_site") +
           (sizesJoined ? QStringLiteral(", p_size") : QString()) +
           QStringLiteral("    where p_makers.nid_site = p_picture.nid_maker ") +
           QStringLiteral("    and p_makers.nid_site = p_site.nid_site ") + four + q.MakerFilterSql + four +
           q.ArchiveSql +
           QStringLiteral("    and exists (select 1 from p_pictinparts, p_partscat     where "
                          "p_pictinparts.nid_picture = p_picture.nid_picture     and "
                          "p_pictinparts.nid_partscat= p_partscat.nid_partscat ") +
           four + q.CategoryFilterSql + QStringLiteral(") ") + sizes +
           QStringLiteral("  group by cNM_maker_short, p_site.nid_site, p_picture.cnm_protector, "
                          "p_picture.narchive, nid_brand, p_picture.nID_maker") +
           QStringLiteral("  order by p_picture.narchive,p_site.nid_site, p_picture.cnm_protector ");
}

QString FoundPatternsText(int count) {
    return QStringLiteral("Найдено рисунков: %1").arg(count);
}
