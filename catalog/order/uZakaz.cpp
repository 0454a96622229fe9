#include "uZakaz.h"

#include "common/Dealer.h"
#include "common/Errors.h"
#include "common/uGlobal.h"
#include "data/MessagePresenter.h"
#include "order/Basket.h"
#include "order/MailHandOver.h"
#include "order/OrderHost.h"
#include "order/OrderMail.h"
#include "order/SafePasteTextEdit.h"
#include "widgets/Captions.h"
#include "widgets/FormPanels.h"
#include "widgets/FormStyles.h"
#include "widgets/GridColumns.h"
#include "widgets/HintController.h"
#include "widgets/KalveroApplication.h"
#include "widgets/uMesageDlg7.h"
#include "windows/uShadow.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

TfZakaz* fZakaz = nullptr;

namespace {
IOrderHost* g_orderHost = nullptr;
} // namespace

// The order form owns the basket, so the basket's registry is the form's.
TBasket* TBasket::Current() {
    return fZakaz ? fZakaz->grZakazView : nullptr;
}

IOrderHost* OrderHost() {
    return g_orderHost;
}

void SetOrderHost(IOrderHost* host) {
    g_orderHost = host;
}

QString OrderAddress;
QString OrderSubject;
QString OrderMailto;
QString OrderText;

namespace {

using namespace KalveroColors;
using namespace FormPanels;

const QColor kMarkRed(255, 0, 0);

// The captions that the form shows again, through the round trip, whenever the main window is shown.
const CaptionTable kCaptions = {
    {"sLabel1", "Компания/ФИО"},
    {"sLabel3", "Телефон"},
    {"sLabel4", "Сообщение"},
    {"grZakazViewColumn4", "Типоразмер"},
    {"grZakazViewColumn5", "Параметры протектора"},
    {"grZakazViewColumn6", "Количество"},
    {"sButton1", "Отправить"},
    {"sButton2", "Удалить заказ"},
    {"sButton3", "Закрыть"},
};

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

void MakeWhiteField(QWidget* field, const char* name, const QRect& geometry) {
    field->setObjectName(QLatin1String(name));
    field->setGeometry(geometry);
    QPalette p = field->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    field->setPalette(p);
}

QPushButton* MakeButton(QWidget* panel, const char* name, const QString& caption, int width,
                        void (TfZakaz::*handler)(), TfZakaz* form) {
    auto* b = new QPushButton(caption, panel);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(0, 8, width, 25);
    QObject::connect(b, &QPushButton::clicked, form, [form, handler] {
        TKalveroApplication::RunHandler([form, handler] { (form->*handler)(); });
    });
    return b;
}

// The four-line text of an empty basket.
QString EmptyBasketText() {
    return QStringLiteral(
        "Чтобы сделать заказ \r\n  - отметьте нужные типоразмеры в колонке \"Заказать\", \r\n"
        "  - нажмите кнопку Заказать в правом верхнем углу.\r\nили просто отправьте "
        "сообщение в Кальверо");
}

} // namespace

