/*
 * TfMain is the catalogue's main window. The constructor has TMainWindowFrame build the controls
 * into m_ui, wires their signals and event filters to handlers, and then creates the pattern
 * browser, the detail view and the profile view. Each of these gets a bundle of the window's
 * controls and callbacks back into it. FormCreate opens the catalogue and shows its edition, and
 * FormShow fills in the captions on the first showing. The browser swaps the about panel and
 * Panel10 in the detail area through the window. Volume events keep MediaPresent current for the
 * media check that runs before each refresh.
 */
#include "uMain.h"

#include "CatalogOpening.h"
#include "MediaCheck.h"
#include "browser/PatternBrowser.h"
#include "browser/PatternDetailsView.h"
#include "browser/TechnicalDataView.h"
#include "common/Dealer.h"
#include "common/Errors.h"
#include "common/IniFile.h"
#include "common/uGlobal.h"
#include "data/uPDB.h"
#include "order/Basket.h"
#include "order/uZakaz.h"
#include "platform/LauncherHandover.h"
#include "platform/VolumeMonitor.h"
#include "printing/SheetPrinting.h"
#include "query/OpeningLists.h"
#include "sheets/PrintSheets.h"
#include "update/EditionChoice.h"
#include "widgets/Captions.h"
#include "widgets/FormArtwork.h"
#include "widgets/FormStyles.h"
#include "widgets/FormWidgets.h"
#include "widgets/GridColumns.h"
#include "widgets/HintController.h"
#include "widgets/KalveroApplication.h"
#include "windows/CompareWindow.h"
#include "windows/ReplacementFinder.h"
#include "windows/uAbout.h"
#include "windows/uShadow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <utility>

TfMain* fMain = nullptr;

TfMain::TfMain(TBasket& basket, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<TfMainControls>()), m_basket(basket) {
    setObjectName(QStringLiteral("fMain"));
    // The window is built as the built-in profile shows it; FormCreate applies the catalogue's own.
    SetCurrentCatalogProfile(CatalogProfile::Builtin());
    setWindowTitle(MainCaption());
    setWindowIcon(QIcon(FormArtwork::TitleLogo(64)));
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));

    // The frame receives these lists by reference through TMainWindowImages, so they must be
    // filled before it runs and must live as long as the window.
    ImageList_Off1 = FormArtwork::FilterImages(60, false);
    ImageList_On1 = FormArtwork::FilterImages(60, true);
    ImageList_Off = FormArtwork::LegacyImages(false);
    ImageList_On = FormArtwork::LegacyImages(true);
    imglistUpDown = {FormArtwork::OrderPicture(80)};

    const TMainWindowImages images{ImageList_Off1, ImageList_On1, ImageList_Off, ImageList_On, imglistUpDown};
    // The frame is local: it only creates the controls, and they stay with their parents inside
    // the window after it is gone.
    TMainWindowFrame frame(this, images, *m_ui);
    WireControls();

    // The last volume event wins: the media check before each refresh reads it.
    auto* volumes = new VolumeMonitor(ProgramDir, this);
    connect(volumes, &VolumeMonitor::volumeArrived, this, [this] { MediaPresent = true; });
    connect(volumes, &VolumeMonitor::volumeRemoved, this, [this] { MediaPresent = false; });
    // The handlers wired above reach m_browser and m_details only when events arrive, so both must
    // exist before any control signal can fire.
    m_browser = new TPatternBrowser(PatternListView());
    m_details = new TPatternDetailsView(PatternDetailsControls());
    connect(m_details, &TPatternDetailsView::ComparedChanged, this, [this] { ShowComparedCount(); });
    m_profileView = std::make_unique<TCatalogProfileView>(CatalogProfileControls());
    SetUpKeyboard();
    // This runs last, because FormCreate uses the browser, the detail view and the profile view
    // made above.
    TKalveroApplication::RunHandler([this] { FormCreate(); });
}

