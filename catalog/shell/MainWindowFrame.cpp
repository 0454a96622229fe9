/*
 * Builds the main window's widget tree in code and stores each control in the TfMainControls the
 * caller passes in, under the names the rest of the program looks up. The constructor runs the
 * Build methods from top to bottom: title bar, hidden legacy bar, filter area, then the pattern
 * list and detail area side by side. Only after that does it stack their panels in the window's
 * vertical layout, so each Build method must have filled its m_ui fields by then. Pictures come
 * from the TMainWindowImages given at construction, and captions come from kMainWindowCaptions
 * through CaptionOf. TabOrder gives the keyboard order of the focusable controls.
 */
#include "MainWindowFrame.h"

#include "common/Brands.h"
#include "common/Dealer.h"
#include "order/Basket.h"
#include "shell/uMain.h"
#include "widgets/FormArtwork.h"
#include "widgets/FormPanels.h"
#include "widgets/FormStyles.h"
#include "widgets/FormWidgets.h"
#include "widgets/GridColumns.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Keyed by the control's object name, which is how CaptionOf finds an entry; a key that does not
// match a control's name leaves that control's caption unfound.
const CaptionTable kMainWindowCaptions = {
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
    {"Panel2", "Выберите поизводителей и/или Применение"},
};

namespace {

using namespace KalveroColors;
using FormPanels::HBox;
using FormPanels::MakePanel;
using FormPanels::VBox;

// A panel with a caption centred on it, as the forms' captioned panels show theirs.
QLabel* MakeCaptionPanel(QWidget* parent, const char* name, const QString& caption, const QColor& color,
                         const QColor& textColor) {
    // An invalid colour (a default QColor) leaves the panel's background untouched; the legacy
    // bar's two captions pass one.
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    if (color.isValid())
        SetPanelColor(l, color);
    SetTextColor(l, textColor);
    return l;
}

// The selector names only this frame. The transparent background lets the panel's colour show
// inside the grey 1-pixel rounded outline, and the controls placed over it are siblings, not
// children.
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
    // The name is built from the frame's, so two frames with one name would give two headings with
    // one name.
    auto* l = new QLabel(text, parent);
    l->setObjectName(frame->objectName() + QStringLiteral("Heading"));
    l->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11, true));
    // The black background covers the frame's top line behind the text; the headings' leading and
    // trailing spaces widen that gap.
    SetPanelColor(l, Qt::black);
    SetTextColor(l, Silver);
    l->adjustSize();
    // Lifting the label by half its height puts the frame's top line through the text's middle, 12
    // pixels in from the frame's left edge. The heading is made after the frame, so as a later
    // sibling it is drawn above the frame's line.
    l->move(frame->x() + 12, frame->y() - l->height() / 2);
    return l;
}

// A line of text in the filter bar, in the bar's type.
QLabel* MakeBarLabel(QWidget* parent, const char* name, const QString& text, const QRect& at,
                     const QColor& color) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    l->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    SetTextColor(l, color);
    return l;
}

// The settings after FormPanels::SetupGrid apply on top of the shared setup, so the main window's
// grids differ from it only here.
void SetupGrid(QTableView* grid, const char* name, const QString& viewName, const QString& accessibleName) {
    grid->setObjectName(QLatin1String(name));
    grid->setAccessibleName(accessibleName);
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

TMainWindowFrame::TMainWindowFrame(QWidget* window, const TMainWindowImages& images, TfMainControls& ui)
    : m_window(window), m_images(images), m_ui(&ui) {
    // The layout exists from the start, but the panels go into it only after every Build method
    // has made them.
    QVBoxLayout* rows = VBox(m_window);
    BuildTitleBar(m_window);
    BuildLegacyBar(m_window);
    BuildFilterArea(m_window);
    // A 12-pixel strip that separates the filter area from the list and detail row.
    m_ui->Panel3 = MakePanel(m_window, "Panel3", Background);
    m_ui->Panel3->setFixedHeight(12);
    auto* client = MakePanel(m_window, "ClientRow");
    QHBoxLayout* columns = HBox(client);
    // Sets Panel9, which the column layout below needs.
    BuildPatternList(client);
    m_ui->Panel5 = MakePanel(client, "Panel5", Background);
    m_ui->Panel5->setFixedWidth(1);
    m_ui->DetailHost = MakePanel(client, "DetailHost", Background);
    // BuildDetailArea adds Panel10 through parent->layout(), which would be null without this
    // layout.
    VBox(m_ui->DetailHost);
    BuildDetailArea(m_ui->DetailHost);
    columns->addWidget(m_ui->Panel9);
    columns->addWidget(m_ui->Panel5);
    columns->addWidget(m_ui->DetailHost, 1);
    // The banner row at the foot of the window. lblEdition starts empty and sits right-aligned
    // inside it.
    m_ui->Panel4 = MakeCaptionPanel(m_window, "Panel4", Dealer::Banner(), Qt::black, BannerText);
    m_ui->Panel4->setFixedHeight(21);
    m_ui->Panel4->setFont(DesignFont(QStringLiteral("Tahoma"), 13, true));
    m_ui->lblEdition = new QLabel(m_ui->Panel4);
    m_ui->lblEdition->setObjectName(QStringLiteral("lblEdition"));
    m_ui->lblEdition->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    SetTextColor(m_ui->lblEdition, Silver);
    HBox(m_ui->Panel4)->addWidget(m_ui->lblEdition, 0, Qt::AlignRight | Qt::AlignVCenter);
    // layout() here is the HBox made on the line before; the 10-pixel right margin keeps the
    // edition text off the window's edge.
    m_ui->Panel4->layout()->setContentsMargins(0, 0, 10, 0);

    // Top to bottom: title, hidden legacy bar, filter area, spacer, then the list and detail row.
    // That row has stretch 1, so it takes all the spare height, and the banner comes last.
    rows->addWidget(m_ui->pnTop);
    rows->addWidget(m_ui->sPanel4);
    rows->addWidget(m_ui->Panel11);
    rows->addWidget(m_ui->Panel3);
    rows->addWidget(client, 1);
    rows->addWidget(m_ui->Panel4);

    // Designed size, centred on the screen; a narrower window is widened at once.
    m_window->resize(1129, 598);
    m_window->setMinimumWidth(kMainMinimumWidth);
    // Without a primary screen the window keeps its default position. For example, with 1920×1040
    // available, the centre is (959, 519), and a 1129×598 window moves to (395, 221).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), m_window->size());
        r.moveCenter(screen->availableGeometry().center());
        m_window->move(r.topLeft());
    }
}

