/*
 * Finds the desktop's mailto: handler and opens a mailto: URL through it. MailtoHandler asks
 * xdg-mime and reads mimeapps.list only when xdg-mime cannot start. It accepts a name only if that
 * .desktop file exists under an applications folder of the XDG data dirs. On Unix other than
 * macOS, Open requires such a handler, runs xdg-open and judges by its exit status; elsewhere
 * QDesktopServices decides. Both block the calling thread while they wait.
 */
#include "MailHandOver.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace {

const QString kMailtoType = QStringLiteral("x-scheme-handler/mailto");

// An unset variable and a set but empty one both give the fallback.
QString envOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// The user's data folder comes first, then the system ones in the listed order; empty entries are
// dropped, so "/a::/b" gives two folders.
QStringList dataDirs() {
    QStringList dirs{envOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"))};
    dirs += envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share/:/usr/share/"))
                .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

// Where xdg-open looks for a desktop file: applications/<name>, or vendor-app.desktop as vendor/app.desktop.
bool desktopFileExists(const QString& name) {
    // Only the first dash becomes a slash: "org-gnome-x.desktop" is also looked for as
    // "org/gnome-x.desktop".
    QString nested = name;
    const qsizetype dash = nested.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        nested[dash] = QLatin1Char('/');
    for (const QString& dir : dataDirs()) {
        const QString apps = dir + QStringLiteral("/applications/");
        if (QFile::exists(apps + name) || QFile::exists(apps + nested))
            return true;
    }
    return false;
}

// The first entry for the type in [Default Applications] of the mimeapps.list files, in XDG order.
QString handlerFromMimeappsLists() {
    // Search order: user config, system config dirs, then each data folder's applications. The
    // first file with a usable entry wins.
    QStringList dirs{envOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"))};
    dirs += envOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& dir : dataDirs())
        dirs << dir + QStringLiteral("/applications");
    const QString prefix = kMailtoType + QLatin1Char('=');
    for (const QString& dir : dirs) {
        QFile file(dir + QStringLiteral("/mimeapps.list"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        bool inDefaults = false;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            // Any section header resets the flag, so entries count only inside [Default
            // Applications].
            if (line.startsWith(QLatin1Char('[')))
                inDefaults = line == QLatin1String("[Default Applications]");
            else if (inDefaults && line.startsWith(prefix))
                for (const QString& app : line.mid(prefix.size()).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    if (desktopFileExists(app))
                        return app;
        }
    }
    return QString();
}

} // namespace

namespace MailHandOver {

QString MailtoHandler() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), kMailtoType});
    // Failing to start is taken to mean xdg-mime is missing, so the files are read instead.
    if (!query.waitForStarted(5000))
        return handlerFromMimeappsLists();
    // A hung query is killed and counts as no handler; the files are not tried then.
    if (!query.waitForFinished(10000)) {
        query.kill();
        query.waitForFinished(1000);
        return QString();
    }
    const QString name = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    // A crash, a nonzero exit or empty output all mean no handler is registered.
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0 || name.isEmpty())
        return QString();
    return desktopFileExists(name) ? name : QString();
}

bool Open(const QString& mailtoUrl, int waitMs) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a handler xdg-open is never started, so nothing falls back to a browser.
    if (MailtoHandler().isEmpty())
        return false;
    // Parented to the application, so a mail program still running after the wait is not killed with it.
    auto* open = new QProcess(QCoreApplication::instance());
    open->start(QStringLiteral("xdg-open"), {mailtoUrl});
    if (!open->waitForStarted(5000)) {
        delete open;
        return false;
    }
    // Still running after waitMs counts as taken, and the process deletes itself when it ends. A
    // waitMs of 0 returns true at once for any opener that has not yet exited.
    if (!open->waitForFinished(waitMs)) {
        QObject::connect(open, &QProcess::finished, open, &QObject::deleteLater);
        return true;
    }
    // A crash or a nonzero exit code means the handler refused the address.
    const bool ok = open->exitStatus() == QProcess::NormalExit && open->exitCode() == 0;
    delete open;
    return ok;
#else
    // The URL is already percent-encoded and is parsed in strict mode, so QUrl does not rewrite
    // it.
    return QDesktopServices::openUrl(QUrl(mailtoUrl, QUrl::StrictMode));
#endif
}

} // namespace MailHandOver
