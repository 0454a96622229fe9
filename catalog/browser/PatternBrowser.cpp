#include "PatternBrowser.h"

#include "PatternDetailsView.h"
#include "common/uGlobal.h"
#include "data/DataSet.h"
#include "data/uPDB.h"
#include "query/CatalogLayout.h"
#include "query/PatternQuery.h"
#include "query/StoredPatternList.h"
#include "tyres/SizeLists.h"
#include "tyres/TyreSize.h"
#include "widgets/FormWidgets.h"
#include "widgets/GridColumns.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <exception>

namespace {

std::function<void(int)> g_animationPause;

// The hourglass while the query runs; restored also when it fails. No events are processed for it: a click
// waiting in the queue would otherwise run as a refresh nested inside this one.
class WaitCursor final {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The filter bar as it stands, read once: the refresh and the sizes of the shown pattern both go by it.
PatternFilter ReadFilterState(const TPatternListView& f) {
    std::array<bool, 5> makerDown{};
    std::array<bool, 5> applicationDown{};
    for (std::size_t i = 0; i < 5; ++i) {
        makerDown[i] = f.makerButtons[i]->isChecked();
        applicationDown[i] = f.applicationButtons[i]->isChecked();
    }
    PatternFilter filter;
    SetFilterBars(filter, makerDown, applicationDown, CurrentCatalogProfile());
    filter.treadWidth =
        ChosenTreadWidth(f.widths->currentIndex(), f.widths->itemText(f.widths->currentIndex()));
    filter.rimDiameter =
        ChosenRimDiameter(f.diameters->currentIndex(), f.diameters->itemText(f.diameters->currentIndex()));
    filter.includeDiscontinued = f.archive->isChecked();
    if (f.sizeSearch)
        filter.search = MakeSizeSearch(f.sizeSearch->text());
    // A hidden load filter (a catalogue without load rows) asks nothing, whatever it last held.
    if (f.loadFilter && !f.loadFilter->isHidden() && f.minLoad && f.loadSpeed) {
        filter.minLoadKg = f.minLoad->value();
        filter.loadSpeedKmh = f.loadSpeed->value();
    }
    return filter;
}

} // namespace

TPatternBrowser::TPatternBrowser(TPatternListView view) : QObject(view.window), m_view(std::move(view)) {
    QItemSelectionModel* selection = m_view.patternGrid->selectionModel();
    // The list's current row is the data source's current record.
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (!m_silentCurrent && current.isValid())
            Choose(current.row());
    });
    // A row selected without becoming current (an accessibility action selects only) is chosen too, and
    // becomes the grid's current row so the keyboard goes on from there.
    connect(selection, &QItemSelectionModel::selectionChanged, this, [this](const QItemSelection& selected) {
        if (m_silentCurrent || selected.isEmpty())
            return;
        const QModelIndex first = selected.indexes().constFirst();
        QAbstractItemView* grid = m_view.patternGrid;
        if (grid->currentIndex().row() != first.row()) {
            m_silentCurrent = true;
            grid->selectionModel()->setCurrentIndex(first.siblingAtColumn(2), QItemSelectionModel::NoUpdate);
            m_silentCurrent = false;
        }
        Choose(first.row());
    });
    // A click on the row the grid made current by itself chooses it too.
    connect(m_view.patternGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Choose(index.row());
    });
    m_view.patternGrid->installEventFilter(this);

    m_sizeSearchTimer = new QTimer(this);
    m_sizeSearchTimer->setSingleShot(true);
    m_sizeSearchTimer->setInterval(kSizeSearchPauseMs);
    connect(m_sizeSearchTimer, &QTimer::timeout, this, &TPatternBrowser::RunSizeSearch);

    m_gridMinimumHeight = m_view.patternGrid->minimumHeight();
    m_growTimer = new QTimer(this);
    m_growTimer->setInterval(kGrowStepMs);
    connect(m_growTimer, &QTimer::timeout, this, &TPatternBrowser::GrowStep);
}

// A row that is already shown is not loaded again (one selection can report itself several ways).
void TPatternBrowser::Choose(int row) {
    if (row != m_loadedRow)
        MakeCurrent(row);
}

