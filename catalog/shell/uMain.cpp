#include "uMain.h"

#include "MediaCheck.h"
#include "browser/PatternBrowser.h"
#include "browser/PatternDetailsView.h"
#include "common/Brands.h"
#include "common/Dealer.h"
#include "common/Errors.h"
#include "common/IniFile.h"
#include "common/uGlobal.h"
#include "data/CatalogSettings.h"
#include "data/EmbeddedEngine.h"
#include "data/uPDB.h"
#include "order/Basket.h"
#include "order/uZakaz.h"
#include "platform/LauncherHandover.h"
#include "platform/RuntimeDir.h"
#include "platform/VolumeMonitor.h"
#include "widgets/Captions.h"
#include "widgets/FormArtwork.h"
#include "widgets/FormPanels.h"
#include "widgets/FormStyles.h"
#include "widgets/FormWidgets.h"
#include "widgets/GridColumns.h"
#include "widgets/HintController.h"
#include "widgets/KalveroApplication.h"
#include "windows/uAbout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

TfMain* fMain = nullptr;

namespace {

using namespace KalveroColors;
using FormPanels::HBox;
using FormPanels::MakePanel;
using FormPanels::VBox;

// A panel with a caption centred on it, as the forms' captioned panels show theirs.
QLabel* MakeCaptionPanel(QWidget* parent, const char* name, const QString& caption, const QColor& color,
                         const QColor& textColor) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    if (color.isValid())
        SetPanelColor(l, color);
    SetTextColor(l, textColor);
    return l;
}

// The captions that the window shows again, through the round trip, whenever it is shown.
const CaptionTable kCaptions = {
    {"sPanel17", "Производители"},
    {"sPanel18", "Применение"},
    {"ToolButton1", "Лесные"},
    {"ToolButton2", "Грузовые"},
    {"ToolButton3", "Сельхоз"},
    {"ToolButton4", "Индустр"},
    {"ToolButton5", "КГШ"},
    {"ToolButton11", "Заказ"},
    {"grPictDBTableView1Column2", "Производитель"},
    {"grPictDBTableView1Column3", "Рисунок протектора"},
    {"cxGrid1TableView1Column1", "Диаметр диска"},
    {"cxGrid1TableView1Column2", "Ширина протектора"},
    {"cxGrid1TableView1Column3", "Типоразмер"},
    {"cxGrid1TableView1Column4", "Типоразмер"},
    {"cxGrid1TableView1Column5", "Параметры протектора"},
    {"cxGrid1TableView1Column6", "Заказать"},
    {"Panel4", "\"КАЛЬВЕРО\" Каталог продукции 2011"},
    {"Panel2", "Выберите поизводителей и/или Применение"},
};

QFrame* MakeShape(QWidget* parent, const char* name, const QRect& geometry) {
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(geometry);
    f->setStyleSheet(QStringLiteral("#%1 { border: 1px solid rgb(116,116,116); border-radius: 3px; "
                                    "background: transparent; }")
                         .arg(QLatin1String(name)));
    return f;
}

// A frame's heading, laid over the frame's top line.
QLabel* MakeHeading(QWidget* parent, const QFrame* frame, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(frame->objectName() + QStringLiteral("Heading"));
    l->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11, true));
    SetPanelColor(l, Qt::black);
    SetTextColor(l, Silver);
    l->adjustSize();
    l->move(frame->x() + 12, frame->y() - l->height() / 2);
    return l;
}

QIcon MakeIcon(const QPixmap& normal, const QPixmap& hot) {
    QIcon icon;
    for (QIcon::State state : {QIcon::Off, QIcon::On}) {
        icon.addPixmap(normal, QIcon::Normal, state);
        icon.addPixmap(hot, QIcon::Active, state);
    }
    return icon;
}

void SetupGrid(QTableView* grid, const char* name, const QString& viewName) {
    grid->setObjectName(QLatin1String(name));
    SetGridViewName(grid, viewName);
    FormPanels::SetupGrid(grid);
    // The main window's grids are read-only and scroll by pixels.
    grid->setSortingEnabled(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->setStretchLastSection(false);
}

} // namespace

TfMain::TfMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(MainCaption());
    setWindowIcon(QIcon(FormArtwork::TitleLogo(64)));
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));

    ImageList_Off1 = FormArtwork::FilterImages(60, false);
    ImageList_On1 = FormArtwork::FilterImages(60, true);
    ImageList_Off = FormArtwork::LegacyImages(false);
    ImageList_On = FormArtwork::LegacyImages(true);
    imglistUpDown = {FormArtwork::OrderPicture(80)};

    QVBoxLayout* rows = VBox(this);
    BuildTitleBar(this);
    BuildLegacyBar(this);
    BuildFilterArea(this);
    Panel3 = MakePanel(this, "Panel3", Background);
    Panel3->setFixedHeight(12);
    auto* client = MakePanel(this, "ClientRow");
    QHBoxLayout* columns = HBox(client);
    BuildPatternList(client);
    Panel5 = MakePanel(client, "Panel5", Background);
    Panel5->setFixedWidth(1);
    DetailHost = MakePanel(client, "DetailHost", Background);
    VBox(DetailHost);
    BuildDetailArea(DetailHost);
    columns->addWidget(Panel9);
    columns->addWidget(Panel5);
    columns->addWidget(DetailHost, 1);
    Panel4 = MakeCaptionPanel(this, "Panel4", CaptionOf(kCaptions, "Panel4"), Qt::black, BannerText);
    Panel4->setFixedHeight(21);
    Panel4->setFont(DesignFont(QStringLiteral("Tahoma"), 13, true));

    rows->addWidget(pnTop);
    rows->addWidget(sPanel4);
    rows->addWidget(Panel11);
    rows->addWidget(Panel3);
    rows->addWidget(client, 1);
    rows->addWidget(Panel4);

    // Designed size, centred on the screen; a narrower window is widened at once.
    resize(1129, 598);
    setMinimumWidth(kMainMinimumWidth);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }

    // The last volume event wins: the media check before each refresh reads it.
    auto* volumes = new VolumeMonitor(ProgramDir, this);
    connect(volumes, &VolumeMonitor::volumeArrived, this, [this] { MediaPresent = true; });
    connect(volumes, &VolumeMonitor::volumeRemoved, this, [this] { MediaPresent = false; });
    m_browser = new TPatternBrowser(PatternListView());
    m_details = new TPatternDetailsView(PatternDetailsControls());
    SetOrderHost(this);
    TKalveroApplication::RunHandler([this] { FormCreate(); });
}

