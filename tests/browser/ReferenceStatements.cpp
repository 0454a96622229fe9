/*
 * Builds, from one FilterBar, both the program's PatternFilter and the reference pattern list
 * statement, and writes the reference sizes statement of a pattern. FilterOf hands the bar's
 * fields to the program's own parsers, while ReferencePatternListSql pastes cleaned entry text
 * straight into SQL, so both must turn an entry such as 16,9" into the same number.
 */
#include "ReferenceStatements.h"

#include "tyres/TyreSize.h"

// Each list's index and entry text go to the same parsers the browser uses, read with the given
// locale.
PatternFilter FilterOf(const FilterBar& bar, const QLocale& locale) {
    PatternFilter filter;
    SetFilterBars(filter, bar.makerDown, bar.applicationDown, CatalogProfile::Builtin());
    filter.treadWidth = ChosenTreadWidth(bar.widthIndex, bar.widthEntry, locale);
    filter.rimDiameter = ChosenRimDiameter(bar.diameterIndex, bar.diameterEntry, locale);
    filter.includeDiscontinued = bar.includeDiscontinued;
    filter.search = MakeSizeSearch(bar.sizeSearch);
    return filter;
}

namespace {

// Strips the inch mark and the " мм" suffix of the list entries: 600 мм gives 600, 16,9" gives
// 16,9.
QString WithoutUnits(QString entry) {
    entry.remove(QLatin1Char('"'));
    entry.remove(QStringLiteral(" мм"));
    return entry;
}

} // namespace

QString ReferencePatternListSql(const FilterBar& bar, const QLocale& locale) {
    // Both IN lists start with 0, so with no button down the clause reads "in (0)" and the
    // statement still parses; with only buttons 0 and 2 down it reads 0,tag0,tag2.
    QString makers = QStringLiteral("0");
    QString categories = QStringLiteral("0");
    for (std::size_t i = 0; i < 5; ++i) {
        if (bar.makerDown[i])
            makers += QLatin1Char(',') + QString::number(kMakerButtons[i].tag);
        if (bar.applicationDown[i])
            categories += QLatin1String(kApplicationButtons[i].categories);
    }
    QString width;
    // Index 0 is the "Все" entry and adds no width clause.
    if (bar.widthIndex > 0) {
        QString number = WithoutUnits(bar.widthEntry).trimmed();
        // The locale's decimal mark and then any comma become a point, so 16,9" under the Russian
        // locale ends as 16.9.
        number.replace(locale.decimalPoint(), QLatin1String("."));
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        // The number the builder stored for the width (a quarter inch lands on a rounding tie).
        const std::optional<qint64> stored = TreadWidthHundredths(number);
        width =
            QStringLiteral(" and p_size.nprotwidth = ") + (stored ? TreadWidthSqlNumber(*stored) : number);
    }
    QString diameter;
    // The diameter only has commas turned into points: 15,3" becomes 15.3.
    if (bar.diameterIndex > 0)
        diameter = QStringLiteral(" and p_size.nDiskSize = ") +
                   WithoutUnits(bar.diameterEntry).replace(QLatin1Char(','), QLatin1Char('.'));
    // Without the box only patterns whose narchive is null remain.
    const QString archive =
        bar.includeDiscontinued ? QString() : QStringLiteral("    and p_picture.narchive is null ");
    const QString search = SizeSearchClause(MakeSizeSearch(bar.sizeSearch));
    const QString four = QStringLiteral("    ");
    // cnm_protector0 stars names with narchive=1; grouping gives one row per pattern per maker.
    return QStringLiteral(
               "  select p_picture.narchive,cNM_maker_short as cnm_maker, p_picture.cnm_protector, "
               "p_picture.narchive, nid_brand   , iif(p_picture.narchive=1, '*'||p_picture.cnm_protector, "
               "p_picture.cnm_protector) cnm_protector0   , p_picture.cnm_protector, p_picture.nID_maker as "
               "nID_maker  , p_picture.cnm_protector as cnm_protector   from p_makers, p_picture, p_site, "
               "p_pictinparts, p_partscat, p_size    where p_makers.nid_site = p_picture.nid_maker     and "
               "p_pictinparts.nid_picture = p_picture.nid_picture ") +
           QStringLiteral("    and p_makers.nid_site = p_site.nid_site ") +
           QStringLiteral("    and p_pictinparts.nid_partscat= p_partscat.nid_partscat ") +
           QStringLiteral("    and p_size.nid_picture = p_picture.nid_picture ") + four +
           QStringLiteral(" and p_makers.nid_site in (") + makers + QLatin1Char(')') + four +
           QStringLiteral(" and p_partscat.nid_category in (") + categories + QLatin1Char(')') + four +
           width + four + diameter + (search.isEmpty() ? QString() : four + search) + four + archive +
           QStringLiteral("  group by cNM_maker_short, p_site.nid_site, p_picture.cnm_protector, "
                          "p_picture.narchive, nid_brand, p_picture.nID_maker") +
           QStringLiteral("  order by p_picture.narchive,p_site.nid_site, p_picture.cnm_protector ");
}

// Quotes in the key are doubled, so O'Neil becomes 'O''Neil' in the literal; the filter clauses
// are pasted unchanged, each after four blanks.
QString ReferenceSizesSql(const QString& patternKey, const QString& widthFilterSql,
                          const QString& diameterFilterSql, const QString& archiveMatchSql) {
    const QString four = QStringLiteral("    ");
    return QStringLiteral(
               " select     nid_size, cnm_art     ,coalesce(cLI_SI,'')||' '||      "
               "coalesce(CPR,'')||' '||      coalesce(CTL_TT,'')||' '||      coalesce(CADD,'')||' ' "
               "prop    ,cnm_size, cnm_size_old, cNM_ProtWidth, ndisksize, nprotwidth, 0 check1    "
               "from p_size, p_picture   where p_size.nid_picture=p_picture.nid_picture and ") +
           QStringLiteral("p_size.nid_picture in    (select nid_picture       from p_picture      where "
                          "cnm_protector = '") +
           QString(patternKey).replace(QLatin1Char('\''), QLatin1String("''")) + QStringLiteral("') ") +
           four + widthFilterSql + four + diameterFilterSql + four + archiveMatchSql +
           QStringLiteral(" order by ndisksize ");
}
