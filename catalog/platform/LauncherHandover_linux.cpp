#include "LauncherHandover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The application's own X connection when it runs on X11, else one of our own to $DISPLAY.
class XConnection {
public:
    XConnection() {
        if (qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
            if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
                m_connection = x11->connection();
        }
        if (m_connection || qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        m_connection = xcb_connect(nullptr, nullptr);
        m_own = true;
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
        }
    }
    ~XConnection() {
        if (m_own && m_connection)
            xcb_disconnect(m_connection);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    xcb_connection_t* get() const { return m_connection; }

private:
    xcb_connection_t* m_connection = nullptr;
    bool m_own = false;
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 1, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

xcb_get_property_cookie_t AskProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    return xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
}

QByteArray PropertyBytes(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    QByteArray bytes;
    if (reply && reply->format == 8)
        bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return bytes;
}

qint64 PropertyCardinal(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    qint64 value = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    free(reply);
    return value;
}

QByteArray HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return QByteArray(name);
}

// A pidfd pins the process: once it is open, a reused pid cannot make us signal a stranger.
int OpenPidFd(qint64 pid) {
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
}

void Kill(qint64 pid) {
    const int fd = OpenPidFd(pid);
    if (fd >= 0) {
        if (LauncherHandover::IsLauncherProcess(pid))
            ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
        ::close(fd);
    } else if (errno != ESRCH) {
        ::kill(pid_t(pid), SIGKILL); // the process was checked just before
    }
}

} // namespace

namespace LauncherHandover {

std::optional<QList<qint64>> WindowOwners(const QString& title) {
    const XConnection connection;
    xcb_connection_t* c = connection.get();
    if (!c)
        return std::nullopt;
    const xcb_atom_t netWmName = Atom(c, "_NET_WM_NAME");
    const xcb_atom_t netWmPid = Atom(c, "_NET_WM_PID");

    // Breadth first over the whole tree, one round trip per level: hidden windows are searched as well.
    QList<xcb_window_t> level;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        level.append(it.data->root);
    QList<xcb_window_t> matches;
    while (!level.isEmpty()) {
        QList<xcb_query_tree_cookie_t> treeCookies;
        for (xcb_window_t w : level)
            treeCookies.append(xcb_query_tree(c, w));
        QList<xcb_window_t> children;
        for (const xcb_query_tree_cookie_t& cookie : treeCookies) {
            xcb_query_tree_reply_t* reply = xcb_query_tree_reply(c, cookie, nullptr);
            if (!reply)
                continue; // the window went away meanwhile
            const xcb_window_t* kids = xcb_query_tree_children(reply);
            children.append(QList<xcb_window_t>(kids, kids + xcb_query_tree_children_length(reply)));
            free(reply);
        }
        QList<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> names;
        for (xcb_window_t w : children)
            names.append({AskProperty(c, w, netWmName), AskProperty(c, w, XCB_ATOM_WM_NAME)});
        for (qsizetype i = 0; i < children.size(); ++i) {
            const QString utf8Name = QString::fromUtf8(PropertyBytes(c, names[i].first));
            const QString name = QString::fromLatin1(PropertyBytes(c, names[i].second));
            if (utf8Name.compare(title, Qt::CaseInsensitive) == 0 ||
                name.compare(title, Qt::CaseInsensitive) == 0)
                matches.append(children[i]);
        }
        level = children;
    }

    const QByteArray host = HostName();
    QList<qint64> owners;
    for (xcb_window_t w : matches) {
        const xcb_get_property_cookie_t pidCookie = AskProperty(c, w, netWmPid);
        const xcb_get_property_cookie_t machineCookie = AskProperty(c, w, XCB_ATOM_WM_CLIENT_MACHINE);
        const qint64 pid = PropertyCardinal(c, pidCookie);
        // A pid means something only on the host that wrote it.
        if (pid > 0 && PropertyBytes(c, machineCookie) == host && !owners.contains(pid))
            owners.append(pid);
    }
    return owners;
}

bool IsLauncherProcess(qint64 pid) {
    if (pid <= 0 || pid == qint64(getpid()))
        return false;
    struct stat info {};
    const QByteArray dir = QByteArray("/proc/") + QByteArray::number(pid);
    if (::stat(dir.constData(), &info) != 0 || info.st_uid != geteuid())
        return false;
    QString exe = QFile::symLinkTarget(QString::fromLatin1(dir + "/exe"));
    exe.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$"))); // the launcher was rebuilt meanwhile
    return !exe.isEmpty() && QFileInfo(exe).fileName().compare(LauncherTitle, Qt::CaseInsensitive) == 0;
}

} // namespace LauncherHandover

void TerminateLauncher() {
    const std::optional<QList<qint64>> owners = LauncherHandover::WindowOwners(LauncherTitle);
    QList<qint64> candidates = owners.value_or(QList<qint64>());
    // The launcher that started us says who it is; it counts also where no window of it can be looked up
    // (a Wayland session, no window system), under the same rule as every other candidate. Launchers are
    // never looked up by their name alone: that would end other sessions' launchers of this user.
    bool numeric = false;
    const qint64 starter = qEnvironmentVariableIntValue("KALVERO_LAUNCHER_PID", &numeric);
    if (numeric && !candidates.contains(starter))
        candidates.append(starter);
    for (qint64 pid : candidates) {
        if (LauncherHandover::IsLauncherProcess(pid))
            Kill(pid);
    }
}
