#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

// What a catalogue folder says about itself in "edition.ini" beside KALVERO.FDB (UTF-8, written by the
// builder):
//
//   [edition]
//   catalogue=kalvero
//   number=5
//   date=2026-12-13
//   title=Кальверо - Каталог продукции 2011
//   key=ed25519:...        the dealer's public key: who may sign newer editions
//   address=https://...    where newer editions are published (optional)
//
// A file beside the database rather than a table in it: the program reads it before it opens any database
// (to choose which edition to open) and from the update check, which never touches the connection.
struct EditionInfo {
    QString catalogue;
    int number = 0; // 0: a catalogue the builder made without an edition number
    QDate date;
    QString title;
    QByteArray key; // empty: the catalogue trusts nobody, so it takes no editions
    QString address;
};

inline constexpr char kEditionFileName[] = "edition.ini";

// Reads folder/edition.ini; a missing file gives an empty EditionInfo. problem (when given) says what was
// wrong with a file that exists but is not usable; the fields that could be read stay filled.
EditionInfo ReadEditionInfo(const QString& folder, QString* problem = nullptr);
QByteArray EditionInfoText(const EditionInfo& info);

// "Выпуск 5 от 13.12.2026" (without a number: "Выпуск от 13.12.2026"); empty without a date.
QString EditionCaption(const EditionInfo& info);
