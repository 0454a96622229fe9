#pragma once

// A virtual X server of a test's own and a look at the windows a process shows on it (the tests' one helper
// for X displays). The test target links
// PkgConfig::XCB.

#include <QFile>
#include <QList>
#include <QProcess>
#include <QSize>
#include <QString>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace TestSupport {

// A virtual X server of the test's own on a free display, open to every local user (-ac): the second user's
// catalogue must reach it too. Stopped by its pid.
class XServer {
public:
    // Xvfb takes the display number itself (-displayfd): it claims a number by its lock file and tells it
    // once it accepts clients, so tests running side by side never pick the same number between look and
    // start.
    bool start() {
        m_process = std::make_unique<QProcess>();
        m_process->start(QStringLiteral("Xvfb"),
                         {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-ac"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_process->waitForStarted())
            return false;
        QByteArray told;
        while (!told.contains('\n') && m_process->state() == QProcess::Running)
            if (m_process->waitForReadyRead(30000))
                told += m_process->readAllStandardOutput();
            else if (m_process->state() == QProcess::Running)
                break; // no answer in half a minute: no display
        bool ok = false;
        const int number = told.trimmed().toInt(&ok);
        if (!ok) {
            kill();
            return false;
        }
        m_display = QStringLiteral(":%1").arg(number);
        return true;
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

// A look at the windows as the window system sees them, on the named display (the test's own by default).
class XDisplay {
public:
    explicit XDisplay(const QString& display = QString())
        : m_c(xcb_connect(display.isEmpty() ? nullptr : display.toLocal8Bit().constData(), nullptr)) {}
    ~XDisplay() { xcb_disconnect(m_c); }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    bool ok() const { return !xcb_connection_has_error(m_c); }

    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root; }
    QList<xcb_window_t> Children(xcb_window_t w) {
        QList<xcb_window_t> kids;
        if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr)) {
            const xcb_window_t* first = xcb_query_tree_children(tree);
            kids = QList<xcb_window_t>(first, first + xcb_query_tree_children_length(tree));
            free(tree);
        }
        return kids;
    }
    // Windows with exactly this _NET_WM_NAME whose _NET_WM_PID is `pid`, anywhere in the tree.
    QList<xcb_window_t> Windows(const QString& title, qint64 pid) {
        QList<xcb_window_t> found, level{Root()};
        while (!level.isEmpty()) {
            QList<xcb_window_t> next;
            for (xcb_window_t w : level)
                next += Children(w);
            for (xcb_window_t w : next)
                if (QString::fromUtf8(Property(w, "_NET_WM_NAME")) == title &&
                    Cardinal(w, "_NET_WM_PID") == pid)
                    found.append(w);
            level = next;
        }
        return found;
    }
    QByteArray Property(xcb_window_t w, const char* name) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        QByteArray bytes;
        if (r)
            bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                               xcb_get_property_value_length(r));
        free(r);
        return bytes;
    }
    qint64 Cardinal(xcb_window_t w, const char* name) {
        const QByteArray bytes = Property(w, name);
        return bytes.size() == 4 ? qint64(*reinterpret_cast<const quint32*>(bytes.constData())) : -1;
    }
    QSize Size(xcb_window_t w) {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
        const QSize size = g ? QSize(g->width, g->height) : QSize();
        free(g);
        return size;
    }
    bool Viewable(xcb_window_t w) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return viewable;
    }

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, strlen(name), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : 0;
        free(r);
        return atom;
    }

protected:
    xcb_connection_t* m_c;
};

// How many top-level windows of the process are mapped and viewable on the display (no window manager runs,
// so top-level windows are the root's children); with `minWidth`, only windows at least that wide: the
// main window is, a message box is not. -1 when the display does not answer.
inline int ViewableWindows(const QString& display, qint64 pid, int minWidth = 0) {
    XDisplay x(display);
    if (!x.ok())
        return -1;
    int count = 0;
    for (xcb_window_t w : x.Children(x.Root()))
        if (x.Cardinal(w, "_NET_WM_PID") == pid && x.Viewable(w) && x.Size(w).width() >= minWidth)
            ++count;
    return count;
}

// The catalogue's main window is on screen: at least this wide, which a message box is not.
inline bool MainWindowShown(const QString& display, qint64 pid) {
    constexpr int kMainWindowWidth = 1000;
    return ViewableWindows(display, pid, kMainWindowWidth) > 0;
}

} // namespace TestSupport