TfMain::~TfMain() {
    // The browser lets go of the grids' results while the grids still exist.
    delete m_details;
    delete m_browser;
    // The about panel is the about window's; it goes back there rather than with this window.
    if (fAbout && fAbout->sPanel3 && fAbout->sPanel3->parentWidget() == DetailHost)
        fAbout->TakeBackPanel();
    if (OrderHost() == this)
        SetOrderHost(nullptr);
    if (fMain == this)
        fMain = nullptr;
}

void TfMain::BuildTitleBar(QWidget* parent) {
    pnTop = MakePanel(parent, "pnTop", Qt::black);
    pnTop->setFixedHeight(73);
    pnTop1 = MakePanel(pnTop, "pnTop1", Qt::black);
    pnTop1->setFocusPolicy(Qt::StrongFocus);
    VBox(pnTop)->addWidget(pnTop1);
    auto* grid = new QGridLayout(pnTop1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    Panel27 = MakePanel(pnTop1, "Panel27", Qt::black);
    Panel27->setFixedHeight(12);
    Image5 = new QLabel(pnTop1);
    Image5->setObjectName(QStringLiteral("Image5"));
    Image5->setAlignment(Qt::AlignCenter);
    Image5->setPixmap(FormArtwork::TitlePicture());
    Image5->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Image5->setAccessibleName(QStringLiteral("Каталог шин «Кальверо»"));
    Image4 = new QLabel(pnTop1);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setFixedWidth(61);
    Image4->setAlignment(Qt::AlignCenter);
    Image4->setPixmap(FormArtwork::TitleLogo(61));
    Image4->setAccessibleName(QStringLiteral("Логотип «Кальверо»"));
    sLabel1 = new QLabel(pnTop1);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->setCursor(Qt::PointingHandCursor);
    sLabel1->setAccessibleName(QStringLiteral("О компании «Кальверо»"));
    grid->addWidget(Panel27, 0, 0, 1, 2);
    grid->addWidget(Image5, 1, 0);
    grid->addWidget(Image4, 1, 1);
    grid->addWidget(sLabel1, 1, 1);
    Image4->installEventFilter(this);
    sLabel1->installEventFilter(this);
}

QToolButton* TfMain::FilterButton(QWidget* bar, const char* name, const QString& caption, int tag,
                                  int imageIndex, int slot) {
    const bool legacy = bar == sToolBar3 || bar == sToolBar4;
    const QSize size = legacy ? QSize(80, 40) : QSize(67, 80);
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setProperty("Tag", tag);
    b->setProperty("ImageIndex", imageIndex);
    b->setCheckable(true);
    b->setChecked(true);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    SetTextColor(b, Qt::white);
    if (legacy)
        b->setIcon(MakeIcon(ImageList_Off.value(imageIndex), ImageList_On.value(imageIndex)));
    else
        b->setIcon(MakeIcon(ImageList_Off1.value(imageIndex), ImageList_On1.value(imageIndex)));
    b->setIconSize(legacy ? QSize(24, 24) : QSize(60, 60));
    b->setGeometry(slot * size.width(), 0, size.width(), size.height());
    // Every change of the pressed state counts, also by keyboard or by an accessibility action (which
    // toggles without a click).
    connect(b, &QToolButton::toggled, this, [this, b] { ToolButton6Click(b); });
    return b;
}

void TfMain::BuildLegacyBar(QWidget* parent) {
    sPanel4 = MakePanel(parent, "sPanel4", Background);
    sPanel4->setFixedHeight(40);
    sPanel17 = MakeCaptionPanel(sPanel4, "sPanel17", CaptionOf(kCaptions, "sPanel17"), QColor(), Qt::white);
    sPanel17->setGeometry(0, 0, 90, 40);
    sToolBar3 = MakePanel(sPanel4, "sToolBar3");
    sToolBar3->setGeometry(90, 0, 320, 40);
    ToolButton6 = FilterButton(sToolBar3, "ToolButton6", QStringLiteral("Trelleborg"), 2, 0, 0);
    ToolButton7 = FilterButton(sToolBar3, "ToolButton7", QStringLiteral("Goodyear"), 3, 1, 1);
    ToolButton8 = FilterButton(sToolBar3, "ToolButton8", QStringLiteral("Michelin"), 4, 2, 2);
    ToolButton9 = FilterButton(sToolBar3, "ToolButton9", QStringLiteral("Belshina"), 5, 3, 3);
    sPanel18 = MakeCaptionPanel(sPanel4, "sPanel18", CaptionOf(kCaptions, "sPanel18"), QColor(), Qt::white);
    sPanel18->setGeometry(410, 0, 90, 40);
    sToolBar4 = MakePanel(sPanel4, "sToolBar4");
    sToolBar4->setGeometry(500, 0, 400, 40);
    ToolButton3 = FilterButton(sToolBar4, "ToolButton3", CaptionOf(kCaptions, "ToolButton3"), 0, 4, 0);
    ToolButton4 = FilterButton(sToolBar4, "ToolButton4", CaptionOf(kCaptions, "ToolButton4"), 0, 5, 1);
    ToolButton2 = FilterButton(sToolBar4, "ToolButton2", CaptionOf(kCaptions, "ToolButton2"), 0, 6, 2);
    ToolButton1 = FilterButton(sToolBar4, "ToolButton1", CaptionOf(kCaptions, "ToolButton1"), 0, 7, 3);
    ToolButton5 = FilterButton(sToolBar4, "ToolButton5", CaptionOf(kCaptions, "ToolButton5"), 0, 8, 4);
    sToolBar1 = MakePanel(sPanel4, "sToolBar1");
    sToolBar1->setGeometry(900, 0, 80, 40);
    ToolButton11 = new QToolButton(sToolBar1);
    ToolButton11->setObjectName(QStringLiteral("ToolButton11"));
    ToolButton11->setText(CaptionOf(kCaptions, "ToolButton11"));
    ToolButton11->setIcon(QIcon(imglistUpDown.value(0)));
    ToolButton11->setGeometry(0, 0, 80, 40);
    connect(ToolButton11, &QToolButton::clicked, this, [this] { ToolButton11Click(); });
    sPanel4->hide();
}

QLabel* TfMain::ToggleLabel(QWidget* parent, const char* name, const QWidget* button) {
    auto* l = new QLabel(QStringLiteral("показать"), parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    l->setFont(DesignFont(QStringLiteral("Arial"), 9));
    SetTextColor(l, Silver);
    const QPoint at = button->parentWidget()->mapTo(parent, button->pos());
    l->setGeometry(at.x(), at.y() + button->height() + 2, button->width(), 12);
    return l;
}

void TfMain::BuildFilterArea(QWidget* parent) {
    Panel11 = MakePanel(parent, "Panel11", Qt::black);
    Panel11->setFixedHeight(164);
    QHBoxLayout* row = HBox(Panel11);
    Panel16 = MakePanel(Panel11, "Panel16", Qt::black);
    // 1077 wide by design; the frames fit into the part that the order panel leaves at the minimum width.
    Panel16->setMaximumWidth(1077);
    Panel16->setMinimumWidth(kMainMinimumWidth - 110);
    Panel16->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Panel15 = MakePanel(Panel11, "Panel15", Qt::black);
    Panel15->setFixedWidth(110);
    row->addWidget(Panel16, 1);
    row->addStretch(0);
    row->addWidget(Panel15);

    // Sizes: the two lists on the tyre drawing.
    Shape1 = MakeShape(Panel16, "Shape1", QRect(6, 8, 310, 148));
    Image6 = new QLabel(Panel16);
    Image6->setObjectName(QStringLiteral("Image6"));
    Image6->setPixmap(FormArtwork::SizesPicture());
    Image6->setGeometry(11, 20, 300, 130);
    Image6->setAccessibleName(QStringLiteral("Размеры шины: диаметр диска и ширина протектора"));
    const FormArtwork::SizeListPlaces places = FormArtwork::SizeListPositions();
    sComboBox2 = new CloseUpComboBox(Panel16);
    sComboBox2->setObjectName(QStringLiteral("sComboBox2"));
    sComboBox2->setGeometry(QRect(Image6->pos() + places.diameter, QSize(75, 22)));
    sComboBox2->setAccessibleName(QStringLiteral("Диаметр диска"));
    sComboBox1 = new CloseUpComboBox(Panel16);
    sComboBox1->setObjectName(QStringLiteral("sComboBox1"));
    sComboBox1->setGeometry(QRect(Image6->pos() + places.width, QSize(75, 22)));
    sComboBox1->setAccessibleName(QStringLiteral("Ширина протектора"));
    for (CloseUpComboBox* box : {sComboBox1, sComboBox2}) {
        box->setFocusPolicy(Qt::ClickFocus);
        box->setPlaceholderText(QStringLiteral("Все"));
        box->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    }
    connect(sComboBox1, &CloseUpComboBox::CloseUp, this, &TfMain::sComboBox1CloseUp);
    connect(sComboBox2, &CloseUpComboBox::CloseUp, this, &TfMain::sComboBox2CloseUp);
    MakeHeading(Panel16, Shape1, QStringLiteral("  Размеры  "));

    // Makers.
    Shape2 = MakeShape(Panel16, "Shape2", QRect(322, 8, 351, 148));
    sToolBar2 = MakePanel(Panel16, "sToolBar2");
    sToolBar2->setGeometry(330, 20, 5 * 67, 80);
    ToolButton10 = FilterButton(sToolBar2, "ToolButton10", QStringLiteral("Trelleborg"), 2, 0, 0);
    ToolButton12 = FilterButton(sToolBar2, "ToolButton12", QStringLiteral("Goodyear"), 3, 1, 1);
    ToolButton13 = FilterButton(sToolBar2, "ToolButton13", QStringLiteral("Michelin"), 4, 2, 2);
    ToolButton14 = FilterButton(sToolBar2, "ToolButton14", QStringLiteral("Nokian"), 6, 3, 3);
    ToolButton15 = FilterButton(sToolBar2, "ToolButton15", QStringLiteral("Belshina"), 5, 4, 4);
    lblOn10 = ToggleLabel(Panel16, "lblOn10", ToolButton10);
    lblOn12 = ToggleLabel(Panel16, "lblOn12", ToolButton12);
    lblOn13 = ToggleLabel(Panel16, "lblOn13", ToolButton13);
    lblOn14 = ToggleLabel(Panel16, "lblOn14", ToolButton14);
    lblOn15 = ToggleLabel(Panel16, "lblOn15", ToolButton15);
    cbDismissed = new QCheckBox(Panel16);
    cbDismissed->setObjectName(QStringLiteral("cbDismissed"));
    cbDismissed->setGeometry(338, 126, 18, 18);
    cbDismissed->setFocusPolicy(Qt::NoFocus);
    cbDismissed->setAccessibleName(QStringLiteral("включая снятые с производства"));
    connect(cbDismissed, &QCheckBox::toggled, this, &TfMain::cbDismissedClick);
    JvPanel1 = new QLabel(QStringLiteral("включая снятые с производства"), Panel16);
    JvPanel1->setObjectName(QStringLiteral("JvPanel1"));
    JvPanel1->setGeometry(358, 126, 260, 18);
    JvPanel1->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    SetTextColor(JvPanel1, Silver);
    MakeHeading(Panel16, Shape2, QStringLiteral("  Производители  "));

    // Applications.
    Shape3 = MakeShape(Panel16, "Shape3", QRect(679, 8, 351, 148));
    sToolBar5 = MakePanel(Panel16, "sToolBar5");
    sToolBar5->setGeometry(687, 20, 5 * 67, 80);
    ToolButton16 = FilterButton(sToolBar5, "ToolButton16", QStringLiteral("Сельхоз"), 0, 5, 0);
    ToolButton17 = FilterButton(sToolBar5, "ToolButton17", QStringLiteral("Пром"), 0, 6, 1);
    ToolButton18 = FilterButton(sToolBar5, "ToolButton18", QStringLiteral("Грузовые"), 0, 7, 2);
    ToolButton19 = FilterButton(sToolBar5, "ToolButton19", QStringLiteral("Лесные"), 0, 8, 3);
    ToolButton20 = FilterButton(sToolBar5, "ToolButton20", QStringLiteral("КГШ"), 0, 9, 4);
    lblOn16 = ToggleLabel(Panel16, "lblOn16", ToolButton16);
    lblOn17 = ToggleLabel(Panel16, "lblOn17", ToolButton17);
    lblOn18 = ToggleLabel(Panel16, "lblOn18", ToolButton18);
    lblOn19 = ToggleLabel(Panel16, "lblOn19", ToolButton19);
    lblOn20 = ToggleLabel(Panel16, "lblOn20", ToolButton20);
    MakeHeading(Panel16, Shape3, QStringLiteral("Применение"));

    // Order.
    Shape4 = MakeShape(Panel15, "Shape4", QRect(4, 8, 100, 148));
    sToolBar6 = MakePanel(Panel15, "sToolBar6");
    sToolBar6->setGeometry(14, 30, 80, 100);
    ToolButton21 = new QToolButton(sToolBar6);
    ToolButton21->setObjectName(QStringLiteral("ToolButton21"));
    ToolButton21->setIcon(QIcon(imglistUpDown.value(0)));
    ToolButton21->setIconSize(QSize(80, 80));
    ToolButton21->setAutoRaise(true);
    ToolButton21->setFocusPolicy(Qt::NoFocus);
    ToolButton21->setCursor(Qt::PointingHandCursor);
    ToolButton21->setGeometry(0, 6, 80, 88);
    ToolButton21->setAccessibleName(QStringLiteral("Заказ"));
    connect(ToolButton21, &QToolButton::clicked, this, [this] { ToolButton21Click(); });
    MakeHeading(Panel15, Shape4, QStringLiteral("Заказ"));
}

void TfMain::BuildPatternList(QWidget* parent) {
    Panel9 = MakePanel(parent, "Panel9", Background);
    Panel9->setFixedWidth(291);
    SetTextColor(Panel9, Qt::white);
    auto* stack = new QGridLayout(Panel9);
    stack->setContentsMargins(0, 0, 0, 0);
    // Label1 lies behind Panel2 and shows where Panel2 is hidden.
    Label1 = new QLabel(
        QStringLiteral("Ничего не найдено. \nПопробуйте повторить поиск \nс другими параметрами"), Panel9);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    SetTextColor(Label1, Qt::white);
    Panel2 = MakeCaptionPanel(Panel9, "Panel2", CaptionOf(kCaptions, "Panel2"), Background, Qt::white);
    Panel2->setWordWrap(true);
    stack->addWidget(Label1, 0, 0);
    stack->addWidget(Panel2, 0, 0);
    QHBoxLayout* inside = HBox(Panel2);
    Panel18 = MakePanel(Panel2, "Panel18", Background);
    Panel18->setFixedWidth(9);
    grPict = new QTableView(Panel2);
    SetupGrid(grPict, "grPict", QStringLiteral("grPictDBTableView1"));
    grPictDBTableView1 = new TFieldColumnsModel(
        {QString(), QStringLiteral("cnm_maker"), QStringLiteral("cnm_protector0")}, grPict);
    grPictDBTableView1->setObjectName(QStringLiteral("grPictDBTableView1"));
    grPict->setModel(grPictDBTableView1);
    const TcxStyle& cell = TcxStyleRepository::instance().cxStyle1;
    // The chosen row takes the selection's colours but keeps the list's type size, so the row does not
    // shrink when chosen.
    TcxStyle chosen = TcxStyleRepository::instance().cxStyle3;
    chosen.font = cell.font;
    grPict->setItemDelegate(new TGridStyleDelegate(cell, cell, chosen, grPict));
    grPictDBTableView1Column1 =
        new TGridColumn(grPict, 0, QStringLiteral("grPictDBTableView1Column1"), QString(), 10, false);
    grPictDBTableView1Column2 = new TGridColumn(grPict, 1, QStringLiteral("grPictDBTableView1Column2"),
                                                CaptionOf(kCaptions, "grPictDBTableView1Column2"), 110, true);
    grPictDBTableView1Column3 = new TGridColumn(grPict, 2, QStringLiteral("grPictDBTableView1Column3"),
                                                CaptionOf(kCaptions, "grPictDBTableView1Column3"), 154, true);
    inside->addWidget(Panel18);
    inside->addWidget(grPict, 1);
}

void TfMain::BuildDetailArea(QWidget* parent) {
    Panel10 = MakePanel(parent, "Panel10", Background);
    parent->layout()->addWidget(Panel10);
    QHBoxLayout* row = HBox(Panel10);
    Panel6 = MakePanel(Panel10, "Panel6", Background);
    Panel6->setFixedWidth(11);
    Panel19 = MakePanel(Panel10, "Panel19", Background);
    Panel19->setFixedWidth(713);
    Panel26 = MakePanel(Panel10, "Panel26", Background);
    Panel26->setFixedWidth(5);
    Panel8 = MakePanel(Panel10, "Panel8", Background);
    Panel8->installEventFilter(this);
    row->addWidget(Panel6);
    row->addWidget(Panel19);
    row->addWidget(Panel26);
    row->addWidget(Panel8, 1);
    Image2 = new QLabel(Panel8);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setScaledContents(true);
    Image2->setAccessibleName(QStringLiteral("Шины производителя"));

    QVBoxLayout* detail = VBox(Panel19);
    Panel20 = MakePanel(Panel19, "Panel20", Background);
    Panel20->setFixedHeight(254);
    QVBoxLayout* top = VBox(Panel20);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->setContentsMargins(0, 0, 0, 0);
    pictureRow->setSpacing(10);

    sPanel21 = MakePanel(Panel20, "sPanel21", QColor(236, 236, 236));
    sPanel21->setFixedWidth(217);
    QVBoxLayout* frame = VBox(sPanel21);
    // The picture is framed by a 26-pixel heading strip, 8-pixel sides and a 13-pixel bottom strip.
    frame->setContentsMargins(8, 26, 8, 13);
    imgPict = new QLabel(sPanel21);
    imgPict->setObjectName(QStringLiteral("imgPict"));
    imgPict->setScaledContents(true);
    imgPict->setFocusPolicy(Qt::NoFocus);
    imgPict->setAccessibleName(QStringLiteral("Рисунок протектора"));
    frame->addWidget(imgPict);
    pnlPictName = new QLabel(sPanel21);
    pnlPictName->setObjectName(QStringLiteral("pnlPictName"));
    pnlPictName->setGeometry(8, 0, 201, 26);
    pnlPictName->setAlignment(Qt::AlignCenter);
    pnlPictName->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11, true));
    pnlPictName->setTextFormat(Qt::PlainText);
    SetTextColor(pnlPictName, Qt::black);
    for (const Brand& brand : kBrands) {
        auto* l = new QLabel(sPanel21);
        l->setObjectName(QLatin1String(brand.logoControl));
        const QPixmap pm = FormArtwork::BrandLogo(brand.code);
        l->setPixmap(pm);
        l->setGeometry(QRect(QPoint(9, 26), pm.size()));
        l->setAccessibleName(FormArtwork::BrandName(brand.code));
        l->hide();
        m_brandLogos << l;
    }

    cxGrid1 = new QTableView(Panel20);
    SetupGrid(cxGrid1, "cxGrid1", QStringLiteral("cxGrid1TableView1"));
    cxGrid1->setToolTip(QStringLiteral("hint"));
    cxGrid1TableView1 = new QStandardItemModel(0, 8, cxGrid1);
    cxGrid1TableView1->setObjectName(QStringLiteral("cxGrid1TableView1"));
    cxGrid1->setModel(cxGrid1TableView1);
    cxGrid1->horizontalHeader()->setMinimumSectionSize(5);
    const TcxStyleRepository& styles = TcxStyleRepository::instance();
    cxGrid1->setItemDelegate(
        new TGridStyleDelegate(styles.cxStyle3, styles.cxStyle2, styles.cxStyle7, cxGrid1));
    cxGrid1TableView1Column1 = new TGridColumn(cxGrid1, 0, QStringLiteral("cxGrid1TableView1Column1"),
                                               CaptionOf(kCaptions, "cxGrid1TableView1Column1"), 70, true);
    cxGrid1TableView1Column2 = new TGridColumn(cxGrid1, 1, QStringLiteral("cxGrid1TableView1Column2"),
                                               CaptionOf(kCaptions, "cxGrid1TableView1Column2"), 90, false);
    cxGrid1TableView1Column3 = new TGridColumn(cxGrid1, 2, QStringLiteral("cxGrid1TableView1Column3"),
                                               CaptionOf(kCaptions, "cxGrid1TableView1Column3"), 151, true);
    cxGrid1TableView1Column4 = new TGridColumn(cxGrid1, 3, QStringLiteral("cxGrid1TableView1Column4"),
                                               CaptionOf(kCaptions, "cxGrid1TableView1Column4"), 200, false);
    cxGrid1TableView1Column5 = new TGridColumn(cxGrid1, 4, QStringLiteral("cxGrid1TableView1Column5"),
                                               CaptionOf(kCaptions, "cxGrid1TableView1Column5"), 189, true);
    cxGrid1TableView1Column6 = new TGridColumn(cxGrid1, 5, QStringLiteral("cxGrid1TableView1Column6"),
                                               CaptionOf(kCaptions, "cxGrid1TableView1Column6"), 60, true);
    cxGrid1TableView1Column7 = new TGridColumn(cxGrid1, 6, QStringLiteral("cxGrid1TableView1Column7"),
                                               QStringLiteral("nid_size"), 64, false);
    cxGrid1TableView1Column8 =
        new TGridColumn(cxGrid1, 7, QStringLiteral("cxGrid1TableView1Column8"), QString(), 64, false);
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    cxGrid1TableView1FocusedRecordChanged(current.row());
            });
    // Only the customer's toggles of a tick reach the basket, not ticks that the program sets.
    connect(InstallTickColumnDelegate(cxGrid1, 5), &TTickColumnDelegate::Toggled, this,
            [this](const QModelIndex& tick) {
                cxGrid1TableView1Column6PropertiesChange(cxGrid1TableView1->itemFromIndex(tick));
            });

    pictureRow->addWidget(sPanel21);
    pictureRow->addWidget(cxGrid1, 1);
    top->addLayout(pictureRow, 1);
    pnlMessArhive = MakePanel(Panel20, "pnlMessArhive", Background);
    pnlMessArhive->setFixedHeight(26);
    Label6 = new QLabel(QStringLiteral("* В настоящий момент производство данных шин прекращено. Мы можем "
                                       "предложить Вам\n  более современные шины аналогичного назначения"),
                        pnlMessArhive);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    SetTextColor(Label6, Qt::white);
    VBox(pnlMessArhive)->addWidget(Label6);
    pnlMessArhive->hide();
    Panel28 = MakeCaptionPanel(Panel20, "Panel28",
                               QStringLiteral("Консультации по подбору шин: (473) 200-41-70, 200-41-71"),
                               Background, Silver);
    Panel28->setFixedHeight(19);
    Panel28->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    top->addWidget(pnlMessArhive);
    top->addWidget(Panel28);

    cxGrid2 = new QTableView(Panel19);
    SetupGrid(cxGrid2, "cxGrid2", QStringLiteral("cxGridTableView1"));
    cxGrid2->setToolTip(QStringLiteral("hint"));
    cxGrid2->horizontalHeader()->hide();
    cxGrid2->setSelectionMode(QAbstractItemView::NoSelection);
    cxGrid2->setFocusPolicy(Qt::NoFocus);
    cxGridTableView1 = new QStandardItemModel(0, 2, cxGrid2);
    cxGridTableView1->setObjectName(QStringLiteral("cxGridTableView1"));
    cxGrid2->setModel(cxGridTableView1);
    cxGrid2->setItemDelegate(
        new TGridStyleDelegate(styles.cxStyle3, styles.cxStyle3, styles.cxStyle3, cxGrid2));
    cxGridTableView1Column1 =
        new TGridColumn(cxGrid2, 0, QStringLiteral("cxGridTableView1Column1"), QString(), 72, true);
    cxGridTableView1Column2 =
        new TGridColumn(cxGrid2, 1, QStringLiteral("cxGridTableView1Column2"), QString(), 200, true);
    cxGrid2->installEventFilter(this);
    auto* descriptions = new QVBoxLayout;
    descriptions->setContentsMargins(10, 10, 10, 0);
    descriptions->addWidget(cxGrid2);
    detail->addWidget(Panel20);
    detail->addLayout(descriptions, 1);
    // Nothing is shown in the detail area before the first pattern is loaded.
    Panel19->hide();
}