// The keyboard order from the title through the filters, list, load filter, sizes and detail
// controls to the order button. pnTop1 opens the list but has click focus only, so Tab passes over
// it. The hidden legacy bar's buttons are not in the list.
QVector<QWidget*> TMainWindowFrame::TabOrder(const TfMainControls& ui) {
    return {ui.pnTop1,       ui.ToolButton10, ui.ToolButton12, ui.ToolButton13,  ui.ToolButton14,
            ui.ToolButton15, ui.cbDismissed,  ui.ToolButton16, ui.ToolButton17,  ui.ToolButton18,
            ui.ToolButton19, ui.ToolButton20, ui.edSizeSearch, ui.sComboBox2,    ui.sComboBox1,
            ui.grPict,       ui.edMinLoad,    ui.edLoadSpeed,  ui.cxGrid1,       ui.btnFindReplacement,
            ui.btnCompare,   ui.grTechLoads,  ui.cxGrid2,      ui.btnPrintSheet, ui.ToolButton21};
}

// A 73-pixel black strip. A 12-pixel Panel27 spans both columns on top, with the title picture and
// the logo beneath.
void TMainWindowFrame::BuildTitleBar(QWidget* parent) {
    m_ui->pnTop = MakePanel(parent, "pnTop", Qt::black);
    m_ui->pnTop->setFixedHeight(73);
    m_ui->pnTop1 = MakePanel(m_ui->pnTop, "pnTop1", Qt::black);
    // Holds the focus after a refresh started outside the filter bar, but is no stop of the Tab key.
    m_ui->pnTop1->setFocusPolicy(Qt::ClickFocus);
    m_ui->pnTop1->setAccessibleName(QStringLiteral("Каталог продукции «Кальверо»"));
    VBox(m_ui->pnTop)->addWidget(m_ui->pnTop1);
    auto* grid = new QGridLayout(m_ui->pnTop1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_ui->Panel27 = MakePanel(m_ui->pnTop1, "Panel27", Qt::black);
    m_ui->Panel27->setFixedHeight(12);
    m_ui->Image5 = new QLabel(m_ui->pnTop1);
    m_ui->Image5->setObjectName(QStringLiteral("Image5"));
    m_ui->Image5->setAlignment(Qt::AlignCenter);
    m_ui->Image5->setPixmap(FormArtwork::TitlePicture());
    // An ignored size policy keeps the wide title picture from setting the window's minimum width;
    // a narrower label shows the picture centred and cut at both sides.
    m_ui->Image5->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Fixed names; TCatalogProfileView::Apply replaces these with names built from the dealer's
    // name.
    m_ui->Image5->setAccessibleName(QStringLiteral("Каталог шин «Кальверо»"));
    m_ui->Image4 = new QLabel(m_ui->pnTop1);
    m_ui->Image4->setObjectName(QStringLiteral("Image4"));
    m_ui->Image4->setFixedWidth(61);
    m_ui->Image4->setAlignment(Qt::AlignCenter);
    m_ui->Image4->setPixmap(FormArtwork::TitleLogo(61));
    m_ui->Image4->setAccessibleName(QStringLiteral("Логотип «Кальверо»"));
    m_ui->sLabel1 = new QLabel(m_ui->pnTop1);
    m_ui->sLabel1->setObjectName(QStringLiteral("sLabel1"));
    m_ui->sLabel1->setCursor(Qt::PointingHandCursor);
    m_ui->sLabel1->setAccessibleName(QStringLiteral("О компании «Кальверо»"));
    grid->addWidget(m_ui->Panel27, 0, 0, 1, 2);
    grid->addWidget(m_ui->Image5, 1, 0);
    grid->addWidget(m_ui->Image4, 1, 1);
    // sLabel1 shares the logo's cell and lies over it as the clickable "about" area, with a
    // pointing-hand cursor.
    grid->addWidget(m_ui->sLabel1, 1, 1);
}

QToolButton* TMainWindowFrame::FilterButton(QWidget* bar, const char* name, const QString& caption, int tag,
                                            int imageIndex, int slot) {
    // The legacy bar is recognised by comparing the parent pointer, so sToolBar3 and sToolBar4
    // must be stored in m_ui before their buttons are made.
    const bool legacy = bar == m_ui->sToolBar3 || bar == m_ui->sToolBar4;
    const QSize size = legacy ? QSize(80, 40) : QSize(67, 80);
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    // "Tag" and "ImageIndex" are read back later as properties; Apply overwrites "Tag" with the
    // profile's maker id.
    b->setProperty("Tag", tag);
    b->setProperty("ImageIndex", imageIndex);
    b->setCheckable(true);
    // Every filter starts switched on.
    b->setChecked(true);
    b->setAutoRaise(true);
    // Reached by Tab and toggled by Space; a mouse click leaves the focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    SetTextColor(b, Qt::white);
    // value() gives an empty pixmap for an index past the list's end, so a short image list gives
    // a button without a picture.
    if (legacy)
        b->setIcon(
            FilterButtonIcon(m_images.legacyOff.value(imageIndex), m_images.legacyOn.value(imageIndex)));
    else
        b->setIcon(
            FilterButtonIcon(m_images.filterOff.value(imageIndex), m_images.filterOn.value(imageIndex)));
    b->setIconSize(legacy ? QSize(24, 24) : QSize(60, 60));
    // Buttons sit side by side by slot. For example, slot 3 on a 67-wide bar starts at x 201, and
    // on the 80-wide legacy bar at x 240.
    b->setGeometry(slot * size.width(), 0, size.width(), size.height());
    return b;
}

// A 40-pixel row laid out by fixed geometry: the caption over 0–90, four makers over 90–410, the
// caption over 410–500, five applications over 500–900, and the order button over 900–980. The
// whole row is hidden at the end, so its controls exist but are never shown.
void TMainWindowFrame::BuildLegacyBar(QWidget* parent) {
    m_ui->sPanel4 = MakePanel(parent, "sPanel4", Background);
    m_ui->sPanel4->setFixedHeight(40);
    m_ui->sPanel17 = MakeCaptionPanel(m_ui->sPanel4, "sPanel17", CaptionOf(kMainWindowCaptions, "sPanel17"),
                                      QColor(), Qt::white);
    m_ui->sPanel17->setGeometry(0, 0, 90, 40);
    m_ui->sToolBar3 = MakePanel(m_ui->sPanel4, "sToolBar3");
    m_ui->sToolBar3->setGeometry(90, 0, 320, 40);
    m_ui->ToolButton6 = FilterButton(m_ui->sToolBar3, "ToolButton6", QStringLiteral("Trelleborg"), 2, 0, 0);
    m_ui->ToolButton7 = FilterButton(m_ui->sToolBar3, "ToolButton7", QStringLiteral("Goodyear"), 3, 1, 1);
    m_ui->ToolButton8 = FilterButton(m_ui->sToolBar3, "ToolButton8", QStringLiteral("Michelin"), 4, 2, 2);
    m_ui->ToolButton9 = FilterButton(m_ui->sToolBar3, "ToolButton9", QStringLiteral("Belshina"), 5, 3, 3);
    m_ui->sPanel18 = MakeCaptionPanel(m_ui->sPanel4, "sPanel18", CaptionOf(kMainWindowCaptions, "sPanel18"),
                                      QColor(), Qt::white);
    m_ui->sPanel18->setGeometry(410, 0, 90, 40);
    m_ui->sToolBar4 = MakePanel(m_ui->sPanel4, "sToolBar4");
    m_ui->sToolBar4->setGeometry(500, 0, 400, 40);
    // Application buttons here carry tag 0, and their image indices 4–8 continue after the makers'
    // 0–3 in the legacy lists.
    m_ui->ToolButton3 =
        FilterButton(m_ui->sToolBar4, "ToolButton3", CaptionOf(kMainWindowCaptions, "ToolButton3"), 0, 4, 0);
    m_ui->ToolButton4 =
        FilterButton(m_ui->sToolBar4, "ToolButton4", CaptionOf(kMainWindowCaptions, "ToolButton4"), 0, 5, 1);
    m_ui->ToolButton2 =
        FilterButton(m_ui->sToolBar4, "ToolButton2", CaptionOf(kMainWindowCaptions, "ToolButton2"), 0, 6, 2);
    m_ui->ToolButton1 =
        FilterButton(m_ui->sToolBar4, "ToolButton1", CaptionOf(kMainWindowCaptions, "ToolButton1"), 0, 7, 3);
    m_ui->ToolButton5 =
        FilterButton(m_ui->sToolBar4, "ToolButton5", CaptionOf(kMainWindowCaptions, "ToolButton5"), 0, 8, 4);
    m_ui->sToolBar1 = MakePanel(m_ui->sPanel4, "sToolBar1");
    m_ui->sToolBar1->setGeometry(900, 0, 80, 40);
    m_ui->ToolButton11 = new QToolButton(m_ui->sToolBar1);
    m_ui->ToolButton11->setObjectName(QStringLiteral("ToolButton11"));
    m_ui->ToolButton11->setText(CaptionOf(kMainWindowCaptions, "ToolButton11"));
    m_ui->ToolButton11->setIcon(QIcon(m_images.order.value(0)));
    m_ui->ToolButton11->setGeometry(0, 0, 80, 40);
    m_ui->sPanel4->hide();
}

// Needs the button's geometry already set, which FilterButton does. The button's position is
// mapped from its bar to parent, so parent must be an ancestor of the bar.
QLabel* TMainWindowFrame::ToggleLabel(QWidget* parent, const char* name, const QWidget* button) {
    auto* l = new QLabel(QStringLiteral("показать"), parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    l->setFont(DesignFont(QStringLiteral("Arial"), 9));
    SetTextColor(l, Silver);
    const QPoint at = button->parentWidget()->mapTo(parent, button->pos());
    // For example, ToolButton12 is in slot 1 of sToolBar2 at (330, 20), which maps to (397, 20).
    // Its label then lies at y 20 + 80 + 2 = 102, 67 wide and 12 high.
    l->setGeometry(at.x(), at.y() + button->height() + 2, button->width(), 12);
    return l;
}

void TMainWindowFrame::BuildFilterArea(QWidget* parent) {
    // A 164-pixel black row: Panel16 holds the size, maker and application frames, and the fixed
    // 110-pixel Panel15 holds the order frame.
    m_ui->Panel11 = MakePanel(parent, "Panel11", Qt::black);
    m_ui->Panel11->setFixedHeight(164);
    QHBoxLayout* row = HBox(m_ui->Panel11);
    m_ui->Panel16 = MakePanel(m_ui->Panel11, "Panel16", Qt::black);
    // 1077 wide by design; the frames fit into the part that the order panel leaves at the minimum width.
    m_ui->Panel16->setMaximumWidth(1077);
    m_ui->Panel16->setMinimumWidth(kMainMinimumWidth - 110);
    m_ui->Panel16->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_ui->Panel15 = MakePanel(m_ui->Panel11, "Panel15", Qt::black);
    m_ui->Panel15->setFixedWidth(110);
    row->addWidget(m_ui->Panel16, 1);
    // Once Panel16 reaches its 1077-pixel maximum, this spacer takes the remaining width and keeps
    // Panel15 at the right edge.
    row->addStretch(0);
    row->addWidget(m_ui->Panel15);

    // Sizes: the two lists on the tyre drawing.
    m_ui->Shape1 = MakeShape(m_ui->Panel16, "Shape1", QRect(6, 8, 310, 148));
    m_ui->Image6 = new QLabel(m_ui->Panel16);
    m_ui->Image6->setObjectName(QStringLiteral("Image6"));
    m_ui->Image6->setPixmap(FormArtwork::SizesPicture());
    m_ui->Image6->setGeometry(11, 20, 300, 130);
    m_ui->Image6->setAccessibleName(QStringLiteral("Размеры шины: диаметр диска и ширина протектора"));
    const FormArtwork::SizeListPlaces places = FormArtwork::SizeListPositions();
    m_ui->sComboBox2 = new CloseUpComboBox(m_ui->Panel16);
    m_ui->sComboBox2->setObjectName(QStringLiteral("sComboBox2"));
    // Offsets from the drawing's position put each list over its place on the tyre drawing:
    // sComboBox2 for the rim diameter and sComboBox1 for the tread width.
    m_ui->sComboBox2->setGeometry(QRect(m_ui->Image6->pos() + places.diameter, QSize(75, 22)));
    m_ui->sComboBox2->setAccessibleName(QStringLiteral("Диаметр диска"));
    m_ui->sComboBox1 = new CloseUpComboBox(m_ui->Panel16);
    m_ui->sComboBox1->setObjectName(QStringLiteral("sComboBox1"));
    m_ui->sComboBox1->setGeometry(QRect(m_ui->Image6->pos() + places.width, QSize(75, 22)));
    m_ui->sComboBox1->setAccessibleName(QStringLiteral("Ширина протектора"));
    for (CloseUpComboBox* box : {m_ui->sComboBox1, m_ui->sComboBox2}) {
        box->setFocusPolicy(Qt::StrongFocus);
        // The placeholder shows while no entry is current (index -1).
        box->setPlaceholderText(QStringLiteral("Все"));
        box->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    }
    // The drawing letters the two lists for the eye. On Linux a screen reader names a combo box by the label
    // whose buddy it is (its own name is its entry), so each has a label that is never shown.
    for (CloseUpComboBox* box : {m_ui->sComboBox2, m_ui->sComboBox1}) {
        auto* caption = new QLabel(box->accessibleName(), m_ui->Panel16);
        caption->setObjectName(box->objectName() + QStringLiteral("Caption"));
        caption->setBuddy(box);
        caption->hide();
    }
    // The heading is made after the frame's widgets, so it lies above its frame.
    MakeHeading(m_ui->Panel16, m_ui->Shape1, QStringLiteral("  Размеры  "));

    // Makers.
    m_ui->Shape2 = MakeShape(m_ui->Panel16, "Shape2", QRect(322, 8, 351, 148));
    m_ui->sToolBar2 = MakePanel(m_ui->Panel16, "sToolBar2");
    // 5 × 67 = 335, exactly five 67-wide buttons.
    m_ui->sToolBar2->setGeometry(330, 20, 5 * 67, 80);
    // Tag values do not follow slot order: the fourth button has 6 and the fifth 5. ImageIndex
    // does follow it, 0–4, matching Apply's index i.
    m_ui->ToolButton10 = FilterButton(m_ui->sToolBar2, "ToolButton10", QStringLiteral("Trelleborg"), 2, 0, 0);
    m_ui->ToolButton12 = FilterButton(m_ui->sToolBar2, "ToolButton12", QStringLiteral("Goodyear"), 3, 1, 1);
    m_ui->ToolButton13 = FilterButton(m_ui->sToolBar2, "ToolButton13", QStringLiteral("Michelin"), 4, 2, 2);
    m_ui->ToolButton14 = FilterButton(m_ui->sToolBar2, "ToolButton14", QStringLiteral("Nokian"), 6, 3, 3);
    m_ui->ToolButton15 = FilterButton(m_ui->sToolBar2, "ToolButton15", QStringLiteral("Belshina"), 5, 4, 4);
    // Made after all five buttons, since each label is placed from its button's geometry.
    m_ui->lblOn10 = ToggleLabel(m_ui->Panel16, "lblOn10", m_ui->ToolButton10);
    m_ui->lblOn12 = ToggleLabel(m_ui->Panel16, "lblOn12", m_ui->ToolButton12);
    m_ui->lblOn13 = ToggleLabel(m_ui->Panel16, "lblOn13", m_ui->ToolButton13);
    m_ui->lblOn14 = ToggleLabel(m_ui->Panel16, "lblOn14", m_ui->ToolButton14);
    m_ui->lblOn15 = ToggleLabel(m_ui->Panel16, "lblOn15", m_ui->ToolButton15);
    // The check box carries no text of its own. JvPanel1 beside it shows the words, and the
    // accessible name repeats them for a screen reader.
    m_ui->cbDismissed = new QCheckBox(m_ui->Panel16);
    m_ui->cbDismissed->setObjectName(QStringLiteral("cbDismissed"));
    m_ui->cbDismissed->setGeometry(338, 126, 18, 18);
    m_ui->cbDismissed->setFocusPolicy(Qt::TabFocus);
    m_ui->cbDismissed->setAccessibleName(QStringLiteral("включая снятые с производства"));
    m_ui->JvPanel1 = MakeBarLabel(m_ui->Panel16, "JvPanel1", QStringLiteral("включая снятые с производства"),
                                  QRect(358, 126, 260, 18), Silver);
    MakeHeading(m_ui->Panel16, m_ui->Shape2, QStringLiteral("  Производители  "));

    // Applications.
    m_ui->Shape3 = MakeShape(m_ui->Panel16, "Shape3", QRect(679, 8, 351, 148));
    m_ui->sToolBar5 = MakePanel(m_ui->Panel16, "sToolBar5");
    m_ui->sToolBar5->setGeometry(687, 20, 5 * 67, 80);
    // Application buttons carry tag 0 and image indices 5–9, the same indices Apply writes at 5 +
    // i.
    m_ui->ToolButton16 = FilterButton(m_ui->sToolBar5, "ToolButton16", QStringLiteral("Сельхоз"), 0, 5, 0);
    m_ui->ToolButton17 = FilterButton(m_ui->sToolBar5, "ToolButton17", QStringLiteral("Пром"), 0, 6, 1);
    m_ui->ToolButton18 = FilterButton(m_ui->sToolBar5, "ToolButton18", QStringLiteral("Грузовые"), 0, 7, 2);
    m_ui->ToolButton19 = FilterButton(m_ui->sToolBar5, "ToolButton19", QStringLiteral("Лесные"), 0, 8, 3);
    m_ui->ToolButton20 = FilterButton(m_ui->sToolBar5, "ToolButton20", QStringLiteral("КГШ"), 0, 9, 4);
    m_ui->lblOn16 = ToggleLabel(m_ui->Panel16, "lblOn16", m_ui->ToolButton16);
    m_ui->lblOn17 = ToggleLabel(m_ui->Panel16, "lblOn17", m_ui->ToolButton17);
    m_ui->lblOn18 = ToggleLabel(m_ui->Panel16, "lblOn18", m_ui->ToolButton18);
    m_ui->lblOn19 = ToggleLabel(m_ui->Panel16, "lblOn19", m_ui->ToolButton19);
    m_ui->lblOn20 = ToggleLabel(m_ui->Panel16, "lblOn20", m_ui->ToolButton20);
    MakeHeading(m_ui->Panel16, m_ui->Shape3, QStringLiteral("Применение"));

    // Size search, in the free strip under the application buttons' labels.
    m_ui->lblSizeSearch = MakeBarLabel(m_ui->Panel16, "lblSizeSearch", QStringLiteral("Размер шины:"),
                                       QRect(687, 124, 82, 22), Silver);
    m_ui->edSizeSearch = new QLineEdit(m_ui->Panel16);
    m_ui->edSizeSearch->setObjectName(QStringLiteral("edSizeSearch"));
    m_ui->edSizeSearch->setGeometry(771, 124, 124, 22);
    m_ui->edSizeSearch->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    m_ui->edSizeSearch->setPlaceholderText(QStringLiteral("16.9R28, 420/85R28"));
    m_ui->edSizeSearch->setClearButtonEnabled(true);
    m_ui->edSizeSearch->setMaxLength(40);
    m_ui->edSizeSearch->setAccessibleName(QStringLiteral("Поиск по размеру шины"));
    // The clear button takes its name from its action, which Qt leaves without a text.
    if (auto* clear = m_ui->edSizeSearch->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setText(QStringLiteral("Очистить поиск"));
    m_ui->lblSizeSearch->setBuddy(m_ui->edSizeSearch);
    // Sits right of the search field at the same height, over 899–1026, just inside Shape3's right
    // edge at 1030.
    m_ui->lblSizeSearchState =
        MakeBarLabel(m_ui->Panel16, "lblSizeSearchState", QStringLiteral("Это не размер шины"),
                     QRect(899, 124, 127, 22), BannerText);
    m_ui->lblSizeSearchState->hide();
    // Only one of the two shows: a text is either no size or a size searched for.
    m_ui->lblSizeSearchFound = MakeBarLabel(m_ui->Panel16, "lblSizeSearchFound", QString(),
                                            m_ui->lblSizeSearchState->geometry(), Silver);
    m_ui->lblSizeSearchFound->hide();

    // Order.
    m_ui->Shape4 = MakeShape(m_ui->Panel15, "Shape4", QRect(4, 8, 100, 148));
    m_ui->sToolBar6 = MakePanel(m_ui->Panel15, "sToolBar6");
    m_ui->sToolBar6->setGeometry(14, 30, 80, 100);
    m_ui->ToolButton21 = new QToolButton(m_ui->sToolBar6);
    m_ui->ToolButton21->setObjectName(QStringLiteral("ToolButton21"));
    m_ui->ToolButton21->setIcon(QIcon(m_images.order.value(0)));
    m_ui->ToolButton21->setIconSize(QSize(80, 80));
    m_ui->ToolButton21->setAutoRaise(true);
    m_ui->ToolButton21->setFocusPolicy(Qt::TabFocus);
    m_ui->ToolButton21->setCursor(Qt::PointingHandCursor);
    m_ui->ToolButton21->setGeometry(0, 6, 80, 88);
    m_ui->ToolButton21->setAccessibleName(QStringLiteral("Заказ"));
    MakeHeading(m_ui->Panel15, m_ui->Shape4, QStringLiteral("Заказ"));
}

// Panel9 is 291 wide, and its grid stacks the list area, the found count and the load filter in
// column 0.
void TMainWindowFrame::BuildPatternList(QWidget* parent) {
    m_ui->Panel9 = MakePanel(parent, "Panel9", Background);
    m_ui->Panel9->setFixedWidth(291);
    SetTextColor(m_ui->Panel9, Qt::white);
    auto* stack = new QGridLayout(m_ui->Panel9);
    stack->setContentsMargins(0, 0, 0, 0);
    // Label1 lies behind Panel2 and shows where Panel2 is hidden.
    m_ui->Label1 =
        new QLabel(QStringLiteral("Ничего не найдено. \nПопробуйте повторить поиск \nс другими параметрами"),
                   m_ui->Panel9);
    m_ui->Label1->setObjectName(QStringLiteral("Label1"));
    m_ui->Label1->setAlignment(Qt::AlignCenter);
    SetTextColor(m_ui->Label1, Qt::white);
    m_ui->Panel2 = MakeCaptionPanel(m_ui->Panel9, "Panel2", CaptionOf(kMainWindowCaptions, "Panel2"),
                                    Background, Qt::white);
    m_ui->Panel2->setWordWrap(true);
    stack->addWidget(m_ui->Label1, 0, 0);
    // Panel2 holds the pattern grid with a 9-pixel Panel18 strip on its left.
    stack->addWidget(m_ui->Panel2, 0, 0);
    // The number of patterns the filters found, under the list.
    m_ui->lblFoundCount = new QLabel(m_ui->Panel9);
    m_ui->lblFoundCount->setObjectName(QStringLiteral("lblFoundCount"));
    m_ui->lblFoundCount->setFixedHeight(20);
    m_ui->lblFoundCount->setContentsMargins(9, 0, 0, 0);
    m_ui->lblFoundCount->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    SetTextColor(m_ui->lblFoundCount, Silver);
    stack->addWidget(m_ui->lblFoundCount, 1, 0);
    BuildLoadFilter(m_ui->Panel9);
    stack->addWidget(m_ui->pnlLoadFilter, 2, 0);
    QHBoxLayout* inside = HBox(m_ui->Panel2);
    m_ui->Panel18 = MakePanel(m_ui->Panel2, "Panel18", Background);
    m_ui->Panel18->setFixedWidth(9);
    m_ui->grPict = new QTableView(m_ui->Panel2);
    SetupGrid(m_ui->grPict, "grPict", QStringLiteral("grPictDBTableView1"),
              QStringLiteral("Рисунки протектора"));
    // A model over three fields, one per column; column 0 has no field name.
    m_ui->grPictDBTableView1 = new TFieldColumnsModel(
        {QString(), QStringLiteral("cnm_maker"), QStringLiteral("cnm_protector0")}, m_ui->grPict);
    m_ui->grPictDBTableView1->setObjectName(QStringLiteral("grPictDBTableView1"));
    m_ui->grPict->setModel(m_ui->grPictDBTableView1);
    const TcxStyle& cell = TcxStyleRepository::instance().cxStyle1;
    // The chosen row takes the selection's colours but keeps the list's type size, so the row does not
    // shrink when chosen.
    TcxStyle chosen = TcxStyleRepository::instance().cxStyle3;
    chosen.font = cell.font;
    m_ui->grPict->setItemDelegate(new TGridStyleDelegate(cell, cell, chosen, m_ui->grPict));
    // Column 0 is 10 wide with an empty caption; the maker and tread pattern columns take 110 and
    // 154.
    m_ui->grPictDBTableView1Column1 =
        new TGridColumn(m_ui->grPict, 0, QStringLiteral("grPictDBTableView1Column1"), QString(), 10, false);
    m_ui->grPictDBTableView1Column2 =
        new TGridColumn(m_ui->grPict, 1, QStringLiteral("grPictDBTableView1Column2"),
                        CaptionOf(kMainWindowCaptions, "grPictDBTableView1Column2"), 110, true);
    m_ui->grPictDBTableView1Column3 =
        new TGridColumn(m_ui->grPict, 2, QStringLiteral("grPictDBTableView1Column3"),
                        CaptionOf(kMainWindowCaptions, "grPictDBTableView1Column3"), 154, true);
    inside->addWidget(m_ui->Panel18);
    inside->addWidget(m_ui->grPict, 1);
}

// Panel10's row holds an 11-pixel gap, the 713-wide detail column Panel19, a 5-pixel gap, and
// Panel8, which takes the rest and holds the scaled Image2.
void TMainWindowFrame::BuildDetailArea(QWidget* parent) {
    m_ui->Panel10 = MakePanel(parent, "Panel10", Background);
    parent->layout()->addWidget(m_ui->Panel10);
    QHBoxLayout* row = HBox(m_ui->Panel10);
    m_ui->Panel6 = MakePanel(m_ui->Panel10, "Panel6", Background);
    m_ui->Panel6->setFixedWidth(11);
    m_ui->Panel19 = MakePanel(m_ui->Panel10, "Panel19", Background);
    m_ui->Panel19->setFixedWidth(713);
    m_ui->Panel26 = MakePanel(m_ui->Panel10, "Panel26", Background);
    m_ui->Panel26->setFixedWidth(5);
    m_ui->Panel8 = MakePanel(m_ui->Panel10, "Panel8", Background);
    row->addWidget(m_ui->Panel6);
    row->addWidget(m_ui->Panel19);
    row->addWidget(m_ui->Panel26);
    row->addWidget(m_ui->Panel8, 1);
    m_ui->Image2 = new QLabel(m_ui->Panel8);
    m_ui->Image2->setObjectName(QStringLiteral("Image2"));
    m_ui->Image2->setScaledContents(true);
    m_ui->Image2->setAccessibleName(QStringLiteral("Шины производителя"));

    // From top to bottom, Panel19 holds the 254-high picture-and-sizes block, then the 150-high
    // technical panel, then the description grid, which takes the remaining height.
    QVBoxLayout* detail = VBox(m_ui->Panel19);
    m_ui->Panel20 = MakePanel(m_ui->Panel19, "Panel20", Background);
    m_ui->Panel20->setFixedHeight(254);
    QVBoxLayout* top = VBox(m_ui->Panel20);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->setContentsMargins(0, 0, 0, 0);
    pictureRow->setSpacing(10);

    // 217 wide: the picture gets 217 − 8 − 8 = 201 pixels, the same width as the name strip at x
    // 8.
    m_ui->sPanel21 = MakePanel(m_ui->Panel20, "sPanel21", QColor(236, 236, 236));
    m_ui->sPanel21->setFixedWidth(217);
    QVBoxLayout* frame = VBox(m_ui->sPanel21);
    // The picture is framed by a 26-pixel heading strip, 8-pixel sides and a 13-pixel bottom strip.
    frame->setContentsMargins(8, 26, 8, 13);
    m_ui->imgPict = new QLabel(m_ui->sPanel21);
    m_ui->imgPict->setObjectName(QStringLiteral("imgPict"));
    m_ui->imgPict->setScaledContents(true);
    m_ui->imgPict->setFocusPolicy(Qt::NoFocus);
    m_ui->imgPict->setAccessibleName(QStringLiteral("Рисунок протектора"));
    frame->addWidget(m_ui->imgPict);
    m_ui->pnlPictName = new QLabel(m_ui->sPanel21);
    m_ui->pnlPictName->setObjectName(QStringLiteral("pnlPictName"));
    m_ui->pnlPictName->setGeometry(8, 0, 201, 26);
    m_ui->pnlPictName->setAlignment(Qt::AlignCenter);
    m_ui->pnlPictName->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11, true));
    // Plain text, so a pattern name containing '<' is shown as typed and not read as markup.
    m_ui->pnlPictName->setTextFormat(Qt::PlainText);
    SetTextColor(m_ui->pnlPictName, Qt::black);
    // One hidden label per built-in brand, each on the picture's top-left corner at (9, 26). Its
    // "brandCode" property is what TCatalogProfileView::Apply reads to refresh the label.
    for (const Brand& brand : kBrands) {
        auto* l = new QLabel(m_ui->sPanel21);
        l->setObjectName(QLatin1String(brand.logoControl));
        l->setProperty("brandCode", brand.code);
        const QPixmap pm = FormArtwork::BrandLogo(brand.code);
        l->setPixmap(pm);
        l->setGeometry(QRect(QPoint(9, 26), pm.size()));
        l->setAccessibleName(FormArtwork::BrandName(brand.code));
        l->hide();
        m_ui->brandLogos << l;
    }

    m_ui->cxGrid1 = new QTableView(m_ui->Panel20);
    SetupGrid(m_ui->cxGrid1, "cxGrid1", QStringLiteral("cxGrid1TableView1"), QStringLiteral("Типоразмеры"));
    m_ui->cxGrid1->setToolTip(QStringLiteral("hint"));
    // Eight columns from the start, with rows added later; the view shows them through
    // TShownColumnsModel.
    m_ui->cxGrid1TableView1 = new QStandardItemModel(0, 8, m_ui->cxGrid1);
    m_ui->cxGrid1TableView1->setObjectName(QStringLiteral("cxGrid1TableView1"));
    // The view shows the columns that are shown, and only those reach a screen reader.
    m_ui->cxGrid1->setModel(new TShownColumnsModel(m_ui->cxGrid1TableView1, m_ui->cxGrid1));
    // Lowering the minimum to 5 lets columns be narrower than the header's default minimum.
    m_ui->cxGrid1->horizontalHeader()->setMinimumSectionSize(5);
    const TcxStyleRepository& styles = TcxStyleRepository::instance();
    m_ui->cxGrid1->setItemDelegate(
        new TGridStyleDelegate(styles.cxStyle3, styles.cxStyle2, styles.cxStyle7, m_ui->cxGrid1));
    m_ui->cxGrid1TableView1Column1 =
        new TGridColumn(m_ui->cxGrid1, 0, QStringLiteral("cxGrid1TableView1Column1"),
                        CaptionOf(kMainWindowCaptions, "cxGrid1TableView1Column1"), 70, true);
    m_ui->cxGrid1TableView1Column2 =
        new TGridColumn(m_ui->cxGrid1, 1, QStringLiteral("cxGrid1TableView1Column2"),
                        CaptionOf(kMainWindowCaptions, "cxGrid1TableView1Column2"), 90, false);
    m_ui->cxGrid1TableView1Column3 =
        new TGridColumn(m_ui->cxGrid1, 2, QStringLiteral("cxGrid1TableView1Column3"),
                        CaptionOf(kMainWindowCaptions, "cxGrid1TableView1Column3"), 151, true);
    m_ui->cxGrid1TableView1Column4 =
        new TGridColumn(m_ui->cxGrid1, 3, QStringLiteral("cxGrid1TableView1Column4"),
                        CaptionOf(kMainWindowCaptions, "cxGrid1TableView1Column4"), 200, false);
    m_ui->cxGrid1TableView1Column5 =
        new TGridColumn(m_ui->cxGrid1, 4, QStringLiteral("cxGrid1TableView1Column5"),
                        CaptionOf(kMainWindowCaptions, "cxGrid1TableView1Column5"), 189, true);
    m_ui->cxGrid1TableView1Column6 =
        new TGridColumn(m_ui->cxGrid1, 5, QStringLiteral("cxGrid1TableView1Column6"),
                        CaptionOf(kMainWindowCaptions, "cxGrid1TableView1Column6"), 60, true);
    m_ui->cxGrid1TableView1Column7 = new TGridColumn(
        m_ui->cxGrid1, 6, QStringLiteral("cxGrid1TableView1Column7"), QStringLiteral("nid_size"), 64, false);
    m_ui->cxGrid1TableView1Column8 =
        new TGridColumn(m_ui->cxGrid1, 7, QStringLiteral("cxGrid1TableView1Column8"), QString(), 64, false);
    // Right-clicks emit customContextMenuRequested in place of a default menu.
    m_ui->cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_ui->cxGrid1Ticks = InstallTickDelegate(m_ui->cxGrid1);

    pictureRow->addWidget(m_ui->sPanel21);
    pictureRow->addWidget(m_ui->cxGrid1, 1);
    top->addLayout(pictureRow, 1);
    // The 26-pixel strip with the two-line note about a discontinued pattern starts hidden.
    m_ui->pnlMessArhive = MakePanel(m_ui->Panel20, "pnlMessArhive", Background);
    m_ui->pnlMessArhive->setFixedHeight(26);
    m_ui->Label6 =
        new QLabel(QStringLiteral("* В настоящий момент производство данных шин прекращено. Мы можем "
                                  "предложить Вам\n  более современные шины аналогичного назначения"),
                   m_ui->pnlMessArhive);
    m_ui->Label6->setObjectName(QStringLiteral("Label6"));
    m_ui->Label6->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    SetTextColor(m_ui->Label6, Qt::white);
    VBox(m_ui->pnlMessArhive)->addWidget(m_ui->Label6);
    m_ui->pnlMessArhive->hide();
    // The 19-pixel consultation line, with its text on the left.
    m_ui->Panel28 = MakeCaptionPanel(m_ui->Panel20, "Panel28", Dealer::Consultation(), Background, Silver);
    m_ui->Panel28->setFixedHeight(19);
    m_ui->Panel28->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // At the right end of the consultation line, clear of its text.
    m_ui->btnPrintSheet = new QPushButton(QStringLiteral("Печать"), m_ui->Panel28);
    m_ui->btnPrintSheet->setObjectName(QStringLiteral("btnPrintSheet"));
    m_ui->btnPrintSheet->setAccessibleName(QStringLiteral("Печать листа рисунка протектора"));
    m_ui->btnPrintSheet->setFixedSize(80, 19);
    m_ui->btnPrintSheet->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    // A button's own colours, not the silver text of the line it sits on.
    m_ui->btnPrintSheet->setPalette(QApplication::palette(m_ui->btnPrintSheet));
    // The stretch pushes the 80×19 button to the line's right end.
    auto* printRow = HBox(m_ui->Panel28);
    printRow->addStretch(1);
    printRow->addWidget(m_ui->btnPrintSheet);
    top->addWidget(m_ui->pnlMessArhive);
    top->addWidget(m_ui->Panel28);

    // The description grid has no header and no selection, and passes cxStyle3 for all three
    // styles, so rows always look the same.
    m_ui->cxGrid2 = new QTableView(m_ui->Panel19);
    SetupGrid(m_ui->cxGrid2, "cxGrid2", QStringLiteral("cxGridTableView1"),
              QStringLiteral("Описание рисунка протектора"));
    m_ui->cxGrid2->setToolTip(QStringLiteral("hint"));
    m_ui->cxGrid2->horizontalHeader()->hide();
    m_ui->cxGrid2->setSelectionMode(QAbstractItemView::NoSelection);
    m_ui->cxGridTableView1 = new QStandardItemModel(0, 2, m_ui->cxGrid2);
    m_ui->cxGridTableView1->setObjectName(QStringLiteral("cxGridTableView1"));
    m_ui->cxGrid2->setModel(m_ui->cxGridTableView1);
    m_ui->cxGrid2->setItemDelegate(
        new TGridStyleDelegate(styles.cxStyle3, styles.cxStyle3, styles.cxStyle3, m_ui->cxGrid2));
    // Two columns of 72 and 200 pixels, with no captions since the header is hidden.
    m_ui->cxGridTableView1Column1 =
        new TGridColumn(m_ui->cxGrid2, 0, QStringLiteral("cxGridTableView1Column1"), QString(), 72, true);
    m_ui->cxGridTableView1Column2 =
        new TGridColumn(m_ui->cxGrid2, 1, QStringLiteral("cxGridTableView1Column2"), QString(), 200, true);
    // 10-pixel margins on the top and both sides, none at the bottom.
    auto* descriptions = new QVBoxLayout;
    descriptions->setContentsMargins(10, 10, 10, 0);
    descriptions->addWidget(m_ui->cxGrid2);
    detail->addWidget(m_ui->Panel20);
    BuildTechnicalPanel(m_ui->Panel19);
    detail->addWidget(m_ui->pnlTechData);
    // Stretch 1 gives the description grid all the height the two fixed-height panels above leave.
    detail->addLayout(descriptions, 1);
    // Nothing is shown in the detail area before the first pattern is loaded.
    m_ui->Panel19->hide();
}

void TMainWindowFrame::BuildTechnicalPanel(QWidget* parent) {
    // A 150-pixel panel: a heading row with the two buttons, then the facts text beside the load
    // table.
    m_ui->pnlTechData = MakePanel(parent, "pnlTechData", Background);
    m_ui->pnlTechData->setFixedHeight(150);
    m_ui->pnlTechData->setAccessibleName(QStringLiteral("Технические данные"));
    QVBoxLayout* panel = VBox(m_ui->pnlTechData);
    panel->setContentsMargins(10, 6, 10, 0);
    panel->setSpacing(4);

    auto* heading = new QHBoxLayout;
    m_ui->lblTechDataCaption = new QLabel(QStringLiteral("Технические данные"), m_ui->pnlTechData);
    m_ui->lblTechDataCaption->setObjectName(QStringLiteral("lblTechDataCaption"));
    m_ui->lblTechDataCaption->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11, true));
    SetTextColor(m_ui->lblTechDataCaption, Qt::white);
    m_ui->btnFindReplacement = new QPushButton(QStringLiteral("Подобрать замену"), m_ui->pnlTechData);
    m_ui->btnFindReplacement->setObjectName(QStringLiteral("btnFindReplacement"));
    m_ui->btnFindReplacement->setAccessibleName(QStringLiteral("Подобрать замену выбранному размеру"));
    m_ui->btnCompare = new QPushButton(QStringLiteral("Сравнить"), m_ui->pnlTechData);
    m_ui->btnCompare->setObjectName(QStringLiteral("btnCompare"));
    // Compare starts disabled.
    m_ui->btnCompare->setEnabled(false);
    for (QPushButton* button : {m_ui->btnFindReplacement, m_ui->btnCompare}) {
        button->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
        button->setFixedHeight(20);
        // As with the print button, the application palette gives these buttons a button's own
        // colours, not the panel's.
        button->setPalette(QApplication::palette(button));
    }
    heading->addWidget(m_ui->lblTechDataCaption, 1);
    heading->addWidget(m_ui->btnFindReplacement);
    heading->addWidget(m_ui->btnCompare);
    panel->addLayout(heading);

    auto* body = new QHBoxLayout;
    body->setSpacing(10);
    m_ui->lblTechFacts = new QLabel(m_ui->pnlTechData);
    m_ui->lblTechFacts->setObjectName(QStringLiteral("lblTechFacts"));
    m_ui->lblTechFacts->setFixedWidth(300);
    m_ui->lblTechFacts->setWordWrap(true);
    m_ui->lblTechFacts->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_ui->lblTechFacts->setTextFormat(Qt::PlainText);
    m_ui->lblTechFacts->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    SetTextColor(m_ui->lblTechFacts, Silver);
    m_ui->grTechLoads = new QTableView(m_ui->pnlTechData);
    SetupGrid(m_ui->grTechLoads, "grTechLoads", QStringLiteral("grTechLoadsView"),
              QStringLiteral("Нагрузка, кг, по давлению и скорости"));
    m_ui->grTechLoads->horizontalHeader()->setSectionsClickable(false);
    m_ui->grTechLoads->verticalHeader()->show();
    // Compact rows: a data book's five speeds fit the panel without scrolling.
    m_ui->grTechLoads->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_ui->grTechLoads->verticalHeader()->setDefaultSectionSize(19);
    m_ui->grTechLoads->horizontalHeader()->setFixedHeight(21);
    m_ui->grTechLoadsView = new QStandardItemModel(m_ui->grTechLoads);
    m_ui->grTechLoadsView->setObjectName(QStringLiteral("grTechLoadsView"));
    m_ui->grTechLoads->setModel(m_ui->grTechLoadsView);
    // Shares the body row with the load table, both with stretch 1. It starts hidden, and only one
    // of the two is meant to take the space at a time.
    m_ui->lblTechNoLoads =
        new QLabel(QStringLiteral("Таблицы нагрузок для этого размера нет"), m_ui->pnlTechData);
    m_ui->lblTechNoLoads->setObjectName(QStringLiteral("lblTechNoLoads"));
    m_ui->lblTechNoLoads->setAlignment(Qt::AlignCenter);
    SetTextColor(m_ui->lblTechNoLoads, Silver);
    m_ui->lblTechNoLoads->hide();
    body->addWidget(m_ui->lblTechFacts);
    body->addWidget(m_ui->grTechLoads, 1);
    body->addWidget(m_ui->lblTechNoLoads, 1);
    panel->addLayout(body, 1);
}

