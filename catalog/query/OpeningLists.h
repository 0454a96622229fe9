#pragma once

#include "TechnicalQuery.h"
#include "tyres/SizeLists.h"

#include <QLocale>

class TpDB;

// What the window reads once a catalogue is open besides its profile and its list: whether it holds
// technical data, and both value lists.
struct OpeningLists {
    TechnicalDataPresence technical;
    SizeListsEntries lists;
};

// As ReadTechnicalDataPresence and BothSizeListsEntries give them; on a Firebird catalogue with the stored
// value lists and both technical tables in one statement, two round trips fewer for a seat on a slow link.
OpeningLists ReadOpeningLists(TpDB& db, const QLocale& locale = QLocale());