// The controls' signals and events to the handlers. The browser and the detail view are made after this:
// the handlers reach them when the events come.
void TfMain::WireControls() {
    // Every change of the pressed state counts, also by keyboard or by an accessibility action (which
    // toggles without a click).
    for (QToolButton* b :
         {m_ui->ToolButton6, m_ui->ToolButton7, m_ui->ToolButton8, m_ui->ToolButton9, m_ui->ToolButton3,
          m_ui->ToolButton4, m_ui->ToolButton2, m_ui->ToolButton1, m_ui->ToolButton5})
        connect(b, &QToolButton::toggled, this, [this, b] { m_browser->ToolButton6Click(b); });
    // The ten maker and application filter buttons share the legacy buttons' handler, passing the
    // button that changed.
    for (QToolButton* b : FilterButtons())
        connect(b, &QToolButton::toggled, this, [this, b] { m_browser->ToolButton6Click(b); });
    connect(m_ui->ToolButton11, &QToolButton::clicked, this, [this] { ToolButton11Click(); });
    connect(m_ui->sComboBox1, &CloseUpComboBox::CloseUp, this, [this] { m_browser->sComboBox1CloseUp(); });
    connect(m_ui->sComboBox2, &CloseUpComboBox::CloseUp, this, [this] { m_browser->sComboBox2CloseUp(); });
    connect(m_ui->cbDismissed, &QCheckBox::toggled, this, [this] { m_browser->cbDismissedClick(); });
    connect(m_ui->edSizeSearch, &QLineEdit::textEdited, this, [this] { m_browser->edSizeSearchChange(); });
    connect(m_ui->edSizeSearch, &QLineEdit::returnPressed, this, [this] { m_browser->RunSizeSearch(); });
    m_ui->ToolButton21->installEventFilter(this); // Enter opens the order as Space does
    connect(m_ui->ToolButton21, &QToolButton::clicked, this, [this] { ToolButton21Click(); });
    // The label covers the logo; clicks on either open the about panel.
    m_ui->Image4->installEventFilter(this);
    m_ui->sLabel1->installEventFilter(this);
    m_ui->Panel8->installEventFilter(this);  // the maker picture follows the panel's size
    m_ui->cxGrid2->installEventFilter(this); // the description column follows the grid's width
    // The model reports an invalid current index when it is cleared, and that case leaves the
    // focused size row as it is.
    connect(m_ui->cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_details->SetFocusedSizeRow(current.row());
            });
    m_ui->cxGrid1->installEventFilter(this); // the keyboard's way to the ticks
    connect(m_ui->cxGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        TKalveroApplication::RunHandler([this, position] { cxGrid1ContextMenu(position); });
    });
    // Only the customer's toggles of a tick reach the basket, not ticks that the program sets.
    connect(m_ui->cxGrid1Ticks, &TTickColumnDelegate::Toggled, this, [this](const QModelIndex& tick) {
        // The tick's index belongs to the shown-columns proxy over cxGrid1TableView1. mapToSource
        // gives the standard model's index, so the item itself can be looked up. This assumes the
        // view's model is a TShownColumnsModel.
        const auto* shown = static_cast<const TShownColumnsModel*>(tick.model());
        cxGrid1TableView1Column6PropertiesChange(
            m_ui->cxGrid1TableView1->itemFromIndex(shown->mapToSource(tick)));
    });
    connect(m_ui->btnPrintSheet, &QPushButton::clicked, this,
            [this] { TKalveroApplication::RunHandler([this] { btnPrintSheetClick(); }); });
    connect(m_ui->btnFindReplacement, &QPushButton::clicked, this,
            [this] { TKalveroApplication::RunHandler([this] { btnFindReplacementClick(); }); });
    connect(m_ui->btnCompare, &QPushButton::clicked, this,
            [this] { TKalveroApplication::RunHandler([this] { btnCompareClick(); }); });
    // A change in either spin box asks the browser for a refresh of the pattern list.
    for (QSpinBox* box : {m_ui->edMinLoad, m_ui->edLoadSpeed})
        connect(box, &QSpinBox::valueChanged, this, [this] { m_browser->RequestRefresh(); });
}