TPatternListView TfMain::PatternListView() {
    TPatternListView v;
    v.window = this;
    v.makerButtons = {ToolButton10, ToolButton12, ToolButton13, ToolButton14, ToolButton15};
    v.applicationButtons = {ToolButton16, ToolButton17, ToolButton18, ToolButton19, ToolButton20};
    v.widths = sComboBox1;
    v.diameters = sComboBox2;
    v.archive = cbDismissed;
    v.focusHome = pnTop1;
    v.patternGrid = grPict;
    v.patternColumns = grPictDBTableView1;
    v.patternPanel = Panel2;
    v.sizesArea = Panel19;
    v.detailsWanted = Panel5;
    v.beforeRefresh = [this] { MediaCheck(*this); };
    v.loadDetails = [this] { LoadPatternDetails(); };
    v.showAboutPanel = [this] { PutAboutPanelInPlace(); };
    v.showDetails = [this] { TakeAboutPanelOut(); };
    v.toggleLabelOf = [this](const QToolButton* button) { return ToggleLabelOf(button); };
    return v;
}

TPatternDetailsControls TfMain::PatternDetailsControls() {
    TPatternDetailsControls v;
    v.window = this;
    v.brandLogos = m_brandLogos;
    v.archiveNote = pnlMessArhive;
    v.sizesGrid = cxGrid1;
    v.sizes = cxGrid1TableView1;
    v.sizeColumns = {cxGrid1TableView1Column3, cxGrid1TableView1Column4, cxGrid1TableView1Column5,
                     cxGrid1TableView1Column6};
    v.heading = pnlPictName;
    v.picture = imgPict;
    v.descriptionsGrid = cxGrid2;
    v.descriptions = cxGridTableView1;
    v.sizesArea = Panel19;
    v.sidePicture = Image2;
    v.sidePanel = Panel8;
    v.patternSource = [this]() -> const TDataSource* { return PatternSource(); };
    v.filter = [this]() -> const PatternFilter& { return m_browser->Filter(); };
    v.cellHeight = [this](int column, const QString& text, int height) {
        cxGridTableView1GetCellHeight(column, text, height);
    };
    return v;
}

