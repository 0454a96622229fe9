#pragma once

#include "TechnicalQuery.h"
#include "common/CatalogProfile.h"
#include "tyres/SizeLists.h"

#include <QLocale>
#include <QVariant>
#include <QVector>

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

// That one statement (kOpeningListsColumns columns, its rows in any order), for a reader that brings it along
// with its own; empty where the catalogue cannot answer it.
inline constexpr int kOpeningListsColumns = 5;
QString OpeningListsSql(TpDB& db);
// The lists from that statement's rows.
OpeningLists OpeningListsOfRows(TpDB& db, const QVector<QVector<QVariant>>& rows,
                                const QLocale& locale = QLocale());

// The catalogue's profile and its opening lists, as the start reads them: ReadCatalogProfile and
// ReadOpeningLists. On Firebird in one statement where the catalogue holds every table the two may name,
// the catalogue's description brought along to check that it does (and kept for the connection, as if read);
// where it does not, read again as the description says.
struct CatalogOpened {
    CatalogProfile profile;
    OpeningLists lists;
};
CatalogOpened ReadCatalogOpened(TpDB& db, const QLocale& locale = QLocale());
