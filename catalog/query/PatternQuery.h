#pragma once

#include "tyres/TyreSize.h"
#include "common/CatalogProfile.h"

#include <QLocale>
#include <QString>
#include <array>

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

// The filter bar as the pattern query reads it. Every button starts Down, both size lists on "Все" (index 0),
// discontinued patterns excluded.
struct PatternFilterState {
    // Maker buttons in button order: ToolButton10..ToolButton15 (see kMakerButtons). A hidden button is up.
    std::array<bool, 5> makerDown{true, true, true, true, true};
    // Application buttons in button order: ToolButton16..ToolButton20 (see kApplicationButtons).
    std::array<bool, 5> applicationDown{true, true, true, true, true};
    // What each button stands for: the maker ids and the category lists (",1,9,13") of the catalogue's own
    // bars, the built-in ones unless the catalogue brings its own.
    std::array<int, 5> makerTags{kMakerButtons[0].tag, kMakerButtons[1].tag, kMakerButtons[2].tag,
                                 kMakerButtons[3].tag, kMakerButtons[4].tag};
    std::array<QString, 5> applicationCategories{
        QLatin1String(kApplicationButtons[0].categories), QLatin1String(kApplicationButtons[1].categories),
        QLatin1String(kApplicationButtons[2].categories), QLatin1String(kApplicationButtons[3].categories),
        QLatin1String(kApplicationButtons[4].categories)};
    // Tread width list (sComboBox1): selected index and the entry text at that index.
    int widthIndex = 0;
    QString widthEntry;
    // Rim diameter list (sComboBox2): selected index and the entry text at that index.
    int diameterIndex = 0;
    QString diameterEntry;
    // cbDismissed checked: discontinued patterns are listed too.
    bool includeDiscontinued = false;
    // The size search field (edSizeSearch) as typed; a text that is no size filters nothing.
    QString sizeSearch;
};

// Caption of a filter button's show/hide label: "не показывать" while Down, "показать" while up.
QString ToggleLabelCaption(bool down);
// The count shown beside the pattern list and told to screen readers after every refresh.
QString FoundPatternsText(int count);

// Appends separator and tag in decimal digits to text when down; otherwise leaves text alone.
void AppendDownTag(bool down, int tag, QString& text, const QString& separator);

// " and p_makers.nid_site in (0,2,3,4,6,5)" with all makers Down; "(0)" with none (matches nothing).
QString MakerFilterClause(const PatternFilterState& state);
// " and p_partscat.nid_category in (0,...)" from the Down application buttons; "(0)" with none.
QString CategoryFilterClause(const PatternFilterState& state);
// Tread width: empty for index <= 0. Otherwise the entry ("16,9\"" or "405 мм") read as an exact decimal
// with the locale's decimal separator and turned into the number the builder stored (StoredTreadWidth: inches
// below 100 become millimetres, 2.54 each, rounded to two decimals with ties to even); written "0.000" with
// "." as decimal point: " and p_size.nprotwidth = 42.930".
// Throws ECatalogError when the entry is no number (the lists never offer such an entry).
QString WidthFilterClause(int index, const QString& entry, const QLocale& locale);
// Rim diameter: empty for index <= 0; otherwise the entry's text without the unit, "," as ".", unconverted:
// " and p_size.nDiskSize = 24.5".
QString DiameterFilterClause(int index, const QString& entry);
// Empty when discontinued patterns are included, else "    and p_picture.narchive is null ".
QString ArchiveFilterClause(bool includeDiscontinued);

// Every text one refresh of the pattern list computes. The window keeps WidthFilterSql and DiameterFilterSql
// for the sizes statement of the pattern details.
struct PatternQuery {
    QString MakerFilterSql;
    QString CategoryFilterSql;
    QString WidthFilterSql;
    QString DiameterFilterSql;
    QString ArchiveSql;
    QString SizeSearchSql; // SizeSearchClause of the search below
    SizeSearch Search;
    QString Sql; // the statement for TpDB::OpenDataSource
};

// locale supplies the decimal separator of the width entries (the user's locale in the program). A size
// search adds its clause after the diameter's; without one the text is the reference text unchanged.
PatternQuery BuildPatternQuery(const PatternFilterState& state, const QLocale& locale = QLocale());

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

// The statement the program runs for a query's clauses: the same rows in the same order as q.Sql. The joined
// reference makes one row per pattern, size and section and folds them by grouping, which grows with the
// whole catalogue; the EXISTS forms group about one row per pattern (or per size). The grouping stays, so
// that pattern rows alike in every listed column still fold into one.
QString PatternListSql(const PatternQuery& q, PatternListForm form = PatternListForm::Exists);

// Takes the catalogue's bars into a state read from the buttons: each slot's maker id and category list, and
// an unused slot (its button hidden) counts as up.
void SetFilterBars(PatternFilterState& state, const CatalogProfile& profile);