QVector<QToolButton*> TfMain::FilterButtons() const {
    return {ToolButton10, ToolButton12, ToolButton13, ToolButton14, ToolButton15,
            ToolButton16, ToolButton17, ToolButton18, ToolButton19, ToolButton20};
}

QLabel* TfMain::ToggleLabelOf(const QToolButton* button) const {
    if (!button)
        return nullptr;
    const QString name = button->objectName();
    if (!name.startsWith(QLatin1String("ToolButton")))
        return nullptr;
    return Panel16->findChild<QLabel*>(QStringLiteral("lblOn") + name.mid(10), Qt::FindDirectChildrenOnly);
}

// ---- lifecycle -------------------------------------------------------------------------------------------

void TfMain::FormCreate() {
    for (QLabel* l :
         {lblOn10, lblOn12, lblOn13, lblOn14, lblOn15, lblOn16, lblOn17, lblOn18, lblOn19, lblOn20})
        l->setText(QStringLiteral("не показывать"));
    MediaPresent = true;
    m_browser->SetPatternShown(false);
    const CatalogSettings settings = LoadCatalogSettings(ProgramDir);
    pDB->Engine = QStringLiteral("firebird");
    pDB->Database = settings.database;
    pDB->UserName = settings.userName;
    pDB->Password = settings.password;
    if (settings.embedded)
        PrepareEmbeddedEngine(PrivateRuntimeSubDir(QStringLiteral("firebird")), settings.database);
    pDB->Connect(settings.embedded);
    RefreshPatternList();
    SwitchOnGridHints();
    OpenHintsIni();
    setWindowTitle(WideRoundTrip(MainCaption()));
    FillSizeLists();
}

