#include "DatabaseAddress.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The name must begin and end with a letter or digit; a single character such as "a" matches
// because the inner group is optional.
bool IsHostName(const QString& host) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9_.-]*[A-Za-z0-9])?$"));
    return name.match(host).hasMatch();
}

// A loose test: any run of hex digits, colons and dots that holds at least one colon, so "::1" and
// "fe80::1" pass.
bool IsIpv6Address(const QString& host) {
    static const QRegularExpression address(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    return host.contains(QLatin1Char(':')) && address.match(host).hasMatch();
}

// Firebird reads a service name from services(5) in place of a number.
bool IsServiceName(const QString& port) {
    static const QRegularExpression service(QStringLiteral("^[A-Za-z][A-Za-z0-9_-]*$"));
    return service.match(port).hasMatch();
}

DatabaseAddress Refused(QString reason) {
    DatabaseAddress a;
    a.kind = DatabaseAddress::Kind::Refused;
    a.reason = std::move(reason);
    return a;
}

// A server's address from its parts: the host (brackets taken off), the port as written, the path.
DatabaseAddress Server(QString host, const QString& port, const QString& path) {
    // Brackets come off only when both ends have them: "[::1]" becomes "::1".
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (!(IsHostName(host) || IsIpv6Address(host)))
        return Refused(QStringLiteral("«%1» не имя и не адрес сервера").arg(host));
    if (!port.isEmpty()) {
        bool number = false;
        // Digits are told apart from a service name by their characters. For example, "3050"
        // passes, while "0" and "99999" are refused as out of range. A digit string too long for
        // toLongLong fails the conversion and is refused the same way. "gds_db" goes to the
        // service-name check, and "30a" fails it.
        const qlonglong value = port.toLongLong(&number);
        const bool digits =
            !port.isEmpty() && std::all_of(port.begin(), port.end(), [](QChar c) { return c.isDigit(); });
        if (digits && (!number || value < 1 || value > 65535))
            return Refused(QStringLiteral("порт %1 вне допустимых значений 1–65535").arg(port));
        if (!digits && !IsServiceName(port))
            return Refused(QStringLiteral("«%1» не номер порта и не имя службы").arg(port));
    }
    if (path.isEmpty())
        return Refused(QStringLiteral("после адреса сервера %1 не указан файл базы").arg(host));
    DatabaseAddress a;
    a.kind = DatabaseAddress::Kind::Server;
    a.host = host;
    a.port = port;
    a.path = path;
    return a;
}

// "inet://host[:port]/path" with "[...]" around an IPv6 host.
DatabaseAddress FromUrl(const QString& rest) {
    // The first slash ends the authority, so in "[::1]:3050/db" the authority is "[::1]:3050" and
    // the path is "db".
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return Refused(QStringLiteral("после адреса сервера не указан файл базы"));
    const QString authority = rest.left(slash);
    QString host = authority;
    QString port;
    // A colon counts as the port separator only after the closing bracket. In "[::1]:3050",
    // bracket is 4 and colon is 5, giving port "3050". In "[::1]", colon 3 is before bracket 4, so
    // there is no port. Without brackets, bracket is -1 and the last colon always splits.
    const qsizetype bracket = authority.lastIndexOf(QLatin1Char(']'));
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    if (colon > bracket) {
        host = authority.left(colon);
        port = authority.mid(colon + 1);
        if (port.isEmpty())
            return Refused(QStringLiteral("после «:» не указан порт"));
    }
    // An opening bracket without a closing one, or a closing one without an opening one, is
    // refused.
    if (authority.startsWith(QLatin1Char('[')) != (bracket >= 0))
        return Refused(QStringLiteral("скобки вокруг адреса сервера не закрыты"));
    return Server(host, port, rest.mid(slash + 1));
}

} // namespace

QString DatabaseAddress::Described() const {
    // Example: host "::1" with no port gives "[::1], порт 3050".
    const QString shownHost = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1, порт %2")
        .arg(shownHost, port.isEmpty() ? QString::number(kFirebirdDefaultPort) : port);
}

