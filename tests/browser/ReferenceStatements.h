#pragma once

// The catalogue's original statements, written as its design writes them: the pattern list with every table
// joined and its clauses pasted in from the filter bar, and the sizes of a pattern found by
// "nid_picture in (select ...)". The statements the program runs must return the same rows in the same order;
// these are what they are compared with.

#include "query/PatternQuery.h"

#include <QLocale>
#include <QString>
#include <array>

// The filter bar as a test sets it: the buttons' Down states in bar order, the chosen entries of the two size
// lists, the archive box and the search field. It starts as the window does: every button Down, both lists
// on "Все".
struct FilterBar {
    std::array<bool, 5> makerDown{true, true, true, true, true};
    std::array<bool, 5> applicationDown{true, true, true, true, true};
    int widthIndex = 0;
    QString widthEntry;
    int diameterIndex = 0;
    QString diameterEntry;
    bool includeDiscontinued = false;
    QString sizeSearch;
};

// The program's filter for the bar with the built-in buttons, as the browser reads it from the controls.
PatternFilter FilterOf(const FilterBar& bar, const QLocale& locale);

// The original pattern list statement for the bar with the built-in buttons. A width entry becomes the
// number the builder stored for it; a size search adds its clause after the diameter's.
QString ReferencePatternListSql(const FilterBar& bar, const QLocale& locale);

// The original sizes statement of a pattern: the rows of PatternSizesSql, ordered by rim diameter only.
QString ReferenceSizesSql(const QString& patternKey, const QString& widthFilterSql,
                          const QString& diameterFilterSql, const QString& archiveMatchSql);