// One Tab order through the window in reading order, and the shortcuts a customer expects.
void TfMain::SetUpKeyboard() {
    const QVector<QWidget*> order = TMainWindowFrame::TabOrder(*m_ui);
    // setTabOrder links consecutive pairs, so n widgets need n − 1 calls. A list of zero or one
    // widget sets nothing.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, [this] {
        m_ui->edSizeSearch->setFocus(Qt::ShortcutFocusReason);
        // The text is selected so that typing replaces the previous search instead of adding to
        // it.
        m_ui->edSizeSearch->selectAll();
    });
    // The sheet of the pattern shown; nothing while the about panel stands in the details' place.
    auto* print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(print, &QShortcut::activated, this, [this] {
        // isVisible is false while an ancestor is hidden, which is what keeps Ctrl+P inert when
        // Panel10 is hidden.
        if (m_ui->btnPrintSheet->isVisible())
            m_ui->btnPrintSheet->click();
    });
}

TfMain::~TfMain() {
    // The browser lets go of the grids' results while the grids still exist.
    delete m_details;
    delete m_browser;
    // The about panel is the about window's; it goes back there rather than with this window.
    if (m_about && m_about->PanelLentTo(m_ui->DetailHost))
        m_about->TakeBackPanel();
    // The global is cleared only when it still points at this window.
    if (fMain == this)
        fMain = nullptr;
}

void TfMain::SetPeers(const TMainWindowPeers& peers) {
    m_about = peers.about;
    m_orderForm = peers.orderForm;
    m_overlay = peers.overlay;
}

// The browser gets pointers to controls that the window keeps. Its callbacks capture this and
// reach m_details and the about window when they are called, not when the bundle is built.
TPatternListView TfMain::PatternListView() {
    TPatternListView v;
    v.window = this;
    v.makerButtons = {m_ui->ToolButton10, m_ui->ToolButton12, m_ui->ToolButton13, m_ui->ToolButton14,
                      m_ui->ToolButton15};
    v.applicationButtons = {m_ui->ToolButton16, m_ui->ToolButton17, m_ui->ToolButton18, m_ui->ToolButton19,
                            m_ui->ToolButton20};
    v.widths = m_ui->sComboBox1;
    v.diameters = m_ui->sComboBox2;
    v.archive = m_ui->cbDismissed;
    v.sizeSearch = m_ui->edSizeSearch;
    v.sizeSearchState = m_ui->lblSizeSearchState;
    v.sizeSearchFound = m_ui->lblSizeSearchFound;
    v.focusHome = m_ui->pnTop1;
    v.filterArea = m_ui->Panel11;
    v.emptyNote = m_ui->Label1;
    v.foundCount = m_ui->lblFoundCount;
    v.loadFilter = m_ui->pnlLoadFilter;
    v.minLoad = m_ui->edMinLoad;
    v.loadSpeed = m_ui->edLoadSpeed;
    v.patternGrid = m_ui->grPict;
    v.patternColumns = m_ui->grPictDBTableView1;
    v.patternPanel = m_ui->Panel2;
    v.sizesArea = m_ui->Panel19;
    v.detailsWanted = m_ui->Panel5;
    // m_mediaMessage is passed as MediaCheck's tell; when it is empty, the check shows a modal
    // box.
    v.beforeRefresh = [this] { MediaCheck(*this, m_mediaMessage); };
    v.loadDetails = [this] { m_details->LoadPatternDetails(); };
    v.showAboutPanel = [this] { PutAboutPanelInPlace(); };
    v.showDetails = [this] { TakeAboutPanelOut(); };
    v.toggleLabelOf = [this](const QToolButton* button) { return ToggleLabelOf(button); };
    return v;
}

TPatternDetailsControls TfMain::PatternDetailsControls() {
    TPatternDetailsControls v;
    v.window = this;
    // A function rather than a copy, so the detail view reads the list as it is now, including the
    // logos the profile view adds to it through its pointer.
    v.brandLogos = [this] { return m_ui->brandLogos; };
    v.archiveNote = m_ui->pnlMessArhive;
    v.sizesGrid = m_ui->cxGrid1;
    v.sizes = m_ui->cxGrid1TableView1;
    v.sizeColumns = {m_ui->cxGrid1TableView1Column3, m_ui->cxGrid1TableView1Column4,
                     m_ui->cxGrid1TableView1Column5, m_ui->cxGrid1TableView1Column6};
    v.heading = m_ui->pnlPictName;
    v.picture = m_ui->imgPict;
    v.descriptionsGrid = m_ui->cxGrid2;
    v.descriptions = m_ui->cxGridTableView1;
    v.sizesArea = m_ui->Panel19;
    v.technical = {m_ui->pnlTechData, m_ui->lblTechDataCaption, m_ui->lblTechFacts,
                   m_ui->grTechLoads, m_ui->grTechLoadsView,    m_ui->lblTechNoLoads};
    v.sidePicture = m_ui->Image2;
    v.sidePanel = m_ui->Panel8;
    v.basket = &m_basket;
    // The source and the filter are read from the browser each time they are needed, so they
    // follow its latest refresh.
    v.patternSource = [this]() -> const TDataSource* { return m_browser->PatternSource(); };
    v.filter = [this]() -> const PatternFilter& { return m_browser->Filter(); };
    return v;
}

