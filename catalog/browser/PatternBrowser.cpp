#include "PatternBrowser.h"

#include "PatternDetailsView.h"
#include "PatternQuery.h"
#include "SizeLists.h"
#include "common/uGlobal.h"
#include "data/DataSet.h"
#include "data/uPDB.h"
#include "shell/FormWidgets.h"
#include "shell/GridColumns.h"
#include "shell/MediaCheck.h"
#include "shell/uMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QSqlQueryModel>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <exception>

namespace {

std::function<void(int)> g_animationPause;

void AnimationPause(int ms) {
    if (g_animationPause)
        g_animationPause(ms);
    else
        QThread::msleep(ms); // blocks without processing messages, as the animation always has
}

// The hourglass while a refresh runs; restored also when the query fails.
class WaitCursor final {
public:
    WaitCursor() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

PatternFilterState ReadFilterState(const TfMain& f) {
    PatternFilterState s;
    const QToolButton* makers[] = {f.ToolButton10, f.ToolButton12, f.ToolButton13, f.ToolButton14,
                                   f.ToolButton15};
    const QToolButton* applications[] = {f.ToolButton16, f.ToolButton17, f.ToolButton18, f.ToolButton19,
                                         f.ToolButton20};
    for (int i = 0; i < 5; ++i) {
        s.makerDown[i] = makers[i]->isChecked();
        s.applicationDown[i] = applications[i]->isChecked();
    }
    s.widthIndex = f.sComboBox1->currentIndex();
    s.widthEntry = f.sComboBox1->itemText(s.widthIndex);
    s.diameterIndex = f.sComboBox2->currentIndex();
    s.diameterEntry = f.sComboBox2->itemText(s.diameterIndex);
    s.includeDiscontinued = f.cbDismissed->isChecked();
    return s;
}

} // namespace

TPatternBrowser::TPatternBrowser(TfMain& form) : QObject(&form), m_form(form) {
    QItemSelectionModel* selection = m_form.grPict->selectionModel();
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
        QAbstractItemView* grid = m_form.grPict;
        if (grid->currentIndex().row() != first.row()) {
            m_silentCurrent = true;
            grid->selectionModel()->setCurrentIndex(first.siblingAtColumn(2), QItemSelectionModel::NoUpdate);
            m_silentCurrent = false;
        }
        Choose(first.row());
    });
    // A click on the row the grid made current by itself chooses it too.
    connect(m_form.grPict, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Choose(index.row());
    });
    m_form.grPict->installEventFilter(this);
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
    if (watched == m_form.grPict && event->type() == QEvent::FocusIn) {
        QAbstractItemView* grid = m_form.grPict;
        if (!grid->currentIndex().isValid() && grid->model()->rowCount() > 0) {
            m_silentCurrent = true;
            grid->selectionModel()->setCurrentIndex(grid->model()->index(0, 2),
                                                    QItemSelectionModel::NoUpdate);
            m_silentCurrent = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

TPatternBrowser::~TPatternBrowser() {
    m_form.grPictDBTableView1->setSourceModel(nullptr);
}

void TPatternBrowser::SetAnimationPauseFunction(std::function<void(int)> pause) {
    g_animationPause = std::move(pause);
}

void TPatternBrowser::RefreshPatternList() {
    TfMain& f = m_form;
    MediaCheck(f);
    f.PatternShown = false;
    WaitCursor wait; // a filter click queued until now runs a whole refresh of its own here
    f.Panel19->hide();
    const PatternQuery query = BuildPatternQuery(ReadFilterState(f));
    f.MakerFilterSql = query.MakerFilterSql;
    f.CategoryFilterSql = query.CategoryFilterSql;
    f.WidthFilterSql = query.WidthFilterSql;
    f.DiameterFilterSql = query.DiameterFilterSql;

    std::unique_ptr<TDataSource> source = pDB->OpenDataSource(PatternListSql(query));
    f.grPictDBTableView1->setSourceModel(source ? source->model() : nullptr);
    if (source)
        connect(source.get(), &TDataSource::DataChange, this, &TPatternBrowser::PatternListDataChange);
    // The previous result goes once the grid shows the new one.
    m_patternSource = std::move(source);
    m_loadedRow = -1;

    f.Panel2->setVisible(m_patternSource && !m_patternSource->isEmpty());
    GrowPatternList();
    // The cursor returns with `wait`; the about panel comes back only once the start is over.
    if (AppStarted) {
        f.pnTop1->setFocus();
        f.PutAboutPanelInPlace();
    }
}

// The list grows from 20 to 390 pixels before it fills its panel again; the panel's caption shows meanwhile.
// A list nobody can see (the window not shown yet, or the list hidden for an empty result) takes its final
// height at once: the pauses would only delay the start.
void TPatternBrowser::GrowPatternList() {
    QTableView* grid = m_form.grPict;
    QLayout* layout = m_form.Panel2->layout();
    if (!grid->isVisible()) {
        grid->setMaximumHeight(QWIDGETSIZE_MAX);
        layout->setAlignment(grid, Qt::Alignment());
        return;
    }
    layout->setAlignment(grid, Qt::AlignTop);
    int height = 20;
    grid->setMaximumHeight(height);
    layout->activate();
    for (int step = 0; step < 37; ++step) {
        height += 10;
        grid->setMaximumHeight(height);
        layout->activate();
        grid->repaint();
        AnimationPause(20);
    }
    grid->setMaximumHeight(QWIDGETSIZE_MAX);
    layout->setAlignment(grid, Qt::Alignment());
    layout->activate();
}

void TPatternBrowser::ToolButton6Click(QToolButton* sender) {
    RefreshPatternList();
    if (QLabel* label = m_form.ToggleLabelOf(sender))
        label->setText(ToggleLabelCaption(sender->isChecked()));
}

void TPatternBrowser::sComboBox1CloseUp() {
    m_form.pnTop1->setFocus();
    RefreshPatternList();
}

void TPatternBrowser::sComboBox2CloseUp() {
    m_form.pnTop1->setFocus();
    RefreshPatternList();
}

void TPatternBrowser::cbDismissedClick() {
    RefreshPatternList();
}

void TPatternBrowser::PatternListDataChange() {
    m_loadedRow = m_patternSource ? m_patternSource->currentRow() : -1;
    // A picture file that could not be shown is told once the details are in place: the pattern opens all
    // the same and its sizes can be ordered.
    std::exception_ptr fileProblem;
    try {
        m_form.LoadPatternDetails();
    } catch (const EPictureFileProblem&) {
        fileProblem = std::current_exception();
    }
    m_form.Panel5->show();
    m_form.PatternShown = true;
    SwitchDetailArea();
    if (fileProblem)
        std::rethrow_exception(fileProblem);
}

void TPatternBrowser::SwitchDetailArea() {
    // Panel5's visibility records whether the user wants the details or the about panel.
    if (m_form.Panel5->isHidden())
        m_form.PutAboutPanelInPlace();
    else if (m_form.PatternShown)
        m_form.TakeAboutPanelOut();
}

void TPatternBrowser::Image4Click() {
    if (m_form.PatternShown)
        m_form.Panel5->setVisible(m_form.Panel5->isHidden());
    SwitchDetailArea();
}

void TPatternBrowser::FillSizeLists() {
    const QStringList widths = WidthListEntries(*pDB);
    m_form.sComboBox1->clear();
    m_form.sComboBox1->addItems(widths);
    m_form.sComboBox1->setCurrentIndex(0);
    const QStringList diameters = DiameterListEntries(*pDB);
    m_form.sComboBox2->clear();
    m_form.sComboBox2->addItems(diameters);
    m_form.sComboBox2->setCurrentIndex(0);
}