TfZakaz::TfZakaz(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fZakaz"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    SetPanelColor(this, Background);
    setFixedWidth(kZakazWidth);

    auto* stack = VBox(this);

    Panel7 = MakePanel(this, "Panel7", Background, 50);

    // Contact fields.
    Panel4 = MakePanel(this, "Panel4", Background, 176);
    sLabel1 = MakeLabel(Panel4, "sLabel1", CaptionOf(kCaptions, "sLabel1"), Qt::white, QPoint(40, 32));
    sLabel2 = MakeLabel(Panel4, "sLabel2", QStringLiteral("eMail"), Qt::white, QPoint(40, 56));
    sLabel3 = MakeLabel(Panel4, "sLabel3", CaptionOf(kCaptions, "sLabel3"), Qt::white, QPoint(40, 80));
    sLabel4 = MakeLabel(Panel4, "sLabel4", CaptionOf(kCaptions, "sLabel4"), Qt::white, QPoint(40, 106));
    Label1 = MakeLabel(Panel4, "Label1", QStringLiteral("*"), kMarkRed, QPoint(446, 32));
    Label2 = MakeLabel(Panel4, "Label2", QStringLiteral("*"), kMarkRed, QPoint(446, 56));
    eFIO = new QLineEdit(Panel4);
    MakeWhiteField(eFIO, "eFIO", QRect(141, 30, 300, 19));
    eeMail = new QLineEdit(Panel4);
    MakeWhiteField(eeMail, "eeMail", QRect(141, 54, 300, 19));
    sEdit1 = new QLineEdit(Panel4);
    MakeWhiteField(sEdit1, "sEdit1", QRect(141, 78, 300, 19));
    sMemo1 = new SafePasteTextEdit(Panel4);
    MakeWhiteField(sMemo1, "sMemo1", QRect(141, 104, 300, 56));
    sMemo1->setTabChangesFocus(true);
    setTabOrder(eFIO, eeMail);
    setTabOrder(eeMail, sEdit1);
    setTabOrder(sEdit1, sMemo1);

    // The basket, and the plain-text order of the fallback view in the same place.
    Panel2 = MakePanel(this, "Panel2", Background, 231);
    auto* margins = HBox(Panel2);
    Panel5 = MakePanel(Panel2, "Panel5", Background);
    Panel5->setFixedWidth(40);
    Panel11 = MakePanel(Panel2, "Panel11", Background);
    Panel1 = MakePanel(Panel2, "Panel1", Background);
    Panel1->setFixedWidth(40);
    margins->addWidget(Panel5);
    margins->addWidget(Panel11, 1);
    margins->addWidget(Panel1);
    auto* place = new QGridLayout(Panel11);
    place->setContentsMargins(0, 0, 0, 0);

    grZakaz = new QTableView(Panel11);
    grZakaz->setObjectName(QStringLiteral("grZakaz"));
    SetGridViewName(grZakaz, QStringLiteral("grZakazView"));
    grZakaz->setToolTip(QStringLiteral("hint"));
    grZakazView = new TBasket(this);
    grZakazView->setObjectName(QStringLiteral("grZakazView"));
    // Sorting by a header click reorders only this display model; the basket keeps the order of ticking.
    grZakazDisplay = new QSortFilterProxyModel(this);
    grZakazDisplay->setObjectName(QStringLiteral("grZakazDisplay"));
    grZakazDisplay->setSourceModel(grZakazView);
    grZakaz->setModel(grZakazDisplay);
    SetupGrid(grZakaz);
    // The customer edits the quantities and may sort the display; unsorted until a header is clicked.
    grZakaz->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grZakaz->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grZakaz->setSortingEnabled(true);
    const TcxStyleRepository& styles = TcxStyleRepository::instance();
    grZakaz->setItemDelegate(
        new TGridStyleDelegate(styles.cxStyle3, styles.cxStyle3, styles.cxStyle7, grZakaz));
    grZakazViewColumn1 =
        new TGridColumn(grZakaz, 0, QStringLiteral("grZakazViewColumn1"), QString(), 64, false);
    grZakazViewColumn2 =
        new TGridColumn(grZakaz, 1, QStringLiteral("grZakazViewColumn2"), QString(), 64, false);
    grZakazViewColumn3 =
        new TGridColumn(grZakaz, 2, QStringLiteral("grZakazViewColumn3"), QString(), 64, false);
    grZakazViewColumn4 = new TGridColumn(grZakaz, 3, QStringLiteral("grZakazViewColumn4"),
                                         CaptionOf(kCaptions, "grZakazViewColumn4"), 64, false);
    grZakazViewColumn5 = new TGridColumn(grZakaz, 4, QStringLiteral("grZakazViewColumn5"),
                                         CaptionOf(kCaptions, "grZakazViewColumn5"), 332, true);
    grZakazViewColumn6 = new TGridColumn(grZakaz, 5, QStringLiteral("grZakazViewColumn6"),
                                         CaptionOf(kCaptions, "grZakazViewColumn6"), 70, true);
    grZakazViewColumn7 = new TGridColumn(grZakaz, 6, QStringLiteral("grZakazViewColumn7"),
                                         QStringLiteral("nid_size"), 64, false);
    grZakazViewColumn8 =
        new TGridColumn(grZakaz, 7, QStringLiteral("grZakazViewColumn8"), QString(), 64, false);

    memoAlt = new SafePasteTextEdit(Panel11);
    MakeWhiteField(memoAlt, "memoAlt", QRect());
    memoAlt->setFrameShape(QFrame::NoFrame);
    memoAlt->hide();
    place->addWidget(grZakaz, 0, 0);
    place->addWidget(memoAlt, 0, 0);

    // The empty-basket text.
    pnlIFEmpty = MakePanel(this, "pnlIFEmpty", Background, 66);
    sLabel5 = MakeLabel(pnlIFEmpty, "sLabel5", EmptyBasketText(), Qt::white, QPoint(40, 4));

    // Legend and buttons.
    Panel3 = MakePanel(this, "Panel3", Background, 41);
    auto* bar = HBox(Panel3);
    Label4 = MakeLabel(Panel3, "Label4", QStringLiteral("*"), kMarkRed, QPoint(40, 14));
    Label5 = MakeLabel(Panel3, "Label5", QStringLiteral("Поле обязательно для заполнения"), Qt::white,
                       QPoint(50, 14));
    Panel8 = MakePanel(Panel3, "Panel8", Background);
    Panel8->setFixedWidth(76);
    Panel9 = MakePanel(Panel3, "Panel9", Background);
    Panel9->setFixedWidth(88);
    Panel10 = MakePanel(Panel3, "Panel10", Background);
    Panel10->setFixedWidth(76);
    bar->addStretch(1);
    bar->addWidget(Panel8);
    bar->addWidget(Panel9);
    bar->addWidget(Panel10);
    sButton1 = MakeButton(Panel8, "sButton1", CaptionOf(kCaptions, "sButton1"), 75, &TfZakaz::sButton1Click, this);
    sButton2 =
        MakeButton(Panel9, "sButton2", CaptionOf(kCaptions, "sButton2"), 87, &TfZakaz::sButton2Click, this);
    sButton3 = MakeButton(Panel10, "sButton3", CaptionOf(kCaptions, "sButton3"), 75, &TfZakaz::sButton3Click, this);
    // In "Отправить"'s place in the fallback view: the full order onto the clipboard.
    btnCopy = MakeButton(Panel8, "btnCopy", QStringLiteral("Копировать"), 75, &TfZakaz::btnCopyClick, this);
    btnCopy->hide();
    m_handOver = new TMailHandOver(this);
    connect(m_handOver, &TMailHandOver::Finished, this, &TfZakaz::HandOverFinished);
    for (QLineEdit* field : {eFIO, eeMail, sEdit1})
        field->installEventFilter(this);
    setTabOrder(sMemo1, grZakaz);
    setTabOrder(grZakaz, sButton1);
    setTabOrder(sButton1, sButton2);
    setTabOrder(sButton2, sButton3);

    for (QWidget* panel : {Panel7, Panel4, Panel2, pnlIFEmpty, Panel3})
        stack->addWidget(panel);
    // The grid's hint text is the placeholder "hint"; the buttons and fields show hints with an empty text.
    for (QWidget* control :
         std::initializer_list<QWidget*>{grZakaz, sButton1, sButton2, sButton3, eFIO, eeMail, sEdit1, sMemo1})
        SetShowHint(control);
    Panel7->hide();
    LayOutNormalView();
}

