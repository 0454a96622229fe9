#pragma once

#include "common/CatalogProfile.h"
#include "data/SqlStatement.h"
#include "tyres/TyreSize.h"

#include <QLocale>
#include <QString>
#include <QVector>
#include <array>
#include <optional>

struct MakerButton {
    const char* name; // objectName of the tool button
    int tag;          // maker id (p_makers.nid_site) of the built-in bar
};
struct ApplicationButton {
    const char* name;       // objectName of the tool button
    const char* categories; // category ids of the built-in bar appended when Down, each preceded by ","
};

// The maker ids do not ascend: Nokian (6) stands before Belshina (5).
inline constexpr std::array<MakerButton, 5> kMakerButtons{{{"ToolButton10", 2},
                                                           {"ToolButton12", 3},
                                                           {"ToolButton13", 4},
                                                           {"ToolButton14", 6},
                                                           {"ToolButton15", 5}}};
inline constexpr std::array<ApplicationButton, 5> kApplicationButtons{{{"ToolButton16", ",1,9,13,16,2,5,20"},
                                                                       {"ToolButton17", ",4,10,14,17,21"},
                                                                       {"ToolButton18", ",11"},
                                                                       {"ToolButton19", ",3,19"},
                                                                       {"ToolButton20", ",12,15,18"}}};

// The maker ids of the built-in maker buttons and the category ids of the built-in application buttons, in
// bar order.
QVector<int> BuiltinMakers();
QVector<int> BuiltinCategories();

// What the filter bar asks of the pattern list, read from its controls once per refresh (the browser's
// ReadFilterState). The pattern list statement and the sizes statement of the shown pattern are both written
// from it, by the clause functions below, so they cannot disagree. The default is the bar as the window
// starts: every built-in button Down, both size lists on "Все", discontinued patterns excluded.
struct PatternFilter {
    // Maker ids (p_makers.nid_site) of the Down maker buttons, in bar order; none lists nothing.
    QVector<int> makers = BuiltinMakers();
    // Category ids (p_partscat.nid_category) of the Down application buttons, in bar order; none lists
    // nothing.
    QVector<int> categories = BuiltinCategories();
    // The chosen tread width as nprotwidth stores it, in hundredths of a millimetre (TreadWidthHundredths);
    // none for "Все".
    std::optional<qint64> treadWidth;
    // The chosen rim diameter in inches as the list shows it; none for "Все".
    std::optional<double> rimDiameter;
    // cbDismissed checked: discontinued patterns are listed too.
    bool includeDiscontinued = false;
    // The size search field; a text that is no size searches nothing.
    SizeSearch search;
    // "нагрузка не менее … кг при … км/ч" on a catalogue with load rows: a pattern is listed when one of
    // its sizes carries minLoadKg at loadSpeedKmh or faster. 0 asks no load.
    int minLoadKg = 0;
    int loadSpeedKmh = 0;
    // The catalogue keeps each pattern's highest loads (k_loadenvelope): a pattern is asked there rather
    // than through all its sizes' load rows.
    bool loadEnvelope = false;
    bool AsksLoad() const { return minLoadKg > 0; }
};

// Caption of a filter button's show/hide label: "не показывать" while Down, "показать" while up.
QString ToggleLabelCaption(bool down);
// The count shown beside the pattern list and told to screen readers after every refresh.
QString FoundPatternsText(int count);
// The same count beside the size search field once a search has run; "" while no size is searched.
QString SizeSearchFoundText(const PatternFilter& filter, int count);
// An empty list found by a size search without the discontinued patterns: whether to ask how many
// discontinued ones the same search finds, for the empty list's note.
bool AsksForDiscontinuedFinds(const PatternFilter& filter, int count);
// The note shown in place of an empty list: the usual "Ничего не найдено. ..." or, when the size search
// found only discontinued patterns (discontinuedCount of them with the box ticked), where to find them.
QString EmptyListNote(const PatternFilter& filter, int discontinuedCount);

