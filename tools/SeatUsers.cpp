#include "SeatUsers.h"

#include "CatalogSource.h"
#include "IscStatus.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>


#include <vector>

QString SeatUserName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    if (!plain.match(name).hasMatch())
        throw BuildError(QStringLiteral("\"%1\" is no seat user name: a letter, then letters, digits, \"_\" "
                                        "or \"$\", at most 31 characters")
                             .arg(name));
    return name.toUpper();
}

namespace {
void run(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw BuildError(QStringLiteral("%1: %2").arg(sql, q.lastError().text()));
}
} // namespace

void GrantReaderRole(QSqlDatabase& db, const QStringList& seatUsers) {
    QStringList users;
    for (const QString& u : seatUsers)
        users << SeatUserName(u);
    QStringList tables;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")))
            throw BuildError(q.lastError().text());
        while (q.next())
            tables << q.value(0).toString();
    }
    const QString role = QLatin1String(kReaderRole);
    run(db, QStringLiteral("CREATE ROLE %1").arg(role));
    // Names from the catalogue's own schema, quoted as stored.
    for (const QString& table : std::as_const(tables))
        run(db, QStringLiteral("GRANT SELECT ON \"%1\" TO ROLE %2").arg(table, role));
    for (const QString& user : std::as_const(users))
        run(db, QStringLiteral("GRANT %1 TO USER %2").arg(role, user));
}

namespace {
// A service parameter: tag, then the length in one byte (attach) or two (request), then the bytes.
void append(std::vector<char>& spb, char tag, const QByteArray& value, bool wideLength) {
    spb.push_back(tag);
    if (wideLength) {
        spb.push_back(char(value.size() & 0xff));
        spb.push_back(char((value.size() >> 8) & 0xff));
    } else {
        spb.push_back(char(value.size()));
    }
    spb.insert(spb.end(), value.begin(), value.end());
}
} // namespace

void AddSeatUser(const QString& server, const QString& user, const QString& password,
                 const QString& adminUser, const QString& adminPassword) {
    const QByteArray name = SeatUserName(user).toUtf8();
    const QByteArray secret = password.toUtf8();
    if (secret.isEmpty() || secret.size() > 255)
        throw BuildError(QStringLiteral("the seat's password must have 1 to 255 bytes"));
    std::vector<char> attach{char(isc_spb_version), char(isc_spb_current_version)};
    append(attach, char(isc_spb_user_name), adminUser.toUtf8(), false);
    append(attach, char(isc_spb_password), adminPassword.toUtf8(), false);
    const QByteArray service = (server + QStringLiteral(":service_mgr")).toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_svc_handle handle = 0;
    if (isc_service_attach(status, 0, service.constData(), &handle, short(attach.size()), attach.data()))
        throw BuildError(QStringLiteral("cannot reach the service manager of %1: %2").arg(server, IscStatusText(status)));
    const auto request = [&](char action) {
        std::vector<char> spb{action};
        append(spb, char(isc_spb_sec_username), name, true);
        append(spb, char(isc_spb_sec_password), secret, true);
        ISC_STATUS_ARRAY s{};
        if (isc_service_start(s, &handle, nullptr, short(spb.size()), spb.data()))
            return IscStatusText(s);
        // The request runs until the service has nothing more to say.
        char query[] = {char(isc_info_svc_line)};
        char answer[1024];
        for (;;) {
            if (isc_service_query(s, &handle, nullptr, 0, nullptr, sizeof query, query, sizeof answer, answer))
                return IscStatusText(s);
            if (answer[0] != char(isc_info_svc_line))
                break;
            const int length = isc_vax_integer(answer + 1, 2);
            if (length == 0)
                break;
        }
        return QString();
    };
    QString failure = request(char(isc_action_svc_add_user));
    if (!failure.isEmpty() && failure.contains(QLatin1String("already exists"), Qt::CaseInsensitive))
        failure = request(char(isc_action_svc_modify_user));
    isc_service_detach(status, &handle);
    if (!failure.isEmpty())
        throw BuildError(QStringLiteral("cannot create the seat user %1 on %2: %3")
                             .arg(QString::fromUtf8(name), server, failure));
}
