/*
 * Loads the program's UTF-8 settings file into CatalogSettings. Defaults are set first, then the
 * [database] section is checked key by key, then the [replacement] tolerances. Non-text bytes,
 * unknown keys and out-of-range values each throw ECatalogError naming the file in native form.
 * FirebirdLocalPath handles a database whose canonical path holds ":" by copying it to a cache
 * folder. It reuses that copy while it is as large and at least as new as the original.
 */
#include "CatalogSettings.h"

#include "DatabaseAddress.h"
#include "common/Errors.h"
#include "common/IniFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

bool IsServerDatabaseName(const QString& database) {
    return ParseDatabaseName(database).kind == DatabaseAddress::Kind::Server;
}

namespace {

// Unknown keys are rejected before any value is read. Both keys are optional and are compared
// without regard to case.
void ReadReplacementTolerances(const IniFile& ini, const QString& native, CatalogSettings& s) {
    const QString section = QStringLiteral("replacement");
    const QStringList known{QStringLiteral("diameter"), QStringLiteral("width")};
    for (const QString& key : ini.Keys(section))
        if (!known.contains(key, Qt::CaseInsensitive))
            throw ECatalogError(QStringLiteral("%1: unknown key \"%2\" in [%3]; the keys are %4")
                                    .arg(native, key, section, known.join(QStringLiteral(", "))));
    // This sentinel tells an absent key from one present with an empty value. It can never be a
    // real value, because the caller has already rejected files holding control characters.
    const QString missing = QStringLiteral("\x01");
    for (auto [key, value] : {std::pair{QStringLiteral("diameter"), &s.replacementDiameterPercent},
                              std::pair{QStringLiteral("width"), &s.replacementWidthPercent}}) {
        const QString text = ini.ReadString(section, key, missing);
        if (text == missing)
            continue;
        bool ok = false;
        // A comma is accepted as the decimal separator, so "7,5" gives 7.5. An empty value fails
        // the conversion and throws.
        const double percent = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || percent < 0 || percent > 20)
            throw ECatalogError(QStringLiteral("%1: в [%2] %3=%4: нужно число процентов от 0 до 20")
                                    .arg(native, section, key, text));
        *value = percent;
    }
}

} // namespace