TfZakaz::~TfZakaz() {
    if (fZakaz == this)
        fZakaz = nullptr;
}

void TfZakaz::FitHeight() {
    int height = 0;
    for (const QWidget* panel : {Panel7, Panel4, Panel2, pnlIFEmpty, Panel3})
        if (!panel->isHidden())
            height += panel->height();
    setFixedHeight(height);
    if (layout())
        layout()->activate();
}

void TfZakaz::LayOutNormalView() {
    Panel4->show();
    grZakaz->show();
    sButton1->show();
    btnCopy->hide();
    sButton2->show();
    memoAlt->hide();
    Panel7->hide();
    const bool hasRows = grZakazView->rowCount() > 0;
    pnlIFEmpty->setHidden(hasRows);
    Panel2->setVisible(hasRows);
    // A 0-wide panel hides "Удалить заказ"; hiding the panel too keeps the button out of the tab chain.
    Panel9->setFixedWidth(hasRows ? 88 : 0);
    Panel9->setVisible(hasRows);
    Label4->setVisible(hasRows);
    Label5->setVisible(hasRows);
    FitHeight();
}

void TfZakaz::PlaceForm() {
    if (!m_placed) {
        QWidget* host = OrderHost() ? OrderHost()->OrderHostWindow() : nullptr;
        const QScreen* screen = host ? host->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect r(QPoint(0, 0), size());
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
        m_placed = true;
    } else if (QWidget* host = OrderHost() ? OrderHost()->OrderHostWindow() : nullptr) {
        move(x(), HalfRoundedToEven(host->frameGeometry().height() - height()));
    }
}

void TfZakaz::ShowOrder() {
    LayOutNormalView();
    PlaceForm();
    exec();
}

void TfZakaz::ShowFallbackView() {
    Panel4->hide();
    pnlIFEmpty->hide();
    Panel2->show();
    grZakaz->hide();
    memoAlt->setPlainText(OrderText);
    memoAlt->show();
    Panel7->show();
    sButton1->hide();
    btnCopy->show();
    // No field to fill in this view.
    Label4->hide();
    Label5->hide();
    FitHeight();
    update();
}

bool TfZakaz::FallbackViewShown() const {
    return !memoAlt->isHidden() && !Panel7->isHidden();
}

void TfZakaz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TKalveroApplication::RunHandler([this] { FormActivate(); });
}

void TfZakaz::FormActivate() {
    if (grZakazView->rowCount() > 0)
        grZakaz->setFocus();
    else
        sButton3->setFocus();
}

void TfZakaz::StyleMessageDlg() {
    TfMesageDlg* dlg = CreateMesageDlg();
    dlg->SetColor(Background);
    SetTextColor(dlg->Label1, Qt::white);
    dlg->cxButton1->setText(QStringLiteral("Ок"));
    dlg->Panel4->hide();
}

