#include "SeatUsers.h"

#include "CatalogSource.h"
#include "IscStatus.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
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

// The server's answer to a request, read until it has nothing more to say; `item` is what is asked for
// (isc_info_svc_line for an action's messages, isc_info_svc_get_users for a user list). Each piece of the
// answer goes to `take`. An empty text when all went well, the client's message otherwise.
QString runService(isc_svc_handle& handle, const std::vector<char>& spb, char item,
                   const std::function<void(const char*, int)>& take = {}) {
    ISC_STATUS_ARRAY s{};
    if (isc_service_start(s, &handle, nullptr, short(spb.size()), const_cast<char*>(spb.data())))
        return IscStatusText(s);
    char query[] = {item};
    char answer[16384];
    for (;;) {
        if (isc_service_query(s, &handle, nullptr, 0, nullptr, sizeof query, query, sizeof answer, answer))
            return IscStatusText(s);
        if (answer[0] != item)
            break;
        const int length = isc_vax_integer(answer + 1, 2);
        if (length == 0 || length > int(sizeof answer) - 3)
            break;
        if (take)
            take(answer + 3, length);
    }
    return QString();
}

// Whether a user list (isc_info_svc_get_users) holds the name: clusters of a tag and a value, the names
// with a two-byte length, the numbers four bytes long.
bool listNames(const char* data, int length, const QByteArray& name) {
    int i = 0;
    while (i < length) {
        const char tag = data[i++];
        switch (tag) {
        case isc_spb_sec_username:
        case isc_spb_sec_firstname:
        case isc_spb_sec_middlename:
        case isc_spb_sec_lastname:
        case isc_spb_sec_groupname:
        case isc_spb_sec_password: {
            if (i + 2 > length)
                return false;
            const int size = isc_vax_integer(data + i, 2);
            i += 2;
            if (i + size > length)
                return false;
            if (tag == isc_spb_sec_username &&
                QByteArray(data + i, size).compare(name, Qt::CaseInsensitive) == 0)
                return true;
            i += size;
            break;
        }
        case isc_spb_sec_userid:
        case isc_spb_sec_groupid:
        case isc_spb_sec_admin:
            i += 4;
            break;
        default:
            return false; // a tag of a later server: the rest cannot be read
        }
    }
    return false;
}
} // namespace

SeatUserChange AddSeatUser(const QString& server, const QString& user, const QString& password,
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
        throw BuildError(
            QStringLiteral("cannot reach the service manager of %1: %2").arg(server, IscStatusText(status)));
    // Asked first, not told by a failed add: Firebird 3 answers an existing user with a key violation in its
    // security database, whose wording says nothing about users.
    bool exists = false;
    std::vector<char> display{char(isc_action_svc_display_user)};
    append(display, char(isc_spb_sec_username), name, true);
    QString failure =
        runService(handle, display, char(isc_info_svc_get_users),
                   [&](const char* data, int length) { exists = exists || listNames(data, length, name); });
    if (failure.isEmpty()) {
        std::vector<char> change{char(exists ? isc_action_svc_modify_user : isc_action_svc_add_user)};
        append(change, char(isc_spb_sec_username), name, true);
        append(change, char(isc_spb_sec_password), secret, true);
        failure = runService(handle, change, char(isc_info_svc_line));
    }
    isc_service_detach(status, &handle);
    if (!failure.isEmpty())
        throw BuildError(QStringLiteral("cannot %1 the seat user %2 on %3: %4")
                             .arg(QLatin1String(exists ? "change the password of" : "create"),
                                  QString::fromUtf8(name), server, failure));
    return exists ? SeatUserChange::PasswordChanged : SeatUserChange::Added;
}