// Without the file, the defaults stand: the database named here beside the program and an empty
// file field. programDir must end with "/" for the concatenations to work.
CatalogSettings LoadCatalogSettings(const QString& programDir) {
    CatalogSettings s;
    s.database = programDir + QStringLiteral("KALVERO.FDB");
    const QString file = programDir + QLatin1String(kSettingsFileName);
    if (!QFileInfo::exists(file))
        return s;
    s.file = file;
    const IniFile ini(file, QByteArrayLiteral("UTF-8"));
    const QString section = QStringLiteral("database");
    const QStringList known{QStringLiteral("database"), QStringLiteral("user"), QStringLiteral("password"),
                            QStringLiteral("role"), QStringLiteral("timeout")};
    const QString native = QDir::toNativeSeparators(file);
    // Bytes that are no text would read as no settings at all, every default taken without a word.
    if (const IniFile::NotText fault = ini.FirstLineNotText(); fault.line > 0)
        throw ECatalogError(
            QStringLiteral("%1, строка %2: не текст в UTF-8 (%3); сохраните файл настроек как текст в UTF-8")
                .arg(native)
                .arg(fault.line)
                .arg(!fault.decodes ? QStringLiteral("байты, недопустимые в UTF-8")
                     : fault.control.unicode() == 0 ? QStringLiteral("нулевой байт")
                                                    : QStringLiteral("управляющий символ U+%1")
                                                          .arg(QString::number(fault.control.unicode(), 16)
                                                                   .rightJustified(4, QLatin1Char('0'))
                                                                   .toUpper())));
    for (const QString& key : ini.Keys(section))
        if (!known.contains(key, Qt::CaseInsensitive))
            throw ECatalogError(QStringLiteral("%1: unknown key \"%2\" in [%3]; the keys are %4")
                                    .arg(native, key, section, known.join(QStringLiteral(", "))));
    const QString missing = QStringLiteral("\x01");
    const QString database = ini.ReadString(section, QStringLiteral("database"), missing);
    // A present but empty value is refused here. An absent key falls through and keeps the default
    // database.
    if (database.isEmpty())
        throw ECatalogError(
            QStringLiteral("%1: the key \"database\" in [%2] is empty; name the catalogue file "
                           "or remove the line")
                .arg(native, section));
    if (database != missing) {
        const DatabaseAddress address = ParseDatabaseName(database);
        if (address.kind == DatabaseAddress::Kind::Refused)
            throw ECatalogError(
                QStringLiteral("%1: в [%2] database=%3: %4").arg(native, section, database, address.reason));
        const bool remote = address.kind == DatabaseAddress::Kind::Server;
        // Drive-letter paths count as absolute even where QFileInfo would not treat them so.
        static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
        const bool absolute = QFileInfo(database).isAbsolute() || drive.match(database).hasMatch();
        // embedded is set only when the key is present. Otherwise it keeps its default from
        // CatalogSettings.
        s.embedded = !remote;
        // A relative file name lies beside the program.
        s.database = remote || absolute ? database : programDir + database;
    }
    if (!s.embedded) {
        // Each key must be present, though an empty value is accepted.
        for (const char* key : {"user", "password"})
            if (ini.ReadString(section, QLatin1String(key), missing) == missing)
                throw ECatalogError(QStringLiteral("%1: каталог на сервере базы данных, но в [%2] нет ключа "
                                                   "«%3»: укажите пользователя и пароль места (см. README, "
                                                   "«Several seats»)")
                                        .arg(native, section, QLatin1String(key)));
    }
    // Absent keys keep the struct's defaults.
    s.userName = ini.ReadString(section, QStringLiteral("user"), s.userName);
    s.password = ini.ReadString(section, QStringLiteral("password"), s.password);
    s.role = ini.ReadString(section, QStringLiteral("role"), s.role);
    const QString timeout = ini.ReadString(section, QStringLiteral("timeout"), missing);
    if (timeout != missing) {
        bool ok = false;
        // Only whole numbers from 1 to 600 pass, so "30s" or "0" throws.
        const int seconds = timeout.toInt(&ok);
        if (!ok || seconds < 1 || seconds > 600)
            throw ECatalogError(QStringLiteral("%1: в [%2] timeout=%3: нужно число секунд от 1 до 600")
                                    .arg(native, section, timeout));
        s.timeoutSeconds = seconds;
    }
    ReadReplacementTolerances(ini, native, s);
    return s;
}

QString FirebirdLocalPath(const QString& path) {
    const QFileInfo original(path);
    const QString real = original.canonicalFilePath();
    // A missing file gives an empty canonical path and is returned unchanged. A path without ":"
    // needs no copy.
    if (real.isEmpty() || !real.contains(QLatin1Char(':')))
        return path; // a missing file is reported by the engine under its own name
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // A cache location holding ":" would have the same problem, so the temporary folder is used
    // instead.
    if (cache.isEmpty() || cache.contains(QLatin1Char(':')))
        cache = QDir::tempPath();
    const QString folder = cache + QStringLiteral("/kalvero-catalog");
    // The copy is named after the first 16 hex digits of the canonical path's SHA-1, so each
    // source file maps to its own stable copy.
    const QString copy =
        QStringLiteral("%1/%2.fdb")
            .arg(folder,
                 QString::fromLatin1(
                     QCryptographicHash::hash(real.toUtf8(), QCryptographicHash::Sha1).toHex().left(16)));
    const QFileInfo existing(copy);
    if (existing.exists() && existing.size() == original.size() &&
        existing.lastModified() >= original.lastModified())
        return copy;
    // Copying into ".part" and renaming keeps a half-written copy from ever carrying the final
    // name. Any leftover ".part" is removed first, because QFile::copy will not overwrite.
    const QString part = copy + QStringLiteral(".part");
    QFile::remove(part);
    if (!QDir().mkpath(folder) || !QFile::copy(real, part))
        throw ECatalogError(
            QStringLiteral("Cannot copy %1 to %2: Firebird cannot open a file whose path holds "
                           "\":\"")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(copy)));
    // Owner read and write permission lets the copy be removed and replaced on a later call.
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The old copy is removed because QFile::rename does not overwrite an existing file.
    QFile::remove(copy);
    if (!QFile::rename(part, copy))
        throw ECatalogError(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(copy)));
    return copy;
}
