/*
 * Reads the [update] section of the settings file beside the program, and turns an address text
 * into either a local folder or an http(s) folder URL. ReadUpdateSettings does not pass on
 * ECatalogError: a missing file keeps the defaults, and a bad key or value, or an error from
 * IniFile, turns the check off and sets a problem message. ParseUpdateAddress works only on the
 * text and programDir and opens no file.
 */
#include "UpdateSettings.h"

#include "common/Errors.h"
#include "common/IniFile.h"
#include "data/CatalogSettings.h"

#include <QDir>
#include <QFileInfo>

UpdateSettings ReadUpdateSettings(const QString& programDir) {
    UpdateSettings s;
    const QString file = QDir(programDir).filePath(QLatin1String(kSettingsFileName));
    // With no file, the check stays on and the address stays empty.
    if (!QFileInfo::exists(file))
        return s;
    try {
        const IniFile ini(file, QByteArrayLiteral("UTF-8"));
        const QString section = QStringLiteral("update");
        // Any key other than address or check, in any letter case, turns the check off and stops
        // reading, so a mistyped key is reported rather than silently ignored.
        for (const QString& key : ini.Keys(section))
            if (key.compare(QLatin1String("address"), Qt::CaseInsensitive) != 0 &&
                key.compare(QLatin1String("check"), Qt::CaseInsensitive) != 0) {
                s.check = false;
                s.problem = QStringLiteral("%1: неизвестный ключ «%2» в [update]").arg(file, key);
                return s;
            }
        s.address = ini.ReadString(section, QStringLiteral("address"));
        // A missing check key reads as "yes". Lowering the value lets "No" or "OFF" count as well.
        const QString check =
            ini.ReadString(section, QStringLiteral("check"), QStringLiteral("yes")).toLower();
        if (check == QLatin1String("no") || check == QLatin1String("0") || check == QLatin1String("off") ||
            check == QLatin1String("false"))
            s.check = false;
        else if (check != QLatin1String("yes") && check != QLatin1String("1") &&
                 check != QLatin1String("on") && check != QLatin1String("true")) {
            // A value in neither list also turns the check off, so an unreadable setting never
            // starts a check.
            s.check = false;
            s.problem = QStringLiteral("%1: в [update] check=%2: нужно yes или no").arg(file, check);
        }
    } catch (const ECatalogError& e) {
        // IniFile reports its errors as ECatalogError; its message becomes the problem.
        s.check = false;
        s.problem = e.message();
    }
    return s;
}

UpdateAddress ParseUpdateAddress(const QString& text, const QString& programDir) {
    UpdateAddress a;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return a;
    // Marks a as refused, with the trimmed text quoted in the message, and returns a copy for the
    // caller to return.
    auto refused = [&](const QString& why) {
        a.kind = UpdateAddress::Kind::Refused;
        a.problem = QStringLiteral("адрес выпусков «%1»: %2").arg(t, why);
        return a;
    };
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    const qsizetype slash = t.indexOf(QLatin1Char('/'));
    const bool hasScheme = colon > 1 && (slash < 0 || colon < slash);
    if (!hasScheme) {
        // A plain path: the shop's own server folder, mounted.
        const QString path = QFileInfo(t).isAbsolute() ? t : QDir(programDir).filePath(t);
        a.kind = UpdateAddress::Kind::Folder;
        a.folder = QDir::cleanPath(path);
        return a;
    }
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid())
        return refused(QStringLiteral("это не адрес"));
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
            return refused(QStringLiteral("файл на другом компьютере: подключите папку и укажите путь"));
        if (url.hasQuery() || url.hasFragment())
            return refused(QStringLiteral("в адресе папки лишняя часть"));
        a.kind = UpdateAddress::Kind::Folder;
        // "file://localhost/srv/e" names the same folder as "file:///srv/e".
        a.folder = QDir::cleanPath(url.host().isEmpty() ? url.toLocalFile() : url.path());
        return a;
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return refused(QStringLiteral("поддерживаются http, https, file и путь к папке"));
    if (url.host().isEmpty())
        return refused(QStringLiteral("нет имени сервера"));
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return refused(QStringLiteral("в адресе лишняя часть"));
    QUrl folder = url;
    if (!folder.path().endsWith(QLatin1Char('/')))
        folder.setPath(folder.path() + QLatin1Char('/'));
    a.kind = UpdateAddress::Kind::Http;
    a.url = folder;
    return a;
}