TCatalogProfileControls TfMain::CatalogProfileControls() {
    TCatalogProfileControls v;
    v.window = this;
    v.titleBar = m_ui->pnTop1;
    v.titlePicture = m_ui->Image5;
    v.titleLogo = m_ui->Image4;
    v.aboutLink = m_ui->sLabel1;
    v.banner = m_ui->Panel4;
    v.consultation = m_ui->Panel28;
    v.makerButtons = {m_ui->ToolButton10, m_ui->ToolButton12, m_ui->ToolButton13, m_ui->ToolButton14,
                      m_ui->ToolButton15};
    v.applicationButtons = {m_ui->ToolButton16, m_ui->ToolButton17, m_ui->ToolButton18, m_ui->ToolButton19,
                            m_ui->ToolButton20};
    // The profile view receives pointers to the window's own image lists, the same lists the
    // frame's filter buttons were built with.
    v.imagesOff = &ImageList_Off1;
    v.imagesOn = &ImageList_On1;
    v.logoHolder = m_ui->sPanel21;
    v.brandLogos = &m_ui->brandLogos;
    v.toggleLabelOf = [this](const QToolButton* button) { return ToggleLabelOf(button); };
    return v;
}

QVector<QToolButton*> TfMain::FilterButtons() const {
    return {m_ui->ToolButton10, m_ui->ToolButton12, m_ui->ToolButton13, m_ui->ToolButton14,
            m_ui->ToolButton15, m_ui->ToolButton16, m_ui->ToolButton17, m_ui->ToolButton18,
            m_ui->ToolButton19, m_ui->ToolButton20};
}

// Maps a filter button to its toggle label by name. "ToolButton" has 10 characters, so
// "ToolButton16".mid(10) is "16" and the lookup is "lblOn16" among Panel16's direct children. The
// result is null for a null button, for any other name, or when there is no such label.
QLabel* TfMain::ToggleLabelOf(const QToolButton* button) const {
    if (!button)
        return nullptr;
    const QString name = button->objectName();
    if (!name.startsWith(QLatin1String("ToolButton")))
        return nullptr;
    return m_ui->Panel16->findChild<QLabel*>(QStringLiteral("lblOn") + name.mid(10),
                                             Qt::FindDirectChildrenOnly);
}

// ---- lifecycle -------------------------------------------------------------------------------------------

void TfMain::FormCreate() {
    // Every filter button's toggle label starts out with the same text.
    for (QLabel* l : {m_ui->lblOn10, m_ui->lblOn12, m_ui->lblOn13, m_ui->lblOn14, m_ui->lblOn15,
                      m_ui->lblOn16, m_ui->lblOn17, m_ui->lblOn18, m_ui->lblOn19, m_ui->lblOn20})
        l->setText(QStringLiteral("не показывать"));
    // The media is taken as present at the start; only volume events change this later.
    MediaPresent = true;
    m_browser->SetPatternShown(false);
    // The opening reports back through ShowOpenedEdition, with whether the profile changed and
    // with the lists it read.
    TCatalogOpening opening(
        [this](bool profileChanged, const OpeningLists& lists) { ShowOpenedEdition(profileChanged, lists); });
    try {
        opening.Run();
    } catch (const ECatalogError&) {
        // The refusal is recorded before rethrowing, so that StartRefused can tell the start
        // sequence to stop.
        m_startRefused = opening.Refused();
        throw;
    }
    // Kept for the replacement window, which is created on first use with these tolerances.
    m_tolerances = opening.Tolerances();
    SwitchOnGridHints();
    OpenHintsIni();
    setWindowTitle(WideRoundTrip(MainCaption()));
    CurrentEdition().OpenedOnce();
}