// The makers and categories of the Down buttons of a catalogue's bars, in bar order. An unused slot (its
// button hidden) counts as up.
void SetFilterBars(PatternFilter& filter, const std::array<bool, 5>& makerDown,
                   const std::array<bool, 5>& applicationDown, const CatalogProfile& profile);
// The chosen entry of the tread width list (sComboBox1): none for index 0 ("Все"), else the width the entry
// stands for (TreadWidthOfEntry). Throws ECatalogError when the entry is no number (the list never offers
// one).
std::optional<qint64> ChosenTreadWidth(int index, const QString& entry, const QLocale& locale = QLocale());
// The chosen entry of the rim diameter list (sComboBox2), as above.
std::optional<double> ChosenRimDiameter(int index, const QString& entry, const QLocale& locale = QLocale());

// ---- The SQL written from a filter: the only place its values become statement text, as numbers the
// program formats itself (the size search's clause is SizeSearchClause's, written the same way).

// " and p_makers.nid_site in (0,2,3,4,6,5)" with all makers Down; "(0)" with none, which matches nothing (no
// maker has id 0).
QString MakerFilterSql(const PatternFilter& filter);
// " and p_partscat.nid_category in (0,1,9,...)"; "(0)" with no category.
QString CategoryFilterSql(const PatternFilter& filter);
// " and p_size.nprotwidth = 42.930": the stored number with its three decimals; empty without a width.
// `sizes` names the table or alias whose columns are asked (the stored list's pager asks "z").
QString WidthFilterSql(const PatternFilter& filter, const QString& sizes = QStringLiteral("p_size"));
// " and p_size.nDiskSize = 24.5" ("24" for a whole number); empty without a diameter.
QString DiameterFilterSql(const PatternFilter& filter, const QString& sizes = QStringLiteral("p_size"));
// Empty when discontinued patterns are included, else "    and p_picture.narchive is null ".
QString ArchiveFilterSql(const PatternFilter& filter);
// " and exists (...k_techload...)" when the filter asks a load: some load row of a size of the pattern (with
// `sizesJoined`, of the joined p_size row itself, so width, diameter, search and load hold for one size)
// has at least the load at the speed or faster. Empty otherwise.
QString LoadFilterSql(const PatternFilter& filter, bool sizesJoined);

// How the program asks for the pattern list. The statement names cNM_maker_short and nid_brand without a
// table, and a catalogue may keep them in any one of the six tables it joins; the faster forms fit only some
// of those layouts. Chosen once per catalogue (ReadPatternListForm in CatalogLayout.h).
enum class PatternListForm {
    // Both columns in p_makers, p_picture or p_site (what the builder writes): sections, and sizes unless a
    // width, diameter or search is chosen, asked for by EXISTS.
    Exists,
    // One of them in p_size: every size's value counts, so the sizes stay joined; sections by EXISTS.
    SizesJoined,
    // Anywhere else, or where the layout cannot be read: the reference statement itself.
    Reference,
};

// The form for the tables that hold each column (table names in any case). A column held by no table or by
// several gets the reference statement, which then fails with the engine's own message.
PatternListForm ChoosePatternListForm(const QStringList& makerShortTables, const QStringList& brandTables);

// The pattern list statement for a filter in the given form; every form gives the same rows in the same
// order. The reference form joins every table and makes one row per pattern, size and section, folded by
// grouping, which grows with the whole catalogue; the EXISTS forms group about one row per pattern (or per
// size). The grouping stays, so that pattern rows alike in every listed column still fold into one. A size
// search adds its clause after the diameter's.
QString PatternListSql(const PatternFilter& filter, PatternListForm form = PatternListForm::Exists);

// The sizes of the shown pattern (PatternSizesSql), limited to the filter's tread width and rim diameter.
SqlStatement ShownPatternSizesSql(const QString& patternKey, const PatternFilter& filter,
                                  const QString& archiveMatchSql);