void TfMain::FormShow() {
    pnTop1->setFocus();
    PutAboutPanelInPlace();

    setWindowTitle(WideRoundTrip(MainCaption()));
    ApplyCaptionTable(this, kCaptions);
    ShowHeaderCaptionsWhole(cxGrid1);
    for (CloseUpComboBox* box : {sComboBox1, sComboBox2}) {
        // The edit text: the entry "Все" when the list holds it, else the empty list's placeholder.
        const QString all = WideRoundTrip(QStringLiteral("Все"));
        const int index = box->findText(all);
        if (index >= 0)
            box->setCurrentIndex(index);
        box->setPlaceholderText(all);
    }
    if (fAbout) {
        fAbout->Label2->setText(WideRoundTrip(Dealer::Address()));
        fAbout->Label6->setText(WideRoundTrip(Dealer::Statement(0)));
        fAbout->Label7->setText(WideRoundTrip(Dealer::Statement(1)));
        fAbout->Label8->setText(WideRoundTrip(Dealer::Statement(2)));
        fAbout->Label9->setText(WideRoundTrip(Dealer::Statement(4)));
    }
    ApplyOrderFormCaptions();

    TerminateLauncher();
}

void TfMain::FormResize() {
    if (width() < kMainMinimumWidth) {
        resize(kMainMinimumWidth, height());
        Abort();
    }
    // The label covers the logo and answers clicks like it (both are routed to Image4Click).
    sLabel1->setGeometry(Image4->geometry());
    sLabel1->raise();
    if (fAbout)
        fAbout->CenterAboutContent();
}