void TfMain::ShowOpenedEdition(bool profileChanged, const OpeningLists& opening) {
    // The profile is applied only when the opened catalogue brought a different one. Otherwise the
    // controls keep what they show.
    if (profileChanged)
        m_profileView->Apply(CurrentCatalogProfile());
    const TechnicalDataPresence& technical = opening.technical;
    m_details->Technical()->SetPresence(technical);
    // The load filter is shown only for catalogues that carry load rows.
    m_ui->pnlLoadFilter->setVisible(technical.loads);
    // The envelope is set before the refresh, so this edition's first pattern list already uses
    // it.
    m_browser->SetLoadEnvelope(technical.loadEnvelope);
    m_browser->RefreshPatternList();
    m_browser->ShowSizeLists(opening.lists);
    const QString edition = EditionCaption(CurrentEdition().Opened());
    m_ui->lblEdition->setText(edition);
    // An empty edition gives an empty accessible name, not a lone "Каталог: ".
    m_ui->lblEdition->setAccessibleName(edition.isEmpty() ? QString()
                                                          : QStringLiteral("Каталог: ") + edition);
}

void TfMain::FormShow() {
    m_ui->pnTop1->setFocus();
    // At the first showing, the about panel stands in the detail area.
    PutAboutPanelInPlace();

    setWindowTitle(WideRoundTrip(MainCaption()));
    ApplyCaptionTable(this, kMainWindowCaptions);
    m_ui->Panel4->setText(WideRoundTrip(Dealer::Banner()));
    ShowHeaderCaptionsWhole(m_ui->cxGrid1);
    for (CloseUpComboBox* box : {m_ui->sComboBox1, m_ui->sComboBox2}) {
        // The edit text: the entry "Все" when the list holds it, else the empty list's placeholder.
        const QString all = WideRoundTrip(QStringLiteral("Все"));
        // findText returns -1 when the list lacks "Все". The current index is then left alone, and
        // the placeholder shows over an empty list.
        const int index = box->findText(all);
        if (index >= 0)
            box->setCurrentIndex(index);
        box->setPlaceholderText(all);
    }
    if (m_about) {
        m_about->ApplyDealer();
        m_about->ApplyDealerCaptions();
    }
    if (m_orderForm)
        m_orderForm->ApplyCaptions();

    // This is called last, after the captions, banner and dialogs' texts are in place.
    TerminateLauncher();
}

void TfMain::FormResize() {
    // A window narrower than kMainMinimumWidth is widened back to it, keeping its height.
    if (width() < kMainMinimumWidth) {
        resize(kMainMinimumWidth, height());
        Abort();
    }
    // The label covers the logo and answers clicks like it (both are routed to Image4Click).
    m_ui->sLabel1->setGeometry(m_ui->Image4->geometry());
    m_ui->sLabel1->raise();
    if (m_about)
        m_about->CenterAboutContent();
}

void TfMain::FormClose() {
    // Closing the main window ends the message loop and with it the program.
}

void TfMain::Panel8Resize() {
    m_details->FitMakerPicture();
}

// ---- steps and handlers that the browser, hints, media and order code fill in ----------------------------

