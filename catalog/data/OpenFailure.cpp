#include "OpenFailure.h"

namespace {

// The engine's messages name the cause in fixed English phrases (Firebird's, then MySQL's and ODBC's); the
// first phrase found decides.
struct Cause {
    const char* phrase;
    const char* reason;
};
constexpr Cause kCauses[] = {
    {"No such file or directory", "Файл каталога не найден."},
    {"Permission denied", "Нет прав на чтение файла каталога."},
    {"no permission for read-write access", "Каталог лежит на носителе только для чтения, а сам файл не "
                                            "переведён в режим только для чтения."},
    {"is not a valid database", "Файл повреждён или не является каталогом."},
    {"database file appears corrupt", "Файл повреждён или не является каталогом."},
    {"File size is less than expected", "Файл повреждён или не является каталогом."},
    {"consistency check", "Файл повреждён или не является каталогом."},
    {"Wrong ODS version", "Файл создан другой версией сервера баз данных."},
    {"unsupported on-disk structure", "Файл создан другой версией сервера баз данных."},
    {"user name and password are not defined", "Сервер базы данных не принял имя пользователя или пароль."},
    {"Access denied for user", "Сервер базы данных не принял имя пользователя или пароль."},
    {"Login failed", "Сервер базы данных не принял имя пользователя или пароль."},
    {"Unable to complete network request", "Сервер базы данных не отвечает."},
    {"Can't connect to", "Сервер базы данных не отвечает."},
    {"Connection refused", "Сервер базы данных не отвечает."},
};

} // namespace

QString OpenFailureText(const QString& engineMessage, const QString& database) {
    QString reason = QStringLiteral("Ошибка базы данных (подробности ниже).");
    for (const Cause& c : kCauses) {
        if (engineMessage.contains(QLatin1String(c.phrase), Qt::CaseInsensitive)) {
            reason = QString::fromUtf8(c.reason);
            break;
        }
    }
    return QStringLiteral("Не удалось открыть каталог «%1».\n%2").arg(database, reason);
}
