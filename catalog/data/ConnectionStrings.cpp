/*
 * Builds ADO connection strings for the two legacy engines and translates them into ODBC strings
 * for FreeTDS or MDBTools. The translation splits the ADO string into key/value pairs and picks
 * out the keys it needs by name, ignoring case. The provider then selects the MDBTools branch or
 * the SQL Server branch. Every value written into an ODBC string goes through odbcValue, so ";" or
 * "}" inside a value cannot end it or start another key.
 */
#include "ConnectionStrings.h"

#include <QList>
#include <QPair>

QString BuildMssqlConnectionString(const QString& password, const QString& userName, const QString& database,
                                   const QString& server) {
    // Values are concatenated as given, in this key order, each followed by ";".
    return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;Password=") + password +
           QLatin1String(";") + QLatin1String("User ID=") + userName + QLatin1String(";") +
           QLatin1String("Initial Catalog=") + database + QLatin1String(";") + QLatin1String("Data Source=") +
           server + QLatin1String(";");
}

QString FolderPart(const QString& path) {
    // The later of the last "\" and the last "/" marks the cut, so "C:\data/cat.mdb" gives
    // "C:\data/". A bare "cat.mdb" gives an empty string.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? QString() : path.left(cut + 1);
}

QString BuildAccessConnectionString(const QString& database, const QString& password) {
    QString s = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + database +
                QLatin1String(";") + QLatin1String("User ID=Admin;");
    if (!password.isEmpty())
        s += QLatin1String("Jet OLEDB:Database Password=") + password + QLatin1String(";");
    s += QLatin1String("Jet OLEDB:Create System Database=true;");
    // The workgroup file is named after the database's folder, so "C:\data\cat.mdb" uses
    // "C:\data\sys.mdw". Without a folder it is the bare name "sys.mdw".
    s += QLatin1String("Jet OLEDB:System database=") + FolderPart(database) + QLatin1String("sys.mdw;");
    s += QLatin1String("Jet OLEDB:Database Locking Mode=0;");
    return s;
}

namespace {

// "Key=Value;" pairs of an OLE DB string. OLE DB allows a value in double quotes; other values end at ";".
QList<QPair<QString, QString>> parsePairs(const QString& s) {
    QList<QPair<QString, QString>> pairs;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype eq = s.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString key = s.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        QString value;
        // A quoted value runs to the next double quote, and anything after that up to ";" is
        // dropped. An unclosed quote takes the rest of the string. For example, Password="a;b";X=1
        // yields a;b, then X.
        if (j < s.size() && s.at(j) == QLatin1Char('"')) {
            const qsizetype close = s.indexOf(QLatin1Char('"'), j + 1);
            value = s.mid(j + 1, (close < 0 ? s.size() : close) - j - 1);
            j = close < 0 ? s.size() : close + 1;
            const qsizetype semi = s.indexOf(QLatin1Char(';'), j);
            j = semi < 0 ? s.size() : semi + 1;
        } else {
            const qsizetype semi = s.indexOf(QLatin1Char(';'), j);
            value = s.mid(j, (semi < 0 ? s.size() : semi) - j);
            j = semi < 0 ? s.size() : semi + 1;
        }
        // Text between ";" and "=" that trims to nothing is skipped; parsing stops at the first
        // segment with no "=".
        if (!key.isEmpty())
            pairs.append({key, value});
        i = j;
    }
    return pairs;
}

// The first pair with a matching key wins, so a duplicate key later in the string is ignored; a
// missing key gives an empty string.
QString valueOf(const QList<QPair<QString, QString>>& pairs, const QString& key) {
    for (const auto& p : pairs)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return p.second;
    return QString();
}

// ODBC braces a value so that ";" inside it stays part of it; a "}" inside is doubled.
QString odbcValue(const QString& v) {
    // For example, a}b becomes {a}}b}, and an empty value becomes {}.
    QString escaped = v;
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

} // namespace

QString AdoToOdbcConnectionString(const QString& ado) {
    const auto pairs = parsePairs(ado);
    const QString provider = valueOf(pairs, QStringLiteral("Provider"));
    // Only the provider decides the branch; any provider other than these two is treated as SQL
    // Server.
    if (provider.startsWith(QLatin1String("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive) ||
        provider.startsWith(QLatin1String("Microsoft.ACE.OLEDB"), Qt::CaseInsensitive)) {
        QString s = QStringLiteral("DRIVER={MDBTools};DBQ=") +
                    odbcValue(valueOf(pairs, QStringLiteral("Data Source"))) + QLatin1String(";");
        const QString pwd = valueOf(pairs, QStringLiteral("Jet OLEDB:Database Password"));
        if (!pwd.isEmpty())
            s += QLatin1String("PWD=") + odbcValue(pwd) + QLatin1String(";");
        return s;
    }
    // SQL Server: "host", "host,port" or "host\instance" in Data Source.
    QString server = valueOf(pairs, QStringLiteral("Data Source"));
    QString port;
    // "db01,1433" splits into SERVER={db01} and PORT={1433}. "db01\inst" has no comma, so the
    // whole name, instance included, goes to SERVER and no PORT is written.
    const qsizetype comma = server.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    QString s = QStringLiteral("DRIVER={FreeTDS};SERVER=") + odbcValue(server) + QLatin1String(";");
    if (!port.isEmpty())
        s += QLatin1String("PORT=") + odbcValue(port) + QLatin1String(";");
    s += QLatin1String("DATABASE=") + odbcValue(valueOf(pairs, QStringLiteral("Initial Catalog"))) +
         QLatin1String(";");
    s += QLatin1String("UID=") + odbcValue(valueOf(pairs, QStringLiteral("User ID"))) + QLatin1String(";");
    s += QLatin1String("PWD=") + odbcValue(valueOf(pairs, QStringLiteral("Password"))) + QLatin1String(";");
    s += QLatin1String("TDS_Version=7.4;ClientCharset=UTF-8;");
    return s;
}