void TfMain::SwitchOnGridHints() {
    // The buttons, lists and the label have hints switched on by design, with an empty hint text (the hidden
    // legacy bar's buttons too); the grids get theirs here, cxGrid1 and cxGrid2 with the placeholder "hint".
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui->ToolButton10,  m_ui->ToolButton12, m_ui->ToolButton13,       m_ui->ToolButton14,
             m_ui->ToolButton15,  m_ui->ToolButton16, m_ui->ToolButton17,       m_ui->ToolButton18,
             m_ui->ToolButton19,  m_ui->ToolButton20, m_ui->ToolButton21,       m_ui->sComboBox1,
             m_ui->sComboBox2,    m_ui->sLabel1,      m_ui->ToolButton1,        m_ui->ToolButton2,
             m_ui->ToolButton3,   m_ui->ToolButton4,  m_ui->ToolButton5,        m_ui->ToolButton6,
             m_ui->ToolButton7,   m_ui->ToolButton8,  m_ui->ToolButton9,        m_ui->ToolButton11,
             m_ui->btnPrintSheet, m_ui->edSizeSearch, m_ui->btnFindReplacement, m_ui->btnCompare,
             m_ui->edMinLoad,     m_ui->edLoadSpeed})
        SetShowHint(w);
    // The grids get their hints here. cxGrid1 and cxGrid2 also carry the placeholder tooltip
    // "hint".
    SetShowHint(m_ui->grPict);
    SetShowHint(m_ui->cxGrid1);
    m_ui->cxGrid1->setToolTip(QStringLiteral("hint"));
    SetShowHint(m_ui->cxGrid2);
    m_ui->cxGrid2->setToolTip(QStringLiteral("hint"));
}

void TfMain::OpenHintsIni() {
    // Read and written on every hint, nothing cached; the file need not exist.
    HintsIni = std::make_unique<IniFile>(ProgramDir + QStringLiteral("hints.ini"));
    if (!cxHintStyleController1)
        cxHintStyleController1 = new THintStyleController(
            [this] {
                // The description overflow is asked for when a hint is shown, so it reflects the
                // current pattern.
                return HintSources{m_details->DescrOverflowHeight(), m_details->DescrOverflowText(),
                                   HintsIni.get()};
            },
            this);
}

void TfMain::ToolButton21Click() {
    // The same order dialog as ToolButton11; only this button takes the focus back afterwards.
    OpenOrder(m_orderForm, m_overlay, this);
    // However the form was closed, the keyboard goes on from the button that opened it.
    m_ui->ToolButton21->setFocus(Qt::OtherFocusReason);
}

void TfMain::ToolButton11Click() {
    OpenOrder(m_orderForm, m_overlay, this);
}

void TfMain::BasketCleared() {
    // Unchecks every row's tick; rows without a tick item are skipped. The basket itself is not
    // touched here.
    for (int row = 0; row < m_ui->cxGrid1TableView1->rowCount(); ++row)
        if (QStandardItem* tick = m_ui->cxGrid1TableView1->item(row, SizesColumn::Tick))
            tick->setCheckState(Qt::Unchecked);
}

void TfMain::cxGrid1TableView1Column6PropertiesChange(QStandardItem* tick) {
    if (!tick)
        return;
    // The toggled box's row, even when the focus was elsewhere just before.
    m_details->SetFocusedSizeRow(tick->row());
    // The basket gets the row and its new state from the model that holds the sizes.
    m_basket.Tick(*m_ui->cxGrid1TableView1, tick->row(), tick->checkState() == Qt::Checked);
}

// The keyboard in the sizes table works the ticks: the table is entered on the first row's tick, and Space
// anywhere in a row toggles that row's tick.
void TfMain::SizesGridKey(QEvent* event) {
    QTableView* grid = m_ui->cxGrid1;
    // This is the tick column's position in the view. The proxy returns -1 when the column is not
    // shown, and then nothing happens, as also for an empty grid.
    const int tick = static_cast<const TShownColumnsModel*>(grid->model())
                         ->viewColumn(m_ui->cxGrid1TableView1Column6->index());
    if (tick < 0 || grid->model()->rowCount() == 0)
        return;
    const QModelIndex current = grid->currentIndex();
    // When the grid gets focus with no current cell, the first row's tick becomes current without
    // selecting anything.
    if (event->type() == QEvent::FocusIn && !current.isValid())
        grid->selectionModel()->setCurrentIndex(grid->model()->index(0, tick), QItemSelectionModel::NoUpdate);
    // Space on another column moves the current cell to that row's tick before the view gets the
    // key, so the key falls on the tick.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        current.isValid() && current.column() != tick)
        grid->selectionModel()->setCurrentIndex(current.siblingAtColumn(tick), QItemSelectionModel::NoUpdate);
}

void TfMain::cxGrid2Resize() {
    // The description column takes what is left after the first column and 20 px: a grid 600 wide
    // with a 150 px first column gives 430.
    m_ui->cxGridTableView1Column2->setWidth(m_ui->cxGrid2->width() - m_ui->cxGridTableView1Column1->width() -
                                            20);
}

