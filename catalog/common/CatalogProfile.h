#pragma once

#include "Dealer.h"

#include <QHash>
#include <QImage>
#include <QMap>
#include <QString>
#include <QVector>
#include <array>

// One place of a filter bar: a maker button (maker id) or an application button (group number and the
// category ids it selects).
struct FilterSlot {
    bool used = true; // an unused slot's button is hidden
    int id = 0;       // maker id (p_makers.nid_site) or application group (icon buttons/u<id>-txt.png)
    QString caption;
    QImage picture;          // null: the program's own drawing
    QString placeholder;     // makers: the placeholder picture, relative to picture/ ("no_pic_T.jpg")
    QVector<int> categories; // applications: category ids, in the order the statement names them
};

// A brand logo the catalogue brings (beside or in place of the built-in ones of Brands.h).
struct CatalogBrand {
    QString name;
    QImage logo;
};

// What makes a catalogue a dealer's own: the dealer's texts, the two filter bars and the brand logos. A
// catalogue that brings none of it (every catalogue made before) gets the built-in profile, which is the
// catalogue as it has always looked.
struct CatalogProfile {
    DealerTexts dealer;
    std::array<FilterSlot, 5> makers;       // ToolButton10, 12, 13, 14, 15
    std::array<FilterSlot, 5> applications; // ToolButton16 .. ToolButton20
    QMap<int, CatalogBrand> brands;         // by brand code
    bool builtin = true;                    // nothing of it came from a catalogue

    static CatalogProfile Builtin();

    // The maker's placeholder picture relative to the program folder: its slot's, or the built-in rule's.
    QString PlaceholderFile(int makerId) const;
    // The application group of each category the used application slots select.
    QHash<int, int> GroupOfCategory() const;
    // ",1,9,13,16,2,5,20": the categories of an application slot as the pattern query appends them.
    QString CategoryList(int slot) const;
};

// The built-in bars.
std::array<FilterSlot, 5> BuiltinMakerSlots();
std::array<FilterSlot, 5> BuiltinApplicationSlots();
// "picture/no_pic_" + letter + ".jpg" by the built-in rule: 2 T, 3 G, 4 M, 5 B, 6 N, any other T.
QChar BuiltinPlaceholderLetter(int makerId);
QString BuiltinPlaceholderName(int makerId); // "no_pic_T.jpg"

// The profile of the catalogue in use: the built-in one until a catalogue's is set.
const CatalogProfile& CurrentCatalogProfile();
void SetCurrentCatalogProfile(const CatalogProfile& profile);
