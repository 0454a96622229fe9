#pragma once

#include "common/CatalogProfile.h"
#include "data/DataSet.h"

#include <QString>

class TpDB;

// The tables in which the builder keeps what makes a catalogue a dealer's own. A catalogue without them, or
// with a table left empty, shows the built-in part in its place.
//   k_dealer     ckey, cvalue: the texts of dealer.ini by key (DealerKeys())
//   k_filterbar  nbar (1 makers, 2 applications), nslot (1..5), nid (maker id or group), ccaption,
//                cpicture (a picture in p_images, or null), cplaceholder (makers: relative to picture/),
//                ccategories (applications: the category ids, comma-separated)
//   k_brands     nid_brand, cname, cnm_imgfile (the logo, a picture in p_images)
inline const char* const kDealerTable = "k_dealer";
inline const char* const kFilterBarTable = "k_filterbar";
inline const char* const kBrandTable = "k_brands";

// The catalogue's profile: its own dealer, bars and brand logos where it holds them, the built-in ones where
// it does not. A picture that cannot be read or decoded leaves the program's own drawing in its place.
// Database errors are thrown.
//
// A rider is another statement read along with the profile's where that is one statement (on Firebird): one
// statement fewer at the start. Its `columns` columns come back in `rows`, its rows in no order; `read` tells
// whether it was read so, else its reader asks for it itself.
struct ProfileRider {
    QString sql;
    int columns = 0;
    FetchedRows rows;
    bool read = false;
};
CatalogProfile ReadCatalogProfile(TpDB& db, const QVector<ProfileRider*>& riders = {});