void TfMain::btnPrintSheetClick() {
    // Taken before any dialog opens: the sheet is what the customer saw when pressing the button.
    const PatternSheet sheet = m_details->PatternSheetNow();
    SheetPrinting::PrintOrSave(m_ui->btnPrintSheet, sheet.heading, [&sheet](QPagedPaintDevice& device) {
        return PaintPatternSheet(device, sheet);
    });
}

// ---- detail area ------------------------------------------------------------------------------------------

void TfMain::PutAboutPanelInPlace() {
    // Panel10 is hidden before the panel is lent. edLoadSpeed is passed as the control that the
    // panel's links follow in the Tab order.
    m_ui->Panel10->hide();
    // Its links take the details' place in the Tab order: after the pattern list and its load filter, before
    // "Заказ".
    if (m_about)
        m_about->LendPanel(m_ui->DetailHost, m_ui->edLoadSpeed);
}

void TfMain::TakeAboutPanelOut() {
    // The panel is given back only when it is lent here, and the details are shown again in either
    // case.
    if (m_about && m_about->PanelLentTo(m_ui->DetailHost))
        m_about->TakeBackPanel();
    m_ui->Panel10->show();
}

bool TfMain::AboutPanelShown() const {
    // Both must hold: the panel shows in DetailHost and Panel10 is hidden.
    return m_about && m_about->PanelShownIn(m_ui->DetailHost) && m_ui->Panel10->isHidden();
}

// ---- events -----------------------------------------------------------------------------------------------

void TfMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing: a window shown again after a hide keeps the pattern it had open.
    if (!event->spontaneous() && !std::exchange(m_shownOnce, true))
        TKalveroApplication::RunHandler([this] { FormShow(); });
}

void TfMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every resize runs FormResize, including the ones FormResize causes itself when it widens the
    // window.
    TKalveroApplication::RunHandler([this] { FormResize(); });
}

void TfMain::closeEvent(QCloseEvent* event) {
    // FormClose runs before the default handling of the close event.
    TKalveroApplication::RunHandler([this] { FormClose(); });
    QWidget::closeEvent(event);
}

void TfMain::cxGrid1ContextMenu(const QPoint& position) {
    // From the keyboard (menu key, Shift+F10) the menu is the focused row's, wherever the view puts it.
    const bool fromKeyboard = QGuiApplication::mouseButtons() == Qt::NoButton;
    const QModelIndex index = fromKeyboard ? m_ui->cxGrid1->currentIndex() : m_ui->cxGrid1->indexAt(position);
    // A click below the last row gives no index, and the focused row is used instead.
    const int row = index.isValid() ? index.row() : m_details->FocusedSizeRow();
    const int sizeId = m_details->SizeIdOfRow(row);
    // A row whose size id is 0 gets no menu.
    if (sizeId == 0)
        return;
    m_details->SetFocusedSizeRow(row);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuSizes"));
    QAction* compare = menu.addAction(QStringLiteral("Сравнить"));
    compare->setObjectName(QStringLiteral("actCompare"));
    compare->setCheckable(true);
    compare->setChecked(m_details->IsCompared(sizeId));
    QAction* show =
        menu.addAction(QStringLiteral("Показать сравнение (%1)").arg(m_details->ComparedSizes().size()));
    show->setObjectName(QStringLiteral("actShowComparison"));
    show->setEnabled(m_details->ComparedSizes().size() >= 2);
    QAction* replace = menu.addAction(QStringLiteral("Подобрать замену"));
    replace->setObjectName(QStringLiteral("actFindReplacement"));
    // Finding a replacement needs dimension data in the opened catalogue.
    replace->setEnabled(m_details->Technical()->Presence().dimensions);
    // From the keyboard, or from a click on an empty spot, the menu opens at the centre of the
    // current cell; otherwise it opens at the click. View coordinates are mapped to screen
    // coordinates.
    const QPoint global = m_ui->cxGrid1->viewport()->mapToGlobal(
        fromKeyboard || !index.isValid() ? m_ui->cxGrid1->visualRect(m_ui->cxGrid1->currentIndex()).center()
                                         : position);
    QAction* chosen = menu.exec(global);
    // A dismissed menu returns null and matches no action.
    if (chosen == compare)
        m_details->ToggleCompared(row);
    else if (chosen == show)
        btnCompareClick();
    else if (chosen == replace)
        btnFindReplacementClick();
}