void TfMain::FormClose() {
    // Closing the main window ends the message loop and with it the program.
}

void TfMain::Panel8Resize() {
    FitMakerPicture();
}

// ---- steps and handlers that the browser, hints, media and order code fill in ----------------------------

void TfMain::RefreshPatternList() {
    m_browser->RefreshPatternList();
}

void TfMain::SwitchOnGridHints() {
    // The buttons, lists and the label have hints switched on by design, with an empty hint text (the hidden
    // legacy bar's buttons too); the grids get theirs here, cxGrid1 and cxGrid2 with the placeholder "hint".
    for (QWidget* w : std::initializer_list<QWidget*>{
             ToolButton10, ToolButton12, ToolButton13, ToolButton14, ToolButton15, ToolButton16,
             ToolButton17, ToolButton18, ToolButton19, ToolButton20, ToolButton21, sComboBox1,
             sComboBox2,   sLabel1,      ToolButton1,  ToolButton2,  ToolButton3,  ToolButton4,
             ToolButton5,  ToolButton6,  ToolButton7,  ToolButton8,  ToolButton9,  ToolButton11})
        SetShowHint(w);
    SetShowHint(grPict);
    SetShowHint(cxGrid1);
    cxGrid1->setToolTip(QStringLiteral("hint"));
    SetShowHint(cxGrid2);
    cxGrid2->setToolTip(QStringLiteral("hint"));
}