DatabaseAddress ParseDatabaseName(const QString& name) {
    static const QRegularExpression protocol(QStringLiteral("^([A-Za-z][A-Za-z0-9]*)://"));
    if (const QRegularExpressionMatch m = protocol.match(name); m.hasMatch()) {
        const QString scheme = m.captured(1).toLower();
        if (scheme == QLatin1String("inet") || scheme == QLatin1String("inet4") ||
            scheme == QLatin1String("inet6"))
            return FromUrl(name.mid(m.capturedLength()));
        return Refused(QStringLiteral("соединение «%1://» не поддерживается; сервер указывают как "
                                      "«сервер/порт:путь» или «inet://сервер:порт/путь»")
                           .arg(m.captured(1)));
    }
    // The literal is two backslashes, the start of a named pipe name.
    if (name.startsWith(QLatin1String("\\\\")))
        return Refused(QStringLiteral("именованные каналы Windows («\\\\сервер\\...») не поддерживаются; "
                                      "сервер указывают как «сервер/порт:путь»"));
    // Trace "[::1]/3050:/db": close is 4 and host "[::1]" keeps its brackets for Server to strip.
    // rest is "/3050:/db", its colon is at 5, so port is "3050", rest becomes ":/db" and the path
    // is "/db".
    if (name.startsWith(QLatin1Char('['))) { // "[address]", "[address]/port", then ":path"
        const qsizetype close = name.indexOf(QLatin1Char(']'));
        if (close < 0)
            return Refused(QStringLiteral("скобки вокруг адреса сервера не закрыты"));
        const QString host = name.left(close + 1);
        QString rest = name.mid(close + 1);
        QString port;
        if (rest.startsWith(QLatin1Char('/'))) {
            const qsizetype colon = rest.indexOf(QLatin1Char(':'));
            if (colon < 0)
                return Refused(QStringLiteral("после адреса сервера не указан файл базы"));
            port = rest.mid(1, colon - 1);
            if (port.isEmpty())
                return Refused(QStringLiteral("после «/» не указан порт"));
            rest = rest.mid(colon);
        }
        if (!rest.startsWith(QLatin1Char(':')))
            return Refused(QStringLiteral("после адреса сервера в скобках ожидается «:» и файл базы"));
        return Server(host, port, rest.mid(1));
    }

    // Kind defaults to LocalFile, so returning local means the name is a file path as it stands.
    DatabaseAddress local;
    local.path = name;
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return local;
    // An IPv6 address outside brackets: its colons cannot be told from the one before the path.
    const qsizetype separator = name.indexOf(QRegularExpression(QStringLiteral("[/\\\\]")));
    const QString head = name.left(separator < 0 ? name.size() : separator);
    static const QRegularExpression bareIpv6(QStringLiteral("^[0-9A-Fa-f:.]*(::|(:[0-9A-Fa-f.]*){3,})"));
    if (bareIpv6.match(head).hasMatch())
        return Refused(QStringLiteral("адрес IPv6 пишут в квадратных скобках: «[::1]:/путь/KALVERO.FDB» "
                                      "или «[::1]/3050:/путь/KALVERO.FDB»"));
    // A name such as ":/db" has an empty host.
    if (colon == 0)
        return Refused(QStringLiteral("перед «:» не указан сервер"));
    // One letter before the colon is a drive ("C:\Kalvero\KALVERO.FDB"), as Firebird reads it on Windows.
    if (colon == 1 && name.at(0).isLetter())
        return local;
    // A backslash before the colon marks a Windows path, which is read as a local file.
    QString host = name.left(colon);
    if (host.contains(QLatin1Char('\\')))
        return local;
    QString port;
    // "host/3050:/db" gives host "host" and port "3050". "/media/cd:rom/KALVERO.FDB" gives an
    // empty host before the slash, so it stays local.
    if (const qsizetype slash = host.indexOf(QLatin1Char('/')); slash >= 0) {
        // "host/port:path"; anything else with a "/" before the colon is a folder whose name holds ":".
        port = host.mid(slash + 1);
        host = host.left(slash);
        // Letters are allowed here; Server decides later whether the port is a number or a service
        // name.
        static const QRegularExpression portLike(QStringLiteral("^[A-Za-z0-9_-]+$"));
        if (host.isEmpty() || !portLike.match(port).hasMatch() || !IsHostName(host))
            return local;
    }
    // "host:/db" becomes Server("host", "", "/db"), with an empty port for the default.
    return Server(host, port, name.mid(colon + 1));
}
