/*
 * Builds the order dialog's widget tree in code and stores every widget in TfZakazControls for
 * other code to wire. It creates contact fields captioned from kOrderFormCaptions, and a table
 * over the shared basket through a display model. A hidden plain-text editor shares the table's
 * grid cell, followed by an empty-basket notice and a button bar. The panels are stacked in the
 * order Panels returns. Widgets sit at fixed pixel positions inside panels of fixed heights; only
 * the basket strip and the button bar use layouts. The basket is borrowed: only its address is
 * stored.
 */
#include "OrderFormFrame.h"

#include "order/Basket.h"
#include "order/SafePasteTextEdit.h"
#include "order/uZakaz.h"
#include "widgets/FormPanels.h"
#include "widgets/FormStyles.h"
#include "widgets/GridColumns.h"
#include "widgets/HintController.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Maps a widget name to its caption. CaptionOf looks captions up here, so the labels, the mail's
// caption lines and the accessible names share one entry.
const CaptionTable kOrderFormCaptions = {
    {"sLabel1", "Компания/ФИО"},
    {"sLabel2", "eMail"},
    {"sLabel3", "Телефон"},
    {"sLabel4", "Сообщение"},
    {"grZakazViewColumn4", "Типоразмер"},
    {"grZakazViewColumn5", "Параметры протектора"},
    {"grZakazViewColumn6", "Количество"},
    {"sButton1", "Отправить"},
    {"sButton2", "Удалить заказ"},
    {"sButton3", "Закрыть"},
};

// The order follows OrderCaptions (name, email, phone, message), so the mail quotes the exact
// captions the form shows.
OrderCaptions OrderFormContactCaptions() {
    return {CaptionOf(kOrderFormCaptions, "sLabel1"), CaptionOf(kOrderFormCaptions, "sLabel2"),
            CaptionOf(kOrderFormCaptions, "sLabel3"), CaptionOf(kOrderFormCaptions, "sLabel4")};
}

namespace {

using namespace KalveroColors;
using namespace FormPanels;

// Plain text keeps the caption from being read as markup. adjustSize sizes the label to its text,
// so only the position is fixed.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QColor& color,
                  const QPoint& at) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    SetTextColor(l, color);
    l->adjustSize();
    l->move(at);
    return l;
}

// White fields with black text, whatever the panel's palette. The geometry is absolute within the
// parent.
void MakeWhiteField(QWidget* field, const char* name, const QRect& geometry) {
    field->setObjectName(QLatin1String(name));
    field->setGeometry(geometry);
    QPalette p = field->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    field->setPalette(p);
}

// Each button sits at x 0, y 8 with height 25, inside its own fixed-width panel one pixel wider
// (75 in 76, 87 in 88).
QPushButton* MakeButton(QWidget* panel, const char* name, const QString& caption, int width) {
    auto* b = new QPushButton(caption, panel);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(0, 8, width, 25);
    return b;
}