void TfMain::ShowComparedCount() {
    const int count = int(m_details->ComparedSizes().size());
    // For example, 3 marked gives "Сравнить (3)" and enables the button, 1 gives "Сравнить (1)"
    // and disables it, and 0 gives the plain caption.
    m_ui->btnCompare->setText(count ? QStringLiteral("Сравнить (%1)").arg(count)
                                    : QStringLiteral("Сравнить"));
    m_ui->btnCompare->setEnabled(count >= 2);
    m_ui->btnCompare->setAccessibleName(
        QStringLiteral("Сравнить отмеченные размеры, отмечено: %1").arg(count));
}

void TfMain::btnCompareClick() {
    // The ECatalogError carries the instructions for the user; every caller runs this inside
    // RunHandler.
    if (m_details->ComparedSizes().size() < 2)
        throw ECatalogError(QStringLiteral("Отметьте «Сравнить» в меню таблицы размеров (правая кнопка мыши "
                                           "или клавиша меню) у двух или трёх размеров."));
    // Created once and kept when closed, so later clicks reuse it. Its ClearRequested clears the
    // marks in the detail view.
    if (!m_compare) {
        m_compare = new TfCompare(this);
        m_compare->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(m_compare, &TfCompare::ClearRequested, m_details, &TPatternDetailsView::ClearCompared);
    }
    // The compared sizes are read from the database each time the window is shown.
    m_compare->ShowSizes(ReadComparedSizes(*pDB, m_details->ComparedSizes()));
    m_compare->show();
    m_compare->raise();
    m_compare->activateWindow();
}

void TfMain::btnFindReplacementClick() {
    if (!m_replacements) {
        // Created once with the tolerances from FormCreate. A chosen pattern is shown in the
        // browser, and a pattern missing from the list raises ECatalogError instead of bringing
        // the window forward.
        m_replacements = new TfReplacements(m_tolerances, this);
        connect(m_replacements, &TfReplacements::PatternChosen, this,
                [this](int makerId, const QString& protector, bool discontinued) {
                    TKalveroApplication::RunHandler([&] {
                        if (!m_browser->ShowPattern(makerId, protector, discontinued))
                            throw ECatalogError(
                                QStringLiteral("Рисунок %1 в списке не найден.").arg(protector));
                        activateWindow();
                    });
                });
    }
    const int row = m_details->FocusedSizeRow();
    const int sizeId = m_details->SizeIdOfRow(row);
    // When the focused row has no size, the window is shown without starting a new search.
    if (sizeId != 0)
        m_replacements->FindForSize(sizeId,
                                    m_ui->cxGrid1TableView1->item(row, SizesColumn::Designation)->text());
    m_replacements->show();
    m_replacements->raise();
    m_replacements->activateWindow();
}

bool TfMain::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the order button clicks it and is consumed, so the button does not also receive the
    // key.
    if (watched == m_ui->ToolButton21 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_ui->ToolButton21->click();
            return true;
        }
    }
    // A left-button release on either the logo or its covering label opens the about panel, and
    // the event is consumed.
    if ((watched == m_ui->Image4 || watched == m_ui->sLabel1) &&
        event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_browser->Image4Click();
        return true;
    }
    if (watched == m_ui->cxGrid1 && event->type() == QEvent::KeyPress) {
        // Shift+F10 opens the sizes menu as the menu key does.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            TKalveroApplication::RunHandler([this] { cxGrid1ContextMenu(QPoint()); });
            return true;
        }
    }
    // Every other event of the sizes grid also goes through SizesGridKey and then on to the grid.
    if (watched == m_ui->cxGrid1)
        SizesGridKey(event);
    if (watched == m_ui->Panel8 && event->type() == QEvent::Resize)
        Panel8Resize();
    if (watched == m_ui->cxGrid2 && event->type() == QEvent::Resize)
        cxGrid2Resize();
    // Events not consumed above reach their target as usual.
    return QWidget::eventFilter(watched, event);
}