void TfZakaz::CheckFilled(const QString& name, QLineEdit* field) {
    // Blanks count as filled: only an empty text is refused.
    if (!field->text().isEmpty())
        return;
    StyleMessageDlg();
    ShowMessageDlg(WideRoundTrip(QStringLiteral("Не заполнено \"") + name + QLatin1Char('"')),
                   WideRoundTrip(QStringLiteral("Необходимо заполнить")), true);
    field->setFocus();
    Abort();
}

void TfZakaz::sButton1Click() {
    CheckFilled(QStringLiteral("Компания/ФИО"), eFIO);
    CheckFilled(QStringLiteral("eMail"), eeMail);
    if (!IsValidEmail(eeMail->text())) {
        StyleMessageDlg();
        ShowMessageDlg(WideRoundTrip(QStringLiteral("Неправильно заполнено \"eMail\"")),
                       WideRoundTrip(QStringLiteral("Необходимо заполнить")), true);
        eeMail->setFocus();
        Abort();
    }
    StyleMessageDlg();

    // An empty quantity is sent as "0" and the grid then shows the "0" too.
    QVector<OrderBasketRow> rows = grZakazView->OrderRows();
    FillEmptyQuantities(rows);
    grZakazView->SetQuantities(rows);
    const OrderContact contact{eFIO->text(), eeMail->text(), sEdit1->text(), MemoText(sMemo1->toPlainText())};
    const OrderCaptions captions{sLabel1->text(), sLabel2->text(), sLabel3->text(), sLabel4->text()};
    const OrderMail mail = ComposeOrderMail(contact, captions, rows, Dealer::Email(), DefaultOrderSubject());
    OrderAddress = mail.OrderAddress;
    OrderSubject = mail.OrderSubject;
    OrderMailto = mail.OrderMailto;
    OrderText = mail.OrderText;

    // The mail program is asked without blocking the window; the answer arrives in HandOverFinished.
    if (m_handOver->Running())
        return;
    m_orderShortened = mail.Shortened;
    sButton1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_handOver->Start(OrderMailto);
}

void TfZakaz::HandOverFinished(bool taken) {
    QApplication::restoreOverrideCursor();
    sButton1->setEnabled(true);
    // Closed while the mail program was asked: nothing left to show.
    if (!isVisible())
        return;
    // A shortened order always shows in full too, to be copied into the mail.
    if (taken && !m_orderShortened)
        close();
    else
        ShowFallbackView();
}

void TfZakaz::btnCopyClick() {
    // The order as the view shows it, with this system's line breaks.
    QString text = OrderText;
#ifndef Q_OS_WIN
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
#endif
    QGuiApplication::clipboard()->setText(text);
}

bool TfZakaz::eventFilter(QObject* watched, QEvent* event) {
    // Enter in a one-line field goes on to the next field; only the button itself sends.
    if (event->type() == QEvent::KeyPress && (watched == eFIO || watched == eeMail || watched == sEdit1)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfZakaz::sButton2Click() {
    grZakazView->Clear();
    if (IOrderHost* host = OrderHost())
        host->BasketCleared();
    eFIO->clear();
    eeMail->clear();
    sEdit1->clear();
    sMemo1->clear();
    close();
}

void TfZakaz::sButton3Click() {
    close();
}

void TfZakaz::ApplyCaptions() {
    ApplyCaptionTable(this, kCaptions);
    for (QLabel* label : {sLabel1, sLabel3, sLabel4})
        label->adjustSize();
    ShowHeaderCaptionsWhole(grZakaz);
}

namespace {

// The overlay belongs to the main window: a utility window transient for it, which window managers keep
// above it and taskbars and window switchers leave out (Qt's xcb plugin has no skip-taskbar state). The order
// form, a dialog, is transient already (for the main window's group when it has no parent).
void KeepWithMainWindow(QWidget* window, QWidget* mainWindow) {
    if (!window || !mainWindow)
        return;
    if (window->windowType() != Qt::Tool && !window->isVisible())
        window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    window->winId();
    mainWindow->window()->winId();
    window->windowHandle()->setTransientParent(mainWindow->window()->windowHandle());
}

// Closes the overlay when the order form has closed, also when the form's handler ended in an error.
class OverlayCloser {
public:
    ~OverlayCloser() {
        if (fShadow)
            fShadow->close();
    }
};

} // namespace

void OpenOrder(QWidget* mainWindow) {
    if (!fZakaz)
        return;
    OverlayCloser closer;
    KeepWithMainWindow(fShadow, mainWindow);
    if (fShadow && mainWindow) {
        fShadow->SetBorderless();
        fShadow->setGeometry(mainWindow->frameGeometry());
        fShadow->SetAlphaBlendValue(kShadowOrderAlpha);
        fShadow->show();
        fShadow->raise();
    }
    fZakaz->ShowOrder();
}