// The four-line text of an empty basket.
QString EmptyBasketText() {
    // The CR LF pairs give the label its four lines.
    return QStringLiteral(
        "Чтобы сделать заказ \r\n  - отметьте нужные типоразмеры в колонке \"Заказать\", \r\n"
        "  - нажмите кнопку Заказать в правом верхнем углу.\r\nили просто отправьте "
        "сообщение в Кальверо");
}

} // namespace
TOrderFormFrame::TOrderFormFrame(QDialog* form, TBasket& basket, TfZakazControls& ui) {
    form->setObjectName(QStringLiteral("fZakaz"));
    // The form has no title bar; the title names it for window lists and screen readers.
    form->setWindowTitle(QStringLiteral("Оформление заказа"));
    // Frameless, so there is no system title bar. The width is fixed, and the height comes from
    // the stacked panels.
    form->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    form->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    SetPanelColor(form, Background);
    form->setFixedWidth(kZakazWidth);

    auto* stack = VBox(form);

    // Created and stacked with the others, then hidden at the end.
    ui.Panel7 = MakePanel(form, "Panel7", Background, 50);

    // Contact fields.
    ui.Panel4 = MakePanel(form, "Panel4", Background, 176);
    ui.sLabel1 =
        MakeLabel(ui.Panel4, "sLabel1", CaptionOf(kOrderFormCaptions, "sLabel1"), Qt::white, QPoint(40, 32));
    ui.sLabel2 =
        MakeLabel(ui.Panel4, "sLabel2", CaptionOf(kOrderFormCaptions, "sLabel2"), Qt::white, QPoint(40, 56));
    ui.sLabel3 =
        MakeLabel(ui.Panel4, "sLabel3", CaptionOf(kOrderFormCaptions, "sLabel3"), Qt::white, QPoint(40, 80));
    ui.sLabel4 =
        MakeLabel(ui.Panel4, "sLabel4", CaptionOf(kOrderFormCaptions, "sLabel4"), Qt::white, QPoint(40, 106));
    // The two marks stand at x 446, just right of the name and e-mail fields, which end at 141 +
    // 300 = 441.
    ui.Label1 = MakeLabel(ui.Panel4, "Label1", QStringLiteral("*"), RequiredMark, QPoint(446, 32));
    ui.Label2 = MakeLabel(ui.Panel4, "Label2", QStringLiteral("*"), RequiredMark, QPoint(446, 56));
    ui.eFIO = new QLineEdit(ui.Panel4);
    MakeWhiteField(ui.eFIO, "eFIO", QRect(141, 30, 300, 19));
    ui.eeMail = new QLineEdit(ui.Panel4);
    MakeWhiteField(ui.eeMail, "eeMail", QRect(141, 54, 300, 19));
    ui.sEdit1 = new QLineEdit(ui.Panel4);
    MakeWhiteField(ui.sEdit1, "sEdit1", QRect(141, 78, 300, 19));
    ui.sMemo1 = new SafePasteTextEdit(ui.Panel4);
    MakeWhiteField(ui.sMemo1, "sMemo1", QRect(141, 104, 300, 56));
    // Tab leaves the memo instead of inserting a tab character, so the tab chain below goes on
    // past it.
    ui.sMemo1->setTabChangesFocus(true);
    // The names a screen reader gives the fields are their captions; the two marked "*" must be filled.
    const OrderCaptions captions = OrderFormContactCaptions();
    const QString required = QStringLiteral("Обязательное поле");
    ui.eFIO->setAccessibleName(captions.name);
    ui.eFIO->setAccessibleDescription(required);
    ui.eeMail->setAccessibleName(captions.email);
    ui.eeMail->setAccessibleDescription(required);
    ui.sEdit1->setAccessibleName(captions.phone);
    ui.sMemo1->setAccessibleName(captions.message);
    // Buddies tie each caption to its field, so a click or mnemonic on the label reaches the
    // field.
    ui.sLabel1->setBuddy(ui.eFIO);
    ui.sLabel2->setBuddy(ui.eeMail);
    ui.sLabel3->setBuddy(ui.sEdit1);
    ui.sLabel4->setBuddy(ui.sMemo1);
    form->setTabOrder(ui.eFIO, ui.eeMail);
    form->setTabOrder(ui.eeMail, ui.sEdit1);
    form->setTabOrder(ui.sEdit1, ui.sMemo1);
    // Above the fields' right end, where the empty top strip of the contact panel leaves room.
    ui.btnPrintOrder = new QPushButton(QStringLiteral("Печать"), ui.Panel4);
    ui.btnPrintOrder->setObjectName(QStringLiteral("btnPrintOrder"));
    ui.btnPrintOrder->setAccessibleName(QStringLiteral("Печать заказа"));
    // The right edge 366 + 75 = 441 lines up with the fields' right edge.
    ui.btnPrintOrder->setGeometry(366, 4, 75, 22);

    // The basket, and the plain-text order of the fallback view in the same place.
    ui.Panel2 = MakePanel(form, "Panel2", Background, 231);
    // 40-pixel margins on both sides; Panel11 takes the width left between them.
    auto* margins = HBox(ui.Panel2);
    ui.Panel5 = MakePanel(ui.Panel2, "Panel5", Background);
    ui.Panel5->setFixedWidth(40);
    ui.Panel11 = MakePanel(ui.Panel2, "Panel11", Background);
    ui.Panel1 = MakePanel(ui.Panel2, "Panel1", Background);
    ui.Panel1->setFixedWidth(40);
    margins->addWidget(ui.Panel5);
    margins->addWidget(ui.Panel11, 1);
    margins->addWidget(ui.Panel1);
    // The table and memoAlt are both put into cell (0,0), so whichever is visible fills the same
    // place.
    auto* place = new QGridLayout(ui.Panel11);
    place->setContentsMargins(0, 0, 0, 0);

    ui.grZakaz = new QTableView(ui.Panel11);
    ui.grZakaz->setObjectName(QStringLiteral("grZakaz"));
    ui.grZakaz->setAccessibleName(QStringLiteral("Заказ"));
    SetGridViewName(ui.grZakaz, QStringLiteral("grZakazView"));
    ui.grZakaz->setToolTip(QStringLiteral("hint"));
    // The basket itself, not a copy: edits in the table change the basket's rows.
    ui.grZakazView = &basket;
    // Sorting by a header click reorders only this display model; the basket keeps the order of ticking.
    // It also leaves out the columns the grid does not show, so a screen reader does not meet them.
    ui.grZakazDisplay = new TShownColumnsModel(ui.grZakazView, form);
    ui.grZakazDisplay->setObjectName(QStringLiteral("grZakazDisplay"));
    ui.grZakaz->setModel(ui.grZakazDisplay);
    SetupGrid(ui.grZakaz);
    // The customer edits the quantities and may sort the display; unsorted until a header is clicked.
    ui.grZakaz->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Section -1 shows no indicator, so the proxy starts unsorted and rows appear in ticking
    // order.
    ui.grZakaz->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    ui.grZakaz->setSortingEnabled(true);
    const TcxStyleRepository& styles = TcxStyleRepository::instance();
    ui.grZakaz->setItemDelegate(
        new TGridStyleDelegate(styles.cxStyle3, styles.cxStyle3, styles.cxStyle7, ui.grZakaz));
    // Indexes 0 to 7 match BasketColumn: 4 is the line text, 5 the quantity and 6 the nid_size
    // key. Only 4 and 5 are created with true.
    ui.grZakazViewColumn1 =
        new TGridColumn(ui.grZakaz, 0, QStringLiteral("grZakazViewColumn1"), QString(), 64, false);
    ui.grZakazViewColumn2 =
        new TGridColumn(ui.grZakaz, 1, QStringLiteral("grZakazViewColumn2"), QString(), 64, false);
    ui.grZakazViewColumn3 =
        new TGridColumn(ui.grZakaz, 2, QStringLiteral("grZakazViewColumn3"), QString(), 64, false);
    ui.grZakazViewColumn4 = new TGridColumn(ui.grZakaz, 3, QStringLiteral("grZakazViewColumn4"),
                                            CaptionOf(kOrderFormCaptions, "grZakazViewColumn4"), 64, false);
    ui.grZakazViewColumn5 = new TGridColumn(ui.grZakaz, 4, QStringLiteral("grZakazViewColumn5"),
                                            CaptionOf(kOrderFormCaptions, "grZakazViewColumn5"), 332, true);
    ui.grZakazViewColumn6 = new TGridColumn(ui.grZakaz, 5, QStringLiteral("grZakazViewColumn6"),
                                            CaptionOf(kOrderFormCaptions, "grZakazViewColumn6"), 70, true);
    ui.grZakazViewColumn7 = new TGridColumn(ui.grZakaz, 6, QStringLiteral("grZakazViewColumn7"),
                                            QStringLiteral("nid_size"), 64, false);
    ui.grZakazViewColumn8 =
        new TGridColumn(ui.grZakaz, 7, QStringLiteral("grZakazViewColumn8"), QString(), 64, false);

    // No geometry is given, because the grid layout places it. It stays hidden until shown
    // elsewhere.
    ui.memoAlt = new SafePasteTextEdit(ui.Panel11);
    MakeWhiteField(ui.memoAlt, "memoAlt", QRect());
    ui.memoAlt->setFrameShape(QFrame::NoFrame);
    ui.memoAlt->hide();
    place->addWidget(ui.grZakaz, 0, 0);
    place->addWidget(ui.memoAlt, 0, 0);

    // The empty-basket text.
    ui.pnlIFEmpty = MakePanel(form, "pnlIFEmpty", Background, 66);
    // The label is sized to its four lines and sits 40 pixels in, like the field captions.
    ui.sLabel5 = MakeLabel(ui.pnlIFEmpty, "sLabel5", EmptyBasketText(), Qt::white, QPoint(40, 4));

    // Legend and buttons.
    ui.Panel3 = MakePanel(form, "Panel3", Background, 41);
    auto* bar = HBox(ui.Panel3);
    // The legend repeats the "*" mark in the same colour as the required fields.
    ui.Label4 = MakeLabel(ui.Panel3, "Label4", QStringLiteral("*"), RequiredMark, QPoint(40, 14));
    ui.Label5 = MakeLabel(ui.Panel3, "Label5", QStringLiteral("Поле обязательно для заполнения"), Qt::white,
                          QPoint(50, 14));
    ui.Panel8 = MakePanel(ui.Panel3, "Panel8", Background);
    ui.Panel8->setFixedWidth(76);
    ui.Panel9 = MakePanel(ui.Panel3, "Panel9", Background);
    ui.Panel9->setFixedWidth(88);
    ui.Panel10 = MakePanel(ui.Panel3, "Panel10", Background);
    ui.Panel10->setFixedWidth(76);
    // The stretch pushes the three button panels (76, 88 and 76 wide) to the right edge.
    bar->addStretch(1);
    bar->addWidget(ui.Panel8);
    bar->addWidget(ui.Panel9);
    bar->addWidget(ui.Panel10);
    ui.sButton1 = MakeButton(ui.Panel8, "sButton1", CaptionOf(kOrderFormCaptions, "sButton1"), 75);
    ui.sButton2 = MakeButton(ui.Panel9, "sButton2", CaptionOf(kOrderFormCaptions, "sButton2"), 87);
    ui.sButton3 = MakeButton(ui.Panel10, "sButton3", CaptionOf(kOrderFormCaptions, "sButton3"), 75);
    // In "Отправить"'s place in the fallback view: the full order onto the clipboard.
    ui.btnCopy = MakeButton(ui.Panel8, "btnCopy", QStringLiteral("Копировать"), 75);
    ui.btnCopy->hide();
    // The chain continues: fields, table, Send, Delete, Close, then Print last, even though Print
    // stands at the top.
    form->setTabOrder(ui.sMemo1, ui.grZakaz);
    form->setTabOrder(ui.grZakaz, ui.sButton1);
    form->setTabOrder(ui.sButton1, ui.sButton2);
    form->setTabOrder(ui.sButton2, ui.sButton3);
    form->setTabOrder(ui.sButton3, ui.btnPrintOrder);

    // Panels' order is the top-to-bottom order of the stack.
    for (QWidget* panel : Panels(ui))
        stack->addWidget(panel);
    // The grid's hint text is the placeholder "hint"; the buttons and fields show hints with an empty text.
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui.grZakaz, ui.sButton1, ui.sButton2, ui.sButton3, ui.eFIO,
                                         ui.eeMail, ui.sEdit1, ui.sMemo1, ui.btnPrintOrder})
        SetShowHint(control);
    // Hidden after it is added, so the layout gives it no space.
    ui.Panel7->hide();
}

// Callers that walk these panels get them in the stacked, top-to-bottom order.
QVector<QWidget*> TOrderFormFrame::Panels(const TfZakazControls& ui) {
    return {ui.Panel7, ui.Panel4, ui.Panel2, ui.pnlIFEmpty, ui.Panel3};
}
