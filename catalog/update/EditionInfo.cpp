/*
 * Reads and writes a catalogue folder's edition file as an ini "[edition]" section, and builds the
 * caption shown for an edition. ReadEditionInfo returns whatever fields it could read, clears
 * invalid ones, and reports the last problem found. EditionInfoText writes the same keys back,
 * skipping empty values.
 */
#include "EditionInfo.h"

#include "EditionManifest.h"
#include "EditionSigning.h"
#include "common/Errors.h"
#include "common/IniFile.h"

#include <QDir>
#include <QFileInfo>

EditionInfo ReadEditionInfo(const QString& folder, QString* problem) {
    EditionInfo info;
    QString why;
    // The guard writes `why` on every return, including the early one for a missing file, where it
    // stays empty. Only the last problem found survives.
    const auto report = qScopeGuard([&] {
        if (problem)
            *problem = why;
    });
    const QString path = QDir(folder).filePath(QLatin1String(kEditionFileName));
    if (!QFileInfo(path).isFile())
        return info;
    try {
        const IniFile ini(path, QByteArrayLiteral("UTF-8"));
        const QString section = QStringLiteral("edition");
        info.catalogue = ini.ReadString(section, QStringLiteral("catalogue"));
        if (!IsCatalogueName(info.catalogue)) {
            why = QStringLiteral("%1: недопустимое имя каталога «%2»").arg(path, info.catalogue);
            info.catalogue.clear();
        }
        // Defaults to "0"; text that does not parse, or a negative number such as "-3", gives 0
        // and a problem.
        const QString number = ini.ReadString(section, QStringLiteral("number"), QStringLiteral("0"));
        bool ok = false;
        info.number = number.toInt(&ok);
        if (!ok || info.number < 0) {
            why = QStringLiteral("%1: недопустимый номер выпуска «%2»").arg(path, number);
            info.number = 0;
        }
        info.date = QDate::fromString(ini.ReadString(section, QStringLiteral("date")), Qt::ISODate);
        info.title = ini.ReadString(section, QStringLiteral("title"));
        const QString key = ini.ReadString(section, QStringLiteral("key"));
        // A key text that is present but cannot be parsed leaves info.key empty and reports the
        // first 60 characters.
        info.key = EditionSigning::ParsePublicKeyText(key);
        if (!key.isEmpty() && info.key.isEmpty())
            why = QStringLiteral("%1: ключ «%2» не разобран").arg(path, key.left(60));
        info.address = ini.ReadString(section, QStringLiteral("address"));
    } catch (const ECatalogError& e) {
        why = e.message();
    }
    return info;
}

// number is always written, even as "0"; an invalid date converts to empty text and is left out.
QByteArray EditionInfoText(const EditionInfo& info) {
    QByteArray text = QByteArrayLiteral(
        "; The catalogue's edition and whom it trusts for newer ones. Written by KalveroCatalogBuilder.\n"
        "[edition]\n");
    auto line = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            text += QByteArray(key) + '=' + value.toUtf8() + '\n';
    };
    line("catalogue", info.catalogue);
    line("number", QString::number(info.number));
    line("date", info.date.toString(Qt::ISODate));
    line("title", info.title);
    line("key", EditionSigning::PublicKeyText(info.key));
    line("address", info.address);
    return text;
}

// No valid date gives an empty caption; number 0 gives the caption without a number.
QString EditionCaption(const EditionInfo& info) {
    if (!info.date.isValid())
        return {};
    const QString date = info.date.toString(QStringLiteral("dd.MM.yyyy"));
    return info.number > 0 ? QStringLiteral("Выпуск %1 от %2").arg(info.number).arg(date)
                           : QStringLiteral("Выпуск от %1").arg(date);
}
