#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>

// The dealer behind the catalogue: the texts of the window, the start page and the printed sheets, and the
// address the orders go to. A catalogue brings its dealer's texts (the builder stores dealer.ini); one that
// brings none shows the built-in dealer "Кальверо".
struct DealerTexts {
    QString name;
    QString address;
    QString phones;
    QString email; // the one address of the e-mail link and the order mail
    QString web;
    QString consultation; // the line under the sizes table
    QString title;        // the main window's title
    QString edition;      // "Каталог продукции 2011": the printed sheets' foot
    QString banner;       // the bottom banner
    QString instruction;  // the start page's lines on how to order
    // The start page's five cells (a maker's blurb and the dealer's page for it); a cell with neither is
    // hidden.
    std::array<QString, 5> blurbs;
    std::array<QString, 5> links;
    QString fallbackPicture; // relative to picture/: the side picture of a maker without pictures

    static DealerTexts Builtin();
    // The texts a catalogue stored, by key (DealerKeys()). What is left out follows from the rest: the title
    // and the banner from the name and the edition, the instruction from the name.
    static DealerTexts FromValues(const QMap<QString, QString>& values);
};

// The keys of dealer.ini in the order the guide lists them; "name" and "email" are required there.
QStringList DealerKeys();
// The section of dealer.ini a key belongs in: "dealer" or "start".
QString DealerKeySection(const QString& key);

namespace Dealer {
// The texts of the catalogue in use (see SetCurrentCatalogProfile).
QString Name();
QString Address();
QString Phones();
QString Email();
QString WebAddress();
QString Consultation();
QString Title();
QString Edition();
QString Banner();
QString Instruction();
// The statement of a start page cell, in the order of the cells.
QString Statement(int cell);
// The host of the dealer's page of a start page cell ("trelleborg.kalvero.ru").
QString Link(int cell);
QString FallbackPicture();
} // namespace Dealer
