/*
 * Turns an engine's error text into a message for the user in Russian. A local file is checked for
 * damage first; otherwise the first phrase of kCauses found in the message, ignoring case, picks
 * the reason, and a generic reason stands when none matches. A server connection gets wording that
 * names the server and the catalogue as configured. A local file is named with native separators.
 */
#include "OpenFailure.h"

#include "ConnectionLost.h"

#include <QDir>

namespace {

// The engine's messages name the cause in fixed English phrases (Firebird's, then MySQL's and ODBC's); the
// first phrase found decides.
struct Cause {
    const char* phrase;
    const char* reason;
};
// The order matters only when one message holds several phrases; the earlier entry wins.
constexpr Cause kCauses[] = {
    {"No such file or directory", "Файл каталога не найден."},
    {"Permission denied", "Нет прав на чтение файла каталога."},
    {"no permission for read-write access", "Каталог лежит на носителе только для чтения, а сам файл не "
                                            "переведён в режим только для чтения."},
    {"Wrong ODS version", "Файл создан другой версией сервера баз данных."},
    {"user name and password are not defined", "Сервер не принял имя пользователя или пароль."},
    {"Access denied for user", "Сервер не принял имя пользователя или пароль."},
    {"Login failed", "Сервер не принял имя пользователя или пароль."},
    {"Unable to complete network request", "Сервер не отвечает."},
    {"Can't connect to", "Сервер не отвечает."},
    {"Connection refused", "Сервер не отвечает."},
};

} // namespace

QString OpenFailureText(const QString& engineMessage, const QString& database, const QString& server) {
    const QString file = QDir::toNativeSeparators(database);
    // The damaged-file wording applies only without a server, where the file is read inside this
    // process.
    if (server.isEmpty() && SaysFileIsDamaged(engineMessage))
        return QStringLiteral("Файл каталога повреждён или не читается: %1").arg(file);
    QString reason = QStringLiteral("Ошибка базы данных (подробности ниже).");
    for (const Cause& c : kCauses) {
        if (engineMessage.contains(QLatin1String(c.phrase), Qt::CaseInsensitive)) {
            reason = QString::fromUtf8(c.reason);
            break;
        }
    }
    if (!server.isEmpty())
        return QStringLiteral("Не удалось подключиться к серверу базы данных %1 (каталог «%2»).\n%3")
            .arg(server, database, reason);
    return QStringLiteral("Не удалось открыть каталог «%1».\n%2").arg(file, reason);
}
