#pragma once

#include <QString>
#include <QUrl>

// Where newer editions come from and whether the program looks for them. The address is the catalogue's own
// (edition.ini beside the program) unless KalveroCatalog.ini beside the program names another:
//
//   [update]
//   address=https://kalvero.example/editions/     (or file:///srv/kalvero/editions, or /srv/kalvero/editions)
//   check=no                                      the program does not look for newer editions
//
// Both files lie beside the program: neither the address nor the trusted key ever comes from the network.
struct UpdateSettings {
    bool check = true;
    QString address; // from KalveroCatalog.ini; empty: the catalogue's own
    QString problem; // a value that could not be taken (the check is then off)
};

UpdateSettings ReadUpdateSettings(const QString& programDir);

struct UpdateAddress {
    enum class Kind { None, Http, Folder, Refused };
    Kind kind = Kind::None;
    QUrl url;       // Http: the folder's address, ending in "/"
    QString folder; // Folder: an absolute local path
    QString problem;
    // The address of a file in the folder.
    QUrl FileUrl(const QString& name) const { return url.resolved(QUrl(name)); }
    QString FilePath(const QString& name) const { return folder + QLatin1Char('/') + name; }
};

// Reads an address as a dealer or shop writes it: http:// or https:// with a host, file:// (a local or
// mounted folder), or a plain path (relative paths lie beside the program). Anything else is refused.
UpdateAddress ParseUpdateAddress(const QString& text, const QString& programDir);
