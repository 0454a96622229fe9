#include "CatalogSettings.h"

#include <QFileInfo>
#include <QSettings>

CatalogSettings LoadCatalogSettings(const QString& programDir) {
    CatalogSettings s;
    s.database = programDir + QStringLiteral("KALVERO.FDB");
    const QString file = programDir + QLatin1String(kSettingsFileName);
    if (!QFileInfo::exists(file))
        return s;
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    const QString database = ini.value(QStringLiteral("database")).toString().trimmed();
    if (!database.isEmpty()) {
        // A "host:path" name reaches a Firebird server; a relative file name lies beside the program.
        const bool remote = database.indexOf(QLatin1Char(':')) > 1;
        s.embedded = !remote;
        s.database = remote || QFileInfo(database).isAbsolute() ? database : programDir + database;
    }
    s.userName = ini.value(QStringLiteral("user"), s.userName).toString();
    s.password = ini.value(QStringLiteral("password"), s.password).toString();
    return s;
}
