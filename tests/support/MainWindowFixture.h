#pragma once

// The catalogue's windows on a fixture catalogue, as the start sequence makes them: the main window and the
// about window, and with the ordering windows also the message dialog, the order form and the overlay. The
// waits of the list's grow animation are instant and error boxes are collected instead of shown.
#include "TestSupport.h"
#include "browser/PatternBrowser.h"
#include "common/uGlobal.h"
#include "data/uPDB.h"
#include "order/Basket.h"
#include "order/uZakaz.h"
#include "shell/uMain.h"
#include "widgets/KalveroApplication.h"
#include "widgets/uMesageDlg7.h"
#include "windows/uAbout.h"
#include "windows/uShadow.h"

#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTableView>

// Makes a row of the pattern list current, as a click on it does, and lets the detail area lay out.
inline bool ChoosePattern(const QString& shownName) {
    const QAbstractItemModel* m = fMain->Controls().grPict->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 2).data().toString() == shownName) {
            fMain->Controls().grPict->setCurrentIndex(m->index(r, 2));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return true;
        }
    return false;
}

// A filter change's refresh waits in the event queue (so a burst of clicks makes one); runs it now.
inline void RunRequestedRefresh() {
    QCoreApplication::sendPostedEvents(fMain->Browser(), QEvent::MetaCall);
}

class MainWindowFixture {
public:
    enum class WindowSet { Main, WithOrdering };

    // The catalogue's folder and a fresh connection, as main() leaves them; then the windows, made in the
    // start sequence's order while AppStarted is false and each handed the basket and the windows it works
    // with. AppStarted is as asked afterwards.
    explicit MainWindowFixture(const QString& catalog, bool started = true,
                               WindowSet windows = WindowSet::Main)
        : m_ordering(windows == WindowSet::WithOrdering) {
        SetProgramDir(catalog);
        TPatternBrowser::SetAnimationPauseFunction([](int) {});
        TKalveroApplication::SetErrorBoxHook([this](const QString& m) { errors << m; });
        ReleaseDatabaseModule();
        InitDatabaseModule();
        AppStarted = false;
        fMain = new TfMain(basket);
        if (m_ordering) {
            CreateMesageDlg();
            fZakaz = new TfZakaz(basket, fMain);
        }
        fAbout = new TfAbout;
        if (m_ordering)
            fShadow = new TfShadow;
        fMain->SetPeers({fAbout, fZakaz, fShadow});
        AppStarted = started;
        fMain->resize(1400, 900);
    }
    ~MainWindowFixture() {
        if (m_ordering)
            TfMesageDlg::SetShownHook({});
        // The order form goes before the main window, its host.
        if (m_ordering)
            delete fZakaz;
        delete fMain;
        if (m_ordering)
            DestroyMesageDlg();
        delete fAbout;
        if (m_ordering)
            delete fShadow;
        TKalveroApplication::SetErrorBoxHook({});
        AppStarted = false;
    }
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    // The pattern list as the grid shows it: "maker|shown name" per row.
    static QStringList ListedPatterns() {
        QStringList rows;
        const QAbstractItemModel* m = fMain->Controls().grPict->model();
        for (int r = 0; r < m->rowCount(); ++r)
            rows << m->index(r, 1).data().toString() + QLatin1Char('|') + m->index(r, 2).data().toString();
        return rows;
    }
    static bool ChoosePattern(const QString& shownName) { return ::ChoosePattern(shownName); }

    // Made before the windows and gone after them, as in the program.
    TBasket basket;
    QStringList errors;

private:
    bool m_ordering;
};