void TfMain::OpenHintsIni() {
    // Read and written on every hint, nothing cached; the file need not exist.
    HintsIni = std::make_unique<IniFile>(ProgramDir + QStringLiteral("hints.ini"));
    if (!cxHintStyleController1)
        cxHintStyleController1 = new THintStyleController(
            [this] {
                return HintSources{m_details->DescrOverflowHeight(), m_details->DescrOverflowText(),
                                   HintsIni.get()};
            },
            this);
}

void TfMain::FillSizeLists() {
    m_browser->FillSizeLists();
}

void TfMain::TerminateLauncher() {
    ::TerminateLauncher();
}

void TfMain::ApplyOrderFormCaptions() {
    if (fZakaz)
        fZakaz->ApplyCaptions();
}

void TfMain::FitMakerPicture() {
    m_details->FitMakerPicture();
}

void TfMain::ToolButton6Click(QToolButton* sender) {
    m_browser->ToolButton6Click(sender);
}

void TfMain::sComboBox1CloseUp() {
    m_browser->sComboBox1CloseUp();
}

void TfMain::sComboBox2CloseUp() {
    m_browser->sComboBox2CloseUp();
}

void TfMain::cbDismissedClick() {
    m_browser->cbDismissedClick();
}

void TfMain::Image4Click() {
    m_browser->Image4Click();
}

