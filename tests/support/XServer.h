#pragma once

// A virtual X server of a test's own and a look at the windows a process shows on it. The test target links
// PkgConfig::XCB.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace TestSupport {

// A virtual X server of the test's own on a free display, open to every local user (-ac): the second user's
// catalogue must reach it too. Stopped by its pid.
// A display number is taken while the X server named in its lock file runs. A server that was killed leaves
// its lock and socket behind, Xvfb itself clears such leftovers, so they do not count.
inline bool DisplayInUse(int n) {
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(n));
    if (!lock.open(QIODevice::ReadOnly))
        return QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)); // there, but not ours to read
    const qint64 pid = lock.readAll().trimmed().toLongLong();
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    // The number may have gone to another program since.
    QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
    return !name.open(QIODevice::ReadOnly) || name.readAll().startsWith('X');
}

class XServer {
public:
    bool start() {
        for (int n = 120; n < 400; ++n) {
            if (DisplayInUse(n))
                continue;
            m_display = QStringLiteral(":%1").arg(n);
            m_process = std::make_unique<QProcess>();
            m_process->start(QStringLiteral("Xvfb"), {m_display, QStringLiteral("-screen"),
                                                      QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                                      QStringLiteral("-ac"), QStringLiteral("-nolisten"),
                                                      QStringLiteral("tcp"), QStringLiteral("-noreset")});
            if (!m_process->waitForStarted())
                return false;
            for (int i = 0; i < 100 && m_process->state() == QProcess::Running; ++i) {
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                    return true;
                QThread::msleep(100);
            }
            m_process->kill(); // the display was taken meanwhile: try the next
            m_process->waitForFinished();
        }
        return false;
    }
    void kill() {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished();
        }
    }
    ~XServer() { kill(); }
    const QString& display() const { return m_display; }

private:
    QString m_display;
    std::unique_ptr<QProcess> m_process;
};

// How many top-level windows of the process are mapped and viewable on the display (no window manager runs,
// so top-level windows are the root's children); with `minWidth`, only windows at least that wide: the
// main window is, a message box is not.
inline int ViewableWindows(const QString& display, qint64 pid, int minWidth = 0) {
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return -1;
    }
    const char atomName[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof atomName - 1, atomName), nullptr);
    const xcb_atom_t netWmPid = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(atom);
    int count = 0;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_property_reply_t* p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, kids[i], netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool ours = p && xcb_get_property_value_length(p) == 4 &&
                              *static_cast<const uint32_t*>(xcb_get_property_value(p)) == uint32_t(pid);
            free(p);
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr);
            if (ours && a && a->map_state == XCB_MAP_STATE_VIEWABLE && g && g->width >= minWidth)
                ++count;
            free(a);
            free(g);
        }
        free(tree);
    }
    xcb_disconnect(c);
    return count;
}

// The catalogue's main window is on screen: at least this wide, which a message box is not.
inline bool MainWindowShown(const QString& display, qint64 pid) {
    constexpr int kMainWindowWidth = 1000;
    return ViewableWindows(display, pid, kMainWindowWidth) > 0;
}

} // namespace TestSupport
