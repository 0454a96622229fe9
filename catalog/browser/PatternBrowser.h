#pragma once

#include "BrowserView.h"

#include <QObject>
#include <functional>
#include <memory>

class TDataSource;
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

    void RefreshPatternList();
    void ToolButton6Click(QToolButton* sender);
    void sComboBox1CloseUp();
    void sComboBox2CloseUp();
    void cbDismissedClick();
    void PatternListDataChange();
    void SwitchDetailArea();
    void Image4Click();
    void FillSizeLists();
    // The size search field: a pause in typing (or Enter) runs the search; the list is queried again only
    // when what the search looks for has changed.
    void edSizeSearchChange();
    void RunSizeSearch();
    QTimer* SizeSearchTimer() const { return m_sizeSearchTimer; }
    static constexpr int kSizeSearchPauseMs = 600;

    // The pattern list's data source of the last refresh (null before the first one).
    TDataSource* PatternSource() const { return m_patternSource.get(); }
    // The filter texts of the last refresh; tests may set them.
    const PatternFilter& Filter() const { return m_filter; }
    PatternFilter& Filter() { return m_filter; }
    // A pattern's details are shown (until the next refresh).
    bool PatternShown() const { return m_patternShown; }
    void SetPatternShown(bool shown) { m_patternShown = shown; }

    // The pauses of the grow animation (20 ms each); tests make them instant.
    static void SetAnimationPauseFunction(std::function<void(int ms)> pause);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GrowPatternList();
    void ShowFoundCount();
    void ListClosed(QComboBox* list);
    void Choose(int row);
    void MakeCurrent(int row);
    void ShowSizeSearchState(const SizeSearch& search);

    TPatternListView m_view;
    PatternFilter m_filter;
    bool m_patternShown = false;
    std::unique_ptr<TDataSource> m_patternSource;
    int m_loadedRow = -1;         // the row whose details were loaded since the last refresh
    bool m_silentCurrent = false; // a current row set by the grid itself, not chosen by the user
    QTimer* m_sizeSearchTimer = nullptr;
};