void TPatternBrowser::MakeCurrent(int row) {
    if (m_patternSource)
        m_patternSource->setCurrentRow(row);
}

bool TPatternBrowser::eventFilter(QObject* watched, QEvent* event) {
    // A grid that gets the focus makes its first row current; that is no choice of the user's, so the
    // details stay as they are until a row is clicked or moved to.
    if (watched == m_view.patternGrid && event->type() == QEvent::FocusIn) {
        QAbstractItemView* grid = m_view.patternGrid;
        if (!grid->currentIndex().isValid() && grid->model()->rowCount() > 0) {
            m_silentCurrent = true;
            grid->selectionModel()->setCurrentIndex(grid->model()->index(0, 2),
                                                    QItemSelectionModel::NoUpdate);
            m_silentCurrent = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

int TPatternBrowser::RowOfPattern(int makerId, const QString& protector) const {
    if (!m_patternSource || !m_patternSource->hasDataSet())
        return -1;
    if (m_storedPager)
        return m_storedPager->RowOfPattern(makerId, protector);
    const TFetchedRowsModel* rows = m_patternSource->model();
    for (int row = 0; row < rows->rowCount(); ++row)
        if (m_patternSource->fieldByName(row, QStringLiteral("nID_maker")).toInt() == makerId &&
            m_patternSource->fieldByName(row, QStringLiteral("cnm_protector")).toString() == protector)
            return row;
    return -1;
}

bool TPatternBrowser::ShowPattern(int makerId, const QString& protector, bool discontinued) {
    int row = RowOfPattern(makerId, protector);
    if (row < 0) {
        // The pattern is outside what the bar lets through: the bar is opened wide (every shown button Down,
        // both lists on "Все", no size search and no load) rather than leave the customer at a dead end.
        const QSignalBlocker widths(m_view.widths);
        const QSignalBlocker diameters(m_view.diameters);
        for (QToolButton* button : m_view.makerButtons)
            if (!button->isHidden())
                button->setChecked(true);
        for (QToolButton* button : m_view.applicationButtons)
            if (!button->isHidden())
                button->setChecked(true);
        m_view.widths->setCurrentIndex(0);
        m_view.diameters->setCurrentIndex(0);
        if (m_view.sizeSearch)
            m_view.sizeSearch->clear();
        if (m_view.minLoad)
            m_view.minLoad->setValue(0);
        if (discontinued) {
            const QSignalBlocker archive(m_view.archive);
            m_view.archive->setChecked(true);
        }
        ShowToggleLabels();
        RefreshPatternList();
        row = RowOfPattern(makerId, protector);
        if (row < 0)
            return false;
    }
    m_view.patternGrid->setCurrentIndex(m_view.patternGrid->model()->index(row, 2));
    Choose(row);
    return true;
}

TPatternBrowser::~TPatternBrowser() {
    m_view.patternColumns->setSourceModel(nullptr);
}

void TPatternBrowser::SetAnimationPauseFunction(std::function<void(int)> pause) {
    g_animationPause = std::move(pause);
}

void TPatternBrowser::RefreshPatternList() {
    // A refresh asked for while another runs, or while details are loaded from the list it would replace
    // (both may wait for a database server with the window answering), runs when that ends.
    if (m_refreshing || m_loadingDetails) {
        m_refreshRequested = true;
        return;
    }
    const QScopedValueRollback running(m_refreshing, true);
    do {
        m_refreshRequested = false;
        RefreshOnce();
    } while (m_refreshRequested);
}

void TPatternBrowser::RequestRefresh() {
    m_refreshRequested = true;
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QMetaObject::invokeMethod(this, &TPatternBrowser::RunRequestedRefresh, Qt::QueuedConnection);
}

void TPatternBrowser::RunRequestedRefresh() {
    m_refreshPosted = false;
    // A refresh run directly since then has read the filter bar already.
    if (m_refreshRequested)
        RefreshPatternList();
}

void TPatternBrowser::RefreshOnce() {
    const TPatternListView& f = m_view;
    if (f.beforeRefresh)
        f.beforeRefresh();
    m_patternShown = false;
    WaitCursor wait;
    TReadTogether together(pDB);
    f.sizesArea->hide();
    m_filter = ReadFilterState(f);
    m_filter.loadEnvelope = m_loadEnvelope;
    // The search field's text has been read: a pending search would find nothing new.
    m_sizeSearchTimer->stop();
    ShowSizeSearchState(m_filter.search);

    // Where the catalogue keeps the columns the statement names without a table does not change while it
    // is open: read once, at the first refresh after the connection.
    if (!m_listForm) {
        m_listForm = ReadPatternListForm(*pDB);
        m_storedList = *m_listForm == PatternListForm::Exists && ReadsStoredPatternList(*pDB);
        m_storedReach = m_storedList ? StoredListReachOf(*pDB) : StoredListReach{};
    }
    m_storedPager = nullptr;
    std::unique_ptr<TDataSource> source = m_storedList && StoredListAnswers(m_filter, m_storedReach)
                                              ? OpenStoredList()
                                              : pDB->OpenDataSource(PatternListSql(m_filter, *m_listForm));
    f.patternColumns->setSourceModel(source ? source->model() : nullptr);
    FitRowHeight();
    if (source)
        connect(source.get(), &TDataSource::DataChange, this, &TPatternBrowser::PatternListDataChange);
    // The previous result goes once the grid shows the new one.
    m_patternSource = std::move(source);
    m_loadedRow = -1;

    const bool found = m_patternSource && !m_patternSource->isEmpty();
    f.patternPanel->setVisible(found);
    if (f.emptyNote) {
        f.emptyNote->setText(EmptyListNote(m_filter, found ? 0 : DiscontinuedFinds()));
        // A covered label would still be reported as showing to a screen reader.
        f.emptyNote->setVisible(!found);
    }
    ShowFoundCount();
    GrowPatternList();
    ShowToggleLabels();
    // The cursor returns with `wait`; the about panel comes back only once the start is over. A customer who
    // works the filter bar by keyboard keeps the place there.
    if (AppStarted) {
        const QWidget* focus = QApplication::focusWidget();
        if (!f.filterArea || !focus || !f.filterArea->isAncestorOf(focus))
            f.focusHome->setFocus();
        f.showAboutPanel();
    }
}

// Every row of the list shows one line: measured on the first row shown, rather than asking every row of a
// list that may hold a catalogue's every pattern.
void TPatternBrowser::FitRowHeight() {
    if (m_rowHeightFitted || m_view.patternGrid->model()->rowCount() == 0)
        return;
    m_rowHeightFitted = true;
    QTableView* grid = m_view.patternGrid;
    int height = 0;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        if (!grid->isColumnHidden(column))
            height = std::max(height, grid->sizeHintForIndex(grid->model()->index(0, column)).height());
    if (height <= 0)
        return;
    QHeaderView* rows = grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(std::min(rows->minimumSectionSize(), height));
    rows->setDefaultSectionSize(height);
}

// The filter bar's list from the rows the builder keeps: its first page and its count in one statement, the
// further pages as the list is scrolled.
std::unique_ptr<TDataSource> TPatternBrowser::OpenStoredList() {
    auto pager = std::make_unique<TStoredPatternPager>(pDB, m_filter, m_storedReach);
    FetchedRows first = pager->Rows(0, kStoredPageRows, nullptr, -1);
    const int total = first.rows.isEmpty()
                          ? 0
                          : first.rows.front().value(first.fields.indexOf(QStringLiteral("ntotal"))).toInt();
    m_storedPager = pager.get();
    return std::make_unique<TDataSource>(
        std::make_unique<TFetchedRowsModel>(std::move(first), total, std::move(pager), kStoredPageRows));
}

// Each button's label tells what its next click does, for the state the list now shows.
void TPatternBrowser::ShowToggleLabels() {
    if (!m_view.toggleLabelOf)
        return;
    for (const auto* buttons : {&m_view.makerButtons, &m_view.applicationButtons})
        for (QToolButton* b : *buttons)
            if (QLabel* label = b ? m_view.toggleLabelOf(b) : nullptr)
                label->setText(ToggleLabelCaption(b->isChecked()));
}

bool TPatternBrowser::Growing() const {
    return m_growTimer->isActive();
}

// How many patterns the size search would find with the discontinued ones, where the empty list's note
// wants to know; 0 otherwise, without asking the database.
int TPatternBrowser::DiscontinuedFinds() {
    const int count = m_patternSource && m_patternSource->model() ? m_patternSource->model()->rowCount() : 0;
    if (!AsksForDiscontinuedFinds(m_filter, count))
        return 0;
    PatternFilter withDiscontinued = m_filter;
    withDiscontinued.includeDiscontinued = true;
    const std::unique_ptr<TDataSet> rows = pDB->OpenQuery(PatternListSql(withDiscontinued, *m_listForm));
    return rows ? rows->recordCount() : 0;
}

// "Найдено рисунков: N" beside the list. The label's new text reaches screen readers as a name change of
// the label.
void TPatternBrowser::ShowFoundCount() {
    if (!m_view.foundCount)
        return;
    int count = 0;
    if (const TFetchedRowsModel* model = m_patternSource ? m_patternSource->model() : nullptr)
        count = model->rowCount();
    m_view.foundCount->setText(FoundPatternsText(count));
    // Qt here has no announcements: the list also carries the count, read out when the list is entered.
    m_view.patternGrid->setAccessibleDescription(FoundPatternsText(count));
    // Beside the search field too, once a size is searched; the field carries it for screen readers.
    if (m_view.sizeSearchFound) {
        const QString text = SizeSearchFoundText(m_filter, count);
        m_view.sizeSearchFound->setText(text);
        m_view.sizeSearchFound->setVisible(!text.isEmpty());
        if (m_view.sizeSearch)
            m_view.sizeSearch->setAccessibleDescription(text);
    }
}

// The list grows from 20 to 390 pixels before it fills its panel again; the panel's caption shows meanwhile.
// A list nobody can see (the window not shown yet, or the list hidden for an empty result) takes its final
// height at once. A refresh during the growth starts it over from 20 pixels.
void TPatternBrowser::GrowPatternList() {
    QTableView* grid = m_view.patternGrid;
    m_growTimer->stop();
    if (!grid->isVisible()) {
        EndGrowing();
        return;
    }
    m_view.patternPanel->layout()->setAlignment(grid, Qt::AlignTop);
    m_growStep = 0;
    SetGridHeight(kGrowFrom);
    if (g_animationPause) {
        for (int step = 0; step < kGrowSteps; ++step) {
            GrowStep();
            g_animationPause(kGrowStepMs);
        }
        EndGrowing();
        return;
    }
    GrowStep(); // the first step at once, as the refresh ends; the timer brings the others
    m_growTimer->start();
}

// The list at the top of its panel, this tall: as tall as its minimum too, since a top-aligned list would
// otherwise stop at its preferred height; never taller than the panel, so the window keeps its size.
void TPatternBrowser::SetGridHeight(int height) {
    QTableView* grid = m_view.patternGrid;
    QWidget* panel = m_view.patternPanel;
    const QMargins margins = panel->layout()->contentsMargins();
    const int room = panel->contentsRect().height() - margins.top() - margins.bottom();
    grid->setMinimumHeight(qMax(m_gridMinimumHeight, qMin(height, room)));
    grid->setMaximumHeight(height);
    panel->layout()->activate();
}

void TPatternBrowser::GrowStep() {
    if (m_growStep >= kGrowSteps) { // the last height has stood for one step
        EndGrowing();
        return;
    }
    ++m_growStep;
    SetGridHeight(kGrowFrom + kGrowStepPx * m_growStep);
    m_view.patternGrid->update();
}

void TPatternBrowser::EndGrowing() {
    m_growTimer->stop();
    QTableView* grid = m_view.patternGrid;
    grid->setMinimumHeight(m_gridMinimumHeight);
    grid->setMaximumHeight(QWIDGETSIZE_MAX);
    QLayout* layout = m_view.patternPanel->layout();
    layout->setAlignment(grid, Qt::Alignment());
    layout->activate();
}

void TPatternBrowser::ToolButton6Click(QToolButton* sender) {
    Q_UNUSED(sender);
    RequestRefresh();
}

void TPatternBrowser::sComboBox1CloseUp() {
    ListClosed(m_view.widths);
}

void TPatternBrowser::sComboBox2CloseUp() {
    ListClosed(m_view.diameters);
}

// A list that has the focus keeps it, so the keyboard goes on from there; otherwise the banner takes it.
void TPatternBrowser::ListClosed(QComboBox* list) {
    if (!list->hasFocus())
        m_view.focusHome->setFocus();
    RequestRefresh();
}

void TPatternBrowser::cbDismissedClick() {
    RequestRefresh();
}

void TPatternBrowser::PatternListDataChange() {
    // A pattern chosen while the details of another are still loading: that load ends, then the latest
    // choice is loaded; a refresh asked for meanwhile comes after.
    if (m_loadingDetails) {
        m_detailsRequested = true;
        return;
    }
    {
        const QScopedValueRollback loading(m_loadingDetails, true);
        do {
            m_detailsRequested = false;
            LoadChosenDetails();
        } while (m_detailsRequested);
    }
    if (m_refreshRequested && !m_refreshing)
        RequestRefresh();
}

void TPatternBrowser::LoadChosenDetails() {
    m_loadedRow = m_patternSource ? m_patternSource->currentRow() : -1;
    // A picture file that could not be shown is told once the details are in place: the pattern opens all
    // the same and its sizes can be ordered.
    std::exception_ptr fileProblem;
    try {
        m_view.loadDetails();
    } catch (const EPictureFileProblem&) {
        fileProblem = std::current_exception();
    }
    m_view.detailsWanted->show();
    m_patternShown = true;
    SwitchDetailArea();
    if (fileProblem)
        std::rethrow_exception(fileProblem);
}

void TPatternBrowser::SwitchDetailArea() {
    // Panel5's visibility records whether the user wants the details or the about panel.
    if (m_view.detailsWanted->isHidden())
        m_view.showAboutPanel();
    else if (m_patternShown)
        m_view.showDetails();
}

void TPatternBrowser::Image4Click() {
    if (m_patternShown)
        m_view.detailsWanted->setVisible(m_view.detailsWanted->isHidden());
    SwitchDetailArea();
}

void TPatternBrowser::FillSizeLists() {
    TReadTogether together(pDB);
    ShowSizeLists(BothSizeListsEntries(*pDB));
}

void TPatternBrowser::ShowSizeLists(const SizeListsEntries& lists) {
    m_view.widths->clear();
    m_view.widths->addItems(lists.widths);
    m_view.widths->setCurrentIndex(0);
    m_view.diameters->clear();
    m_view.diameters->addItems(lists.diameters);
    m_view.diameters->setCurrentIndex(0);
}

void TPatternBrowser::edSizeSearchChange() {
    // An emptied field (the clear button, or the last character gone) gives the whole list back at once.
    if (m_view.sizeSearch && m_view.sizeSearch->text().trimmed().isEmpty())
        RunSizeSearch();
    else
        m_sizeSearchTimer->start();
}

void TPatternBrowser::RunSizeSearch() {
    m_sizeSearchTimer->stop();
    if (!m_view.sizeSearch)
        return;
    const SizeSearch search = MakeSizeSearch(m_view.sizeSearch->text());
    ShowSizeSearchState(search);
    // Another notation of the same size, a text that is still no size, or one more blank: nothing to query.
    if (SizeSearchClause(search) == SizeSearchClause(m_filter.search)) {
        m_filter.search = search;
        return;
    }
    const bool typing = m_view.window->focusWidget() == m_view.sizeSearch;
    RefreshPatternList();
    if (typing)
        m_view.sizeSearch->setFocus();
}

void TPatternBrowser::ShowSizeSearchState(const SizeSearch& search) {
    if (m_view.sizeSearchState)
        m_view.sizeSearchState->setVisible(!search.active() && !search.text.trimmed().isEmpty());
    // A text that is no size has found nothing: the count of an earlier search goes with it.
    if (m_view.sizeSearchFound && !search.active()) {
        m_view.sizeSearchFound->hide();
        if (m_view.sizeSearch)
            m_view.sizeSearch->setAccessibleDescription(QString());
    }
}
