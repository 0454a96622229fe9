#pragma once

#include "BrowserView.h"

#include "query/StoredPatternList.h"
#include "tyres/SizeLists.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class TDataSource;
class TStoredPatternPager;
class QComboBox;
class QTimer;
class QToolButton;

// The filter bar and the pattern list of the main window: every filter change rebuilds the pattern query from
// the controls, shows its result in grPict, and switches the detail area between the details and the about
// panel. The window's handlers call these operations; the texts come from PatternQuery and SizeLists.
class TPatternBrowser final : public QObject {
    Q_OBJECT
public:
    explicit TPatternBrowser(TPatternListView view);
    ~TPatternBrowser() override;

    // Runs the pattern query for the filter bar as it stands now. Asked for again while it runs (a click
    // taken by a message box's own loop), it does not nest: the running refresh starts over with the controls
    // as they are then, so the last state wins.
    void RefreshPatternList();
    // A filter change asks for a refresh that runs once the window has taken the input already waiting: a
    // burst of clicks makes one refresh of the state the last click left, and the window never works off a
    // queue of stale ones. (Tests run it with QCoreApplication::sendPostedEvents().)
    void RequestRefresh();
    bool RefreshRequested() const { return m_refreshRequested; }
    void ToolButton6Click(QToolButton* sender);
    void sComboBox1CloseUp();
    void sComboBox2CloseUp();
    void cbDismissedClick();
    void PatternListDataChange();
    void SwitchDetailArea();
    void Image4Click();
    // Both value lists read now, or as read already; each list shows "Все".
    void FillSizeLists();
    void ShowSizeLists(const SizeListsEntries& lists);
    // The size search field: a pause in typing (or Enter) runs the search; the list is queried again only
    // when what the search looks for has changed.
    void edSizeSearchChange();
    void RunSizeSearch();
    QTimer* SizeSearchTimer() const { return m_sizeSearchTimer; }
    static constexpr int kSizeSearchPauseMs = 600;

    // Shows a pattern's details (a replacement's row asks for it): its row in the list, after opening the
    // bar wide when the filters hide it. False when the catalogue does not list it at all.
    bool ShowPattern(int makerId, const QString& protector, bool discontinued);
    // The opened catalogue keeps each pattern's highest loads (the load filter asks them there).
    void SetLoadEnvelope(bool present) { m_loadEnvelope = present; }

    // Rows of a stored list (StoredPatternList.h) read at once: a few screens of the list.
    static constexpr int kStoredPageRows = 120;

    // The pattern list's data source of the last refresh (null before the first one).
    TDataSource* PatternSource() const { return m_patternSource.get(); }
    // The filter of the last refresh, which the shown pattern's sizes follow; tests may set it.
    const PatternFilter& Filter() const { return m_filter; }
    PatternFilter& Filter() { return m_filter; }
    // A pattern's details are shown (until the next refresh).
    bool PatternShown() const { return m_patternShown; }
    void SetPatternShown(bool shown) { m_patternShown = shown; }

    // The grow animation: the list grows from 20 to 390 pixels in 37 steps of 10, 20 ms apart, driven by a
    // timer so the window takes input between the steps; a refresh meanwhile starts it over.
    static constexpr int kGrowFrom = 20;
    static constexpr int kGrowSteps = 37;
    static constexpr int kGrowStepPx = 10;
    static constexpr int kGrowStepMs = 20;
    bool Growing() const;
    // Tests: every step runs at once inside the refresh, this function called in place of each 20 ms wait.
    // Without one (the program) a timer runs the steps.
    static void SetAnimationPauseFunction(std::function<void(int ms)> pause);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadChosenDetails();
    void RefreshOnce();
    void RunRequestedRefresh();
    void ShowToggleLabels();
    void GrowPatternList();
    void GrowStep();
    void SetGridHeight(int height);
    void EndGrowing();
    void ShowFoundCount();
    void ListClosed(QComboBox* list);
    void Choose(int row);
    void MakeCurrent(int row);
    void ShowSizeSearchState(const SizeSearch& search);
    int DiscontinuedFinds();
    int RowOfPattern(int makerId, const QString& protector) const;
    std::unique_ptr<TDataSource> OpenStoredList();
    void FitRowHeight();

    TPatternListView m_view;
    PatternFilter m_filter;
    bool m_patternShown = false;
    std::unique_ptr<TDataSource> m_patternSource;
    int m_loadedRow = -1;         // the row whose details were loaded since the last refresh
    bool m_silentCurrent = false; // a current row set by the grid itself, not chosen by the user
    QTimer* m_sizeSearchTimer = nullptr;
    bool m_refreshing = false;       // a refresh runs (a message box's loop may take input meanwhile)
    bool m_refreshRequested = false; // the filter bar changed since the last refresh began
    bool m_refreshPosted = false;    // a requested refresh waits in the event queue
    bool m_loadingDetails = false;   // the chosen pattern's details are being loaded
    bool m_detailsRequested = false; // another pattern was chosen meanwhile
    QTimer* m_growTimer = nullptr;
    int m_growStep = 0;
    int m_gridMinimumHeight = 0;
    std::optional<PatternListForm> m_listForm; // read from the catalogue at the first refresh
    bool m_storedList = false;                 // and whether it keeps the list's rows (StoredPatternList.h)
    StoredListReach m_storedReach;             // and what else they answer
    TStoredPatternPager* m_storedPager = nullptr; // the shown stored list's, owned by its model
    bool m_rowHeightFitted = false;
    bool m_loadEnvelope = false;
};