void TMainWindowFrame::BuildLoadFilter(QWidget* parent) {
    // A small grid of two rows: load and speed, each with a caption, a spin box and a unit. It
    // starts hidden.
    m_ui->pnlLoadFilter = MakePanel(parent, "pnlLoadFilter", Background);
    m_ui->pnlLoadFilter->setAccessibleName(QStringLiteral("Нагрузка"));
    auto* grid = new QGridLayout(m_ui->pnlLoadFilter);
    grid->setContentsMargins(9, 2, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    const auto label = [this](const QString& text) {
        auto* l = new QLabel(text, m_ui->pnlLoadFilter);
        l->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
        SetTextColor(l, Silver);
        return l;
    };
    m_ui->edMinLoad = new QSpinBox(m_ui->pnlLoadFilter);
    m_ui->edMinLoad->setObjectName(QStringLiteral("edMinLoad"));
    // Up to 150000 kg in steps of 100.
    m_ui->edMinLoad->setRange(0, 150000);
    m_ui->edMinLoad->setSingleStep(100);
    // The special text shows when the value equals the range's minimum, so 0 reads as "any load".
    m_ui->edMinLoad->setSpecialValueText(QStringLiteral("любая"));
    m_ui->edMinLoad->setAccessibleName(QStringLiteral("Нагрузка не менее, кг"));
    m_ui->edLoadSpeed = new QSpinBox(m_ui->pnlLoadFilter);
    m_ui->edLoadSpeed->setObjectName(QStringLiteral("edLoadSpeed"));
    // Up to 200 km/h in steps of 5, starting at 30.
    m_ui->edLoadSpeed->setRange(0, 200);
    m_ui->edLoadSpeed->setSingleStep(5);
    m_ui->edLoadSpeed->setValue(30);
    m_ui->edLoadSpeed->setAccessibleName(QStringLiteral("При скорости, км/ч"));
    for (QSpinBox* box : {m_ui->edMinLoad, m_ui->edLoadSpeed}) {
        // The list follows a finished value (Enter, leaving the field, the arrows), not every keystroke.
        box->setKeyboardTracking(false);
        box->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
        box->setPalette(QApplication::palette(box));
    }
    QLabel* load = label(QStringLiteral("Нагрузка не менее"));
    // Buddies let a screen reader name each spin box by its caption.
    load->setBuddy(m_ui->edMinLoad);
    QLabel* speed = label(QStringLiteral("при скорости"));
    speed->setBuddy(m_ui->edLoadSpeed);
    grid->addWidget(load, 0, 0);
    grid->addWidget(m_ui->edMinLoad, 0, 1);
    grid->addWidget(label(QStringLiteral("кг")), 0, 2);
    grid->addWidget(speed, 1, 0);
    grid->addWidget(m_ui->edLoadSpeed, 1, 1);
    grid->addWidget(label(QStringLiteral("км/ч")), 1, 2);
    // The empty fourth column takes the spare width, which keeps the labels and boxes packed to
    // the left.
    grid->setColumnStretch(3, 1);
    m_ui->pnlLoadFilter->hide();
}