void TfMain::PatternListDataChange() {
    m_browser->PatternListDataChange();
}

void TfMain::SwitchDetailArea() {
    m_browser->SwitchDetailArea();
}

void TfMain::LoadPatternDetails() {
    m_details->LoadPatternDetails();
}

void TfMain::ShowMakerPicture() {
    m_details->ShowMakerPicture();
}

void TfMain::cxGridTableView1GetCellHeight(int column, const QString& text, int height) {
    m_details->cxGridTableView1GetCellHeight(column, text, height);
}

TDataSource* TfMain::PatternSource() const {
    return m_browser ? m_browser->PatternSource() : nullptr;
}

void TfMain::ToolButton21Click() {
    OpenOrder(this);
}

void TfMain::ToolButton11Click() {
    OpenOrder(this);
}

void TfMain::BasketCleared() {
    for (int row = 0; row < cxGrid1TableView1->rowCount(); ++row)
        if (QStandardItem* tick = cxGrid1TableView1->item(row, SizesColumn::Tick))
            tick->setCheckState(Qt::Unchecked);
}

void TfMain::cxGrid1TableView1Column6PropertiesChange(QStandardItem* tick) {
    if (!tick)
        return;
    // The toggled box's row, even when the focus was elsewhere just before.
    m_details->SetFocusedSizeRow(tick->row());
    ApplySizeTick(*cxGrid1TableView1, tick->row(), tick->checkState() == Qt::Checked);
}

void TfMain::cxGrid1TableView1FocusedRecordChanged(int row) {
    m_details->SetFocusedSizeRow(row);
}

void TfMain::cxGrid2Resize() {
    cxGridTableView1Column2->setWidth(cxGrid2->width() - cxGridTableView1Column1->width() - 20);
}

// ---- detail area ------------------------------------------------------------------------------------------

void TfMain::PutAboutPanelInPlace() {
    Panel10->hide();
    if (!fAbout || !fAbout->sPanel3)
        return;
    QWidget* panel = fAbout->sPanel3;
    if (panel->parentWidget() != DetailHost) {
        panel->setParent(DetailHost);
        DetailHost->layout()->addWidget(panel);
    }
    panel->show();
    fAbout->CenterAboutContent();
}

void TfMain::TakeAboutPanelOut() {
    if (fAbout && fAbout->sPanel3 && fAbout->sPanel3->parentWidget() == DetailHost) {
        DetailHost->layout()->removeWidget(fAbout->sPanel3);
        fAbout->TakeBackPanel();
    }
    Panel10->show();
}

bool TfMain::AboutPanelShown() const {
    return fAbout && fAbout->sPanel3 && fAbout->sPanel3->parentWidget() == DetailHost &&
           !fAbout->sPanel3->isHidden() && Panel10->isHidden();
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
    TKalveroApplication::RunHandler([this] { FormResize(); });
}

void TfMain::closeEvent(QCloseEvent* event) {
    TKalveroApplication::RunHandler([this] { FormClose(); });
    QWidget::closeEvent(event);
}

bool TfMain::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Image4 || watched == sLabel1) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Image4Click();
        return true;
    }
    if (watched == Panel8 && event->type() == QEvent::Resize)
        Panel8Resize();
    if (watched == cxGrid2 && event->type() == QEvent::Resize)
        cxGrid2Resize();
    return QWidget::eventFilter(watched, event);
}
