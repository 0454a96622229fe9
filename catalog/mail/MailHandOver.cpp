/*
 * Finds the desktop's default handler for mailto links and starts it with xdg-open, either waiting
 * in place (MailtoHandler, Open) or asynchronously through TMailHandOver. On Unix other than
 * macOS, Start asks xdg-mime for the default and, when xdg-mime cannot start, reads the
 * mimeapps.list files instead. HandlerKnown then launches xdg-open, and a single-shot timer
 * decides the outcome: a mail program still running after waitMs counts as taken. Finish acts once
 * per Start, guarded by m_running, and emits Finished queued; on other systems QDesktopServices
 * opens the URL directly.
 */
#include "MailHandOver.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace {

const QString kMailtoType = QStringLiteral("x-scheme-handler/mailto");

// A variable that is set but empty counts as unset.
QString envOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// Home data directory first, then the system ones; with both variables unset this gives
// ~/.local/share, /usr/local/share/ and /usr/share/.
QStringList dataDirs() {
    QStringList dirs{envOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"))};
    dirs += envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share/:/usr/share/"))
                .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

// Where xdg-open looks for a desktop file: applications/<name>, or vendor-app.desktop as vendor/app.desktop.
bool desktopFileExists(const QString& name) {
    QString nested = name;
    // Only the first dash becomes a slash: "vendor-mail-app.desktop" is also looked for as
    // "vendor/mail-app.desktop".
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
    // Searched in order: the user's config directory, the system config directories, then each
    // data directory's applications folder; the first match wins.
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
            // Each section header resets inDefaults, so only entries under [Default Applications]
            // count.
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

// If xdg-mime cannot start, the mimeapps.list files are read instead. A query still running after
// 10 s yields no handler, and so does a name whose desktop file does not exist.
QString MailtoHandler() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), kMailtoType});
    if (!query.waitForStarted(5000))
        return handlerFromMimeappsLists();
    if (!query.waitForFinished(10000)) {
        // Killed and then briefly awaited so the process is reaped before the QProcess goes.
        query.kill();
        query.waitForFinished(1000);
        return QString();
    }
    const QString name = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0 || name.isEmpty())
        return QString();
    return desktopFileExists(name) ? name : QString();
}

// Blocks in a nested event loop until Finished arrives. Because Finished is queued, loop.exec is
// already running when it comes, even if Start finishes at once.
bool Open(const QString& mailtoUrl, int waitMs) {
    TMailHandOver handOver;
    QEventLoop loop;
    bool taken = false;
    QObject::connect(&handOver, &TMailHandOver::Finished, &loop, [&](bool answer) {
        taken = answer;
        loop.quit();
    });
    handOver.Start(mailtoUrl, waitMs);
    loop.exec();
    return taken;
}

} // namespace MailHandOver

TMailHandOver::TMailHandOver(QObject* parent) : QObject(parent) {
    m_wait.setSingleShot(true);
}

TMailHandOver::~TMailHandOver() {
    // A query still asking is of no use to anyone; a mail program that was started stays.
    if (m_query) {
        // Disconnected first, so the signals that kill triggers cannot reach this object while it
        // is being destroyed.
        m_query->disconnect(this);
        m_query->kill();
        m_query->waitForFinished(1000);
        delete m_query;
    }
    if (m_open)
        m_open->disconnect(this);
}

void TMailHandOver::Start(const QString& mailtoUrl, int waitMs) {
    // A second Start while one is running is ignored.
    if (m_running)
        return;
    m_running = true;
    m_url = mailtoUrl;
    m_waitMs = waitMs;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    m_query = new QProcess(this);
    connect(m_query, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a failed start falls back to the mimeapps lists; other errors are left to the
        // finished signal or the timer.
        if (error != QProcess::FailedToStart)
            return;
        m_wait.stop();
        // deleteLater, because this runs inside the process's own signal.
        m_query->deleteLater();
        HandlerKnown(handlerFromMimeappsLists());
    });
    connect(m_query, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        m_wait.stop();
        const QString name = QString::fromLocal8Bit(m_query->readAllStandardOutput()).trimmed();
        m_query->deleteLater();
        const bool ok = status == QProcess::NormalExit && exitCode == 0 && !name.isEmpty();
        HandlerKnown(ok && desktopFileExists(name) ? name : QString());
    });
    m_wait.callOnTimeout(this, [this] {
        // A query that hangs: no handler known.
        if (m_query && m_query->state() != QProcess::NotRunning) {
            m_query->disconnect(this);
            m_query->kill();
            m_query->deleteLater();
            Finish(false);
        }
    });
    m_query->start(QStringLiteral("xdg-mime"),
                   {QStringLiteral("query"), QStringLiteral("default"), kMailtoType});
    // The timer first bounds the query; HandlerKnown reuses it for waitMs.
    m_wait.start(10000);
#else
    Finish(QDesktopServices::openUrl(QUrl(mailtoUrl, QUrl::StrictMode)));
#endif
}

void TMailHandOver::HandlerKnown(const QString& handler) {
    if (handler.isEmpty()) {
        Finish(false);
        return;
    }
    // Parented to the application, so a mail program still running after the wait is not ended with the
    // hand-over; it goes once it has finished.
    m_open = new QProcess(QCoreApplication::instance());
    QProcess* open = m_open;
    // The process deletes itself when it ends or fails to start, whether or not the hand-over
    // still exists.
    connect(open, &QProcess::finished, open, &QObject::deleteLater);
    connect(open, &QProcess::errorOccurred, open, [open](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            open->deleteLater();
    });
    connect(open, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Finish(false);
    });
    connect(open, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        // An exit within waitMs counts as taken only with a normal exit and code 0.
        Finish(status == QProcess::NormalExit && exitCode == 0);
    });
    // Drops the query's timeout handler, so the timer now means only that the mail program is
    // still running after waitMs.
    m_wait.disconnect();
    m_wait.callOnTimeout(this, [this] { Finish(true); });
    open->start(QStringLiteral("xdg-open"), {m_url});
    m_wait.start(m_waitMs);
}

void TMailHandOver::Finish(bool taken) {
    if (!m_running)
        return;
    m_running = false;
    m_wait.stop();
    // A mail program that ends after this can no longer call Finish.
    if (m_open)
        m_open->disconnect(this);
    m_open = nullptr;
    // Queued: a process that failed to start may report inside Start itself.
    QMetaObject::invokeMethod(
        this, [this, taken] { emit Finished(taken); }, Qt::QueuedConnection);
}
