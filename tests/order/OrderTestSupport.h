#pragma once

// The ordering windows on a fixture catalogue, as the start sequence makes them (main window, message dialog,
// order form, overlay), with error boxes collected instead of shown; helpers to tick sizes like a customer,
// to run the modal order form without blocking, and a private XDG world with a recording mail program.
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "browser/PatternBrowser.h"
#include "browser/PatternDetailsView.h"
#include "common/uGlobal.h"
#include "data/uPDB.h"
#include "order/Basket.h"
#include "order/uZakaz.h"
#include "shell/uMain.h"
#include "widgets/KalveroApplication.h"
#include "widgets/uMesageDlg7.h"
#include "windows/uAbout.h"
#include "windows/uShadow.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace OrderTest {

// The small catalogue with two more sizes for "TM900 High Power", so that one pattern has four.
inline QMap<QString, QByteArray> Source() {
    QMap<QString, QByteArray> f = TestSupport::SmallCatalogSource();
    f[QStringLiteral("sizes.txt")] += TestSupport::Rows({
        "11|1|710/70R42|710/70-42|710|42|173D||TL||A11|1",
        "12|1|480/70R34|480/70-34|480|34|143D||TL||A12|1",
    });
    return f;
}

// The ordering windows with the main window.
class Windows final : public MainWindowFixture {
public:
    explicit Windows(const QString& catalog) : MainWindowFixture(catalog, true, WindowSet::WithOrdering) {}
};

// The basket the windows share.
inline TBasket& Basket() {
    return *fZakaz->Controls().grZakazView;
}

inline QStandardItemModel* Sizes() {
    return fMain->Controls().cxGrid1TableView1;
}

// The sizes row that holds the size id, -1 when the table does not show it.
inline int SizesRowOf(const QString& sizeId) {
    for (int r = 0; r < Sizes()->rowCount(); ++r)
        if (Sizes()->item(r, SizesColumn::SizeId)->text() == sizeId)
            return r;
    return -1;
}

inline bool Ticked(int sizesRow) {
    return Sizes()->item(sizesRow, SizesColumn::Tick)->checkState() == Qt::Checked;
}

// Clicks the check box of a sizes row with the mouse, where the customer sees it.
inline void ClickTick(int sizesRow) {
    QTableView* view = fMain->Controls().cxGrid1;
    // The view shows the sizes through a model that leaves the hidden columns out.
    const auto* shown = static_cast<const QAbstractProxyModel*>(view->model());
    const QModelIndex index = shown->mapFromSource(Sizes()->index(sizesRow, SizesColumn::Tick));
    view->scrollTo(index);
    // The box in the middle of the cell, where the customer sees it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

// The basket's key column in stored order.
inline QStringList BasketIds() {
    QStringList ids;
    for (int r = 0; r < fZakaz->Controls().grZakazView->rowCount(); ++r)
        ids << fZakaz->Controls().grZakazView->item(r, BasketColumn::SizeId)->text();
    return ids;
}

inline QString BasketCell(int row, int column) {
    return fZakaz->Controls().grZakazView->item(row, column)->text();
}

// Starts the order (open() must end in the form's modal loop), runs whileOpen inside that loop and closes the
// form afterwards if it is still open, so a failing check never leaves a test blocked. Returns whether the
// form was up as the modal window when whileOpen began.
inline bool RunOrder(const std::function<void()>& open, const std::function<void()>& whileOpen) {
    bool appeared = false;
    QTimer::singleShot(0, fZakaz, [&] {
        appeared = fZakaz->isVisible() && QApplication::activeModalWidget() == fZakaz;
        whileOpen();
        if (fZakaz->isVisible())
            fZakaz->reject();
    });
    open();
    return appeared;
}

// A private XDG world with a tiny mail program that records the address it is given; registered as the
// mailto handler or not.
class MailWorld {
public:
    MailWorld() {
        for (const char* d : {"home", "config", "data", "sysdata", "sysconfig"})
            QDir().mkpath(sub(QLatin1String(d)));
        qputenv("HOME", sub(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", sub(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", sub(QStringLiteral("sysconfig")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", sub(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", sub(QStringLiteral("sysdata")).toLocal8Bit());
        // xdg-open asks the handler only when a display is named; a real one (Xvfb) is kept.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("DISPLAY", ":0");
        for (const char* v : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                              "GNOME_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY", "BROWSER"})
            qunsetenv(v);
    }
    static bool Usable() { return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty(); }

    QString RecordFile() const { return sub(QStringLiteral("recorded.txt")); }
    QString PidFile() const { return sub(QStringLiteral("mail.pid")); }
    // A mail program that records the address and ends, or one that stays running (as a mail window does)
    // and leaves its pid in PidFile.
    void Register(bool staysRunning = false) {
        const QString script = sub(QStringLiteral("bin/record-mail"));
        QString text = QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(RecordFile());
        if (staysRunning)
            text += QStringLiteral("echo $$ > '%1'\nexec sleep 120\n").arg(PidFile());
        write(script, text.toUtf8(), true);
        write(sub(QStringLiteral("data/applications/kalvero-testmail.desktop")),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Test mail\nExec=%1 %u\n"
                             "MimeType=x-scheme-handler/mailto;\n")
                  .arg(script)
                  .toUtf8());
        write(sub(QStringLiteral("config/mimeapps.list")),
              "[Default Applications]\nx-scheme-handler/mailto=kalvero-testmail.desktop\n");
    }
    void Unregister() {
        // xdg-mime also finds a handler by the MimeType line of any desktop file.
        QFile::remove(sub(QStringLiteral("config/mimeapps.list")));
        QFile::remove(sub(QStringLiteral("data/applications/kalvero-testmail.desktop")));
        QFile::remove(RecordFile());
        QFile::remove(PidFile());
    }
    // The address the mail program was given, "" when it was not started.
    QString Recorded() const {
        QFile f(RecordFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QString sub(const QString& name) const { return m_dir.filePath(name); }
    static void write(const QString& path, const QByteArray& bytes, bool executable = false) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
    }
    QTemporaryDir m_dir;
};

// Decodes a mailto: address into its recipient and its header fields.
struct ParsedMailto {
    QString address;
    QMap<QString, QString> fields;
};
inline ParsedMailto ParseMailto(const QString& mailto) {
    ParsedMailto parsed;
    const QString rest = mailto.mid(QStringLiteral("mailto:").size());
    const qsizetype q = rest.indexOf(QLatin1Char('?'));
    parsed.address = QUrl::fromPercentEncoding(rest.left(q).toUtf8());
    for (const QString& pair : rest.mid(q + 1).split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        parsed.fields.insert(pair.left(eq), QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8()));
    }
    return parsed;
}

} // namespace OrderTest
