#pragma once

// A main window on a fixture catalogue, as the start sequence makes it, with the waits of the list's grow
// animation made instant and error boxes collected instead of shown.
#include "TestSupport.h"
#include "browser/PatternBrowser.h"
#include "common/uGlobal.h"
#include "data/uPDB.h"
#include "shell/uMain.h"
#include "widgets/KalveroApplication.h"
#include "windows/uAbout.h"

#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTableView>

// Makes a row of the pattern list current, as a click on it does, and lets the detail area lay out.
inline bool ChoosePattern(const QString& shownName) {
    const QAbstractItemModel* m = fMain->grPict->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 2).data().toString() == shownName) {
            fMain->grPict->setCurrentIndex(m->index(r, 2));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return true;
        }
    return false;
}

class MainWindowFixture {
public:
    explicit MainWindowFixture(const QString& catalog, bool started = true) {
        SetProgramDir(catalog);
        TPatternBrowser::SetAnimationPauseFunction([](int) {});
        TKalveroApplication::SetErrorBoxHook([this](const QString& m) { errors << m; });
        ReleaseDatabaseModule();
        InitDatabaseModule();
        AppStarted = false;
        fMain = new TfMain;
        fAbout = new TfAbout;
        AppStarted = started;
        fMain->resize(1400, 900);
    }
    ~MainWindowFixture() {
        delete fMain;
        delete fAbout;
        TKalveroApplication::SetErrorBoxHook({});
        AppStarted = false;
    }
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    // The pattern list as the grid shows it: "maker|shown name" per row.
    static QStringList ListedPatterns() {
        QStringList rows;
        const QAbstractItemModel* m = fMain->grPict->model();
        for (int r = 0; r < m->rowCount(); ++r)
            rows << m->index(r, 1).data().toString() + QLatin1Char('|') + m->index(r, 2).data().toString();
        return rows;
    }
    static bool ChoosePattern(const QString& shownName) { return ::ChoosePattern(shownName); }

    QStringList errors;
};
