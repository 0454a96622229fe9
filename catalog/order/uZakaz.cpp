#include "uZakaz.h"

#include "common/Dealer.h"
#include "common/Errors.h"
#include "common/uGlobal.h"
#include "data/MessagePresenter.h"
#include "mail/MailHandOver.h"
#include "mail/OrderMail.h"
#include "order/Basket.h"
#include "order/OrderHost.h"
#include "order/SafePasteTextEdit.h"
#include "printing/SheetPrinting.h"
#include "sheets/PrintSheets.h"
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
#include <QDate>
#include <QEventLoop>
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

QString OrderAddress;
QString OrderSubject;
QString OrderMailto;
QString OrderText;

namespace {

using namespace KalveroColors;
using namespace FormPanels;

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

TfZakaz::TfZakaz(TBasket& basket, IOrderHost* host, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<TfZakazControls>()), m_host(host) {
    setObjectName(QStringLiteral("fZakaz"));
    // The form has no title bar; the title names it for window lists and screen readers.
    setWindowTitle(QStringLiteral("Оформление заказа"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    SetPanelColor(this, Background);
    setFixedWidth(kZakazWidth);

    auto* stack = VBox(this);

    m_ui->Panel7 = MakePanel(this, "Panel7", Background, 50);

    // Contact fields.
    m_ui->Panel4 = MakePanel(this, "Panel4", Background, 176);
    m_ui->sLabel1 =
        MakeLabel(m_ui->Panel4, "sLabel1", CaptionOf(kCaptions, "sLabel1"), Qt::white, QPoint(40, 32));
    m_ui->sLabel2 = MakeLabel(m_ui->Panel4, "sLabel2", QStringLiteral("eMail"), Qt::white, QPoint(40, 56));
    m_ui->sLabel3 =
        MakeLabel(m_ui->Panel4, "sLabel3", CaptionOf(kCaptions, "sLabel3"), Qt::white, QPoint(40, 80));
    m_ui->sLabel4 =
        MakeLabel(m_ui->Panel4, "sLabel4", CaptionOf(kCaptions, "sLabel4"), Qt::white, QPoint(40, 106));
    m_ui->Label1 = MakeLabel(m_ui->Panel4, "Label1", QStringLiteral("*"), RequiredMark, QPoint(446, 32));
    m_ui->Label2 = MakeLabel(m_ui->Panel4, "Label2", QStringLiteral("*"), RequiredMark, QPoint(446, 56));
    m_ui->eFIO = new QLineEdit(m_ui->Panel4);
    MakeWhiteField(m_ui->eFIO, "eFIO", QRect(141, 30, 300, 19));
    m_ui->eeMail = new QLineEdit(m_ui->Panel4);
    MakeWhiteField(m_ui->eeMail, "eeMail", QRect(141, 54, 300, 19));
    m_ui->sEdit1 = new QLineEdit(m_ui->Panel4);
    MakeWhiteField(m_ui->sEdit1, "sEdit1", QRect(141, 78, 300, 19));
    m_ui->sMemo1 = new SafePasteTextEdit(m_ui->Panel4);
    MakeWhiteField(m_ui->sMemo1, "sMemo1", QRect(141, 104, 300, 56));
    m_ui->sMemo1->setTabChangesFocus(true);
    // The names a screen reader gives the fields are their captions; the two marked "*" must be filled.
    const QString required = QStringLiteral("Обязательное поле");
    m_ui->eFIO->setAccessibleName(QStringLiteral("Компания/ФИО"));
    m_ui->eFIO->setAccessibleDescription(required);
    m_ui->eeMail->setAccessibleName(QStringLiteral("eMail"));
    m_ui->eeMail->setAccessibleDescription(required);
    m_ui->sEdit1->setAccessibleName(QStringLiteral("Телефон"));
    m_ui->sMemo1->setAccessibleName(QStringLiteral("Сообщение"));
    m_ui->sLabel1->setBuddy(m_ui->eFIO);
    m_ui->sLabel2->setBuddy(m_ui->eeMail);
    m_ui->sLabel3->setBuddy(m_ui->sEdit1);
    m_ui->sLabel4->setBuddy(m_ui->sMemo1);
    setTabOrder(m_ui->eFIO, m_ui->eeMail);
    setTabOrder(m_ui->eeMail, m_ui->sEdit1);
    setTabOrder(m_ui->sEdit1, m_ui->sMemo1);
    // Above the fields' right end, where the empty top strip of the contact panel leaves room.
    m_ui->btnPrintOrder = new QPushButton(QStringLiteral("Печать"), m_ui->Panel4);
    m_ui->btnPrintOrder->setObjectName(QStringLiteral("btnPrintOrder"));
    m_ui->btnPrintOrder->setAccessibleName(QStringLiteral("Печать заказа"));
    m_ui->btnPrintOrder->setGeometry(366, 4, 75, 22);
    connect(m_ui->btnPrintOrder, &QPushButton::clicked, this,
            [this] { TKalveroApplication::RunHandler([this] { btnPrintOrderClick(); }); });

    // The basket, and the plain-text order of the fallback view in the same place.
    m_ui->Panel2 = MakePanel(this, "Panel2", Background, 231);
    auto* margins = HBox(m_ui->Panel2);
    m_ui->Panel5 = MakePanel(m_ui->Panel2, "Panel5", Background);
    m_ui->Panel5->setFixedWidth(40);
    m_ui->Panel11 = MakePanel(m_ui->Panel2, "Panel11", Background);
    m_ui->Panel1 = MakePanel(m_ui->Panel2, "Panel1", Background);
    m_ui->Panel1->setFixedWidth(40);
    margins->addWidget(m_ui->Panel5);
    margins->addWidget(m_ui->Panel11, 1);
    margins->addWidget(m_ui->Panel1);
    auto* place = new QGridLayout(m_ui->Panel11);
    place->setContentsMargins(0, 0, 0, 0);

    m_ui->grZakaz = new QTableView(m_ui->Panel11);
    m_ui->grZakaz->setObjectName(QStringLiteral("grZakaz"));
    m_ui->grZakaz->setAccessibleName(QStringLiteral("Заказ"));
    SetGridViewName(m_ui->grZakaz, QStringLiteral("grZakazView"));
    m_ui->grZakaz->setToolTip(QStringLiteral("hint"));
    m_ui->grZakazView = &basket;
    // Sorting by a header click reorders only this display model; the basket keeps the order of ticking.
    // It also leaves out the columns the grid does not show, so a screen reader does not meet them.
    m_ui->grZakazDisplay = new TShownColumnsModel(m_ui->grZakazView, this);
    m_ui->grZakazDisplay->setObjectName(QStringLiteral("grZakazDisplay"));
    m_ui->grZakaz->setModel(m_ui->grZakazDisplay);
    SetupGrid(m_ui->grZakaz);
    // The customer edits the quantities and may sort the display; unsorted until a header is clicked.
    m_ui->grZakaz->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                   QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_ui->grZakaz->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_ui->grZakaz->setSortingEnabled(true);
    const TcxStyleRepository& styles = TcxStyleRepository::instance();
    m_ui->grZakaz->setItemDelegate(
        new TGridStyleDelegate(styles.cxStyle3, styles.cxStyle3, styles.cxStyle7, m_ui->grZakaz));
    m_ui->grZakazViewColumn1 =
        new TGridColumn(m_ui->grZakaz, 0, QStringLiteral("grZakazViewColumn1"), QString(), 64, false);
    m_ui->grZakazViewColumn2 =
        new TGridColumn(m_ui->grZakaz, 1, QStringLiteral("grZakazViewColumn2"), QString(), 64, false);
    m_ui->grZakazViewColumn3 =
        new TGridColumn(m_ui->grZakaz, 2, QStringLiteral("grZakazViewColumn3"), QString(), 64, false);
    m_ui->grZakazViewColumn4 = new TGridColumn(m_ui->grZakaz, 3, QStringLiteral("grZakazViewColumn4"),
                                               CaptionOf(kCaptions, "grZakazViewColumn4"), 64, false);
    m_ui->grZakazViewColumn5 = new TGridColumn(m_ui->grZakaz, 4, QStringLiteral("grZakazViewColumn5"),
                                               CaptionOf(kCaptions, "grZakazViewColumn5"), 332, true);
    m_ui->grZakazViewColumn6 = new TGridColumn(m_ui->grZakaz, 5, QStringLiteral("grZakazViewColumn6"),
                                               CaptionOf(kCaptions, "grZakazViewColumn6"), 70, true);
    m_ui->grZakazViewColumn7 = new TGridColumn(m_ui->grZakaz, 6, QStringLiteral("grZakazViewColumn7"),
                                               QStringLiteral("nid_size"), 64, false);
    m_ui->grZakazViewColumn8 =
        new TGridColumn(m_ui->grZakaz, 7, QStringLiteral("grZakazViewColumn8"), QString(), 64, false);

    m_ui->memoAlt = new SafePasteTextEdit(m_ui->Panel11);
    MakeWhiteField(m_ui->memoAlt, "memoAlt", QRect());
    m_ui->memoAlt->setFrameShape(QFrame::NoFrame);
    m_ui->memoAlt->hide();
    place->addWidget(m_ui->grZakaz, 0, 0);
    place->addWidget(m_ui->memoAlt, 0, 0);

    // The empty-basket text.
    m_ui->pnlIFEmpty = MakePanel(this, "pnlIFEmpty", Background, 66);
    m_ui->sLabel5 = MakeLabel(m_ui->pnlIFEmpty, "sLabel5", EmptyBasketText(), Qt::white, QPoint(40, 4));

    // Legend and buttons.
    m_ui->Panel3 = MakePanel(this, "Panel3", Background, 41);
    auto* bar = HBox(m_ui->Panel3);
    m_ui->Label4 = MakeLabel(m_ui->Panel3, "Label4", QStringLiteral("*"), RequiredMark, QPoint(40, 14));
    m_ui->Label5 = MakeLabel(m_ui->Panel3, "Label5", QStringLiteral("Поле обязательно для заполнения"),
                             Qt::white, QPoint(50, 14));
    m_ui->Panel8 = MakePanel(m_ui->Panel3, "Panel8", Background);
    m_ui->Panel8->setFixedWidth(76);
    m_ui->Panel9 = MakePanel(m_ui->Panel3, "Panel9", Background);
    m_ui->Panel9->setFixedWidth(88);
    m_ui->Panel10 = MakePanel(m_ui->Panel3, "Panel10", Background);
    m_ui->Panel10->setFixedWidth(76);
    bar->addStretch(1);
    bar->addWidget(m_ui->Panel8);
    bar->addWidget(m_ui->Panel9);
    bar->addWidget(m_ui->Panel10);
    m_ui->sButton1 = MakeButton(m_ui->Panel8, "sButton1", CaptionOf(kCaptions, "sButton1"), 75,
                                &TfZakaz::sButton1Click, this);
    m_ui->sButton2 = MakeButton(m_ui->Panel9, "sButton2", CaptionOf(kCaptions, "sButton2"), 87,
                                &TfZakaz::sButton2Click, this);
    m_ui->sButton3 = MakeButton(m_ui->Panel10, "sButton3", CaptionOf(kCaptions, "sButton3"), 75,
                                &TfZakaz::sButton3Click, this);
    // In "Отправить"'s place in the fallback view: the full order onto the clipboard.
    m_ui->btnCopy =
        MakeButton(m_ui->Panel8, "btnCopy", QStringLiteral("Копировать"), 75, &TfZakaz::btnCopyClick, this);
    m_ui->btnCopy->hide();
    m_handOver = new TMailHandOver(this);
    connect(m_handOver, &TMailHandOver::Finished, this, &TfZakaz::HandOverFinished);
    for (QLineEdit* field : {m_ui->eFIO, m_ui->eeMail, m_ui->sEdit1})
        field->installEventFilter(this);
    m_ui->grZakaz->installEventFilter(this);
    setTabOrder(m_ui->sMemo1, m_ui->grZakaz);
    setTabOrder(m_ui->grZakaz, m_ui->sButton1);
    setTabOrder(m_ui->sButton1, m_ui->sButton2);
    setTabOrder(m_ui->sButton2, m_ui->sButton3);
    setTabOrder(m_ui->sButton3, m_ui->btnPrintOrder);

    for (QWidget* panel : {m_ui->Panel7, m_ui->Panel4, m_ui->Panel2, m_ui->pnlIFEmpty, m_ui->Panel3})
        stack->addWidget(panel);
    // The grid's hint text is the placeholder "hint"; the buttons and fields show hints with an empty text.
    for (QWidget* control : std::initializer_list<QWidget*>{m_ui->grZakaz, m_ui->sButton1, m_ui->sButton2,
                                                            m_ui->sButton3, m_ui->eFIO, m_ui->eeMail,
                                                            m_ui->sEdit1, m_ui->sMemo1, m_ui->btnPrintOrder})
        SetShowHint(control);
    m_ui->Panel7->hide();
    LayOutNormalView();
}

TfZakaz::~TfZakaz() {
    if (fZakaz == this)
        fZakaz = nullptr;
}

void TfZakaz::FitHeight() {
    int height = 0;
    for (const QWidget* panel : {m_ui->Panel7, m_ui->Panel4, m_ui->Panel2, m_ui->pnlIFEmpty, m_ui->Panel3})
        if (!panel->isHidden())
            height += panel->height();
    setFixedHeight(height);
    if (layout())
        layout()->activate();
}

void TfZakaz::LayOutNormalView() {
    m_ui->Panel4->show();
    m_ui->grZakaz->show();
    m_ui->sButton1->show();
    m_ui->btnCopy->hide();
    m_ui->sButton2->show();
    m_ui->memoAlt->hide();
    m_ui->Panel7->hide();
    const bool hasRows = m_ui->grZakazView->rowCount() > 0;
    m_ui->pnlIFEmpty->setHidden(hasRows);
    m_ui->Panel2->setVisible(hasRows);
    // A 0-wide panel hides "Удалить заказ"; hiding the panel too keeps the button out of the tab chain.
    m_ui->Panel9->setFixedWidth(hasRows ? 88 : 0);
    m_ui->Panel9->setVisible(hasRows);
    m_ui->Label4->setVisible(hasRows);
    m_ui->Label5->setVisible(hasRows);
    FitHeight();
}

void TfZakaz::PlaceForm() {
    if (!m_placed) {
        QWidget* host = m_host ? m_host->OrderHostWindow() : nullptr;
        const QScreen* screen = host ? host->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect r(QPoint(0, 0), size());
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
        m_placed = true;
    } else if (QWidget* host = m_host ? m_host->OrderHostWindow() : nullptr) {
        move(x(), HalfRoundedToEven(host->frameGeometry().height() - height()));
    }
}

void TfZakaz::ShowOrder() {
    LayOutNormalView();
    PlaceForm();
    exec();
}

void TfZakaz::ShowFallbackView() {
    m_ui->Panel4->hide();
    m_ui->pnlIFEmpty->hide();
    m_ui->Panel2->show();
    m_ui->grZakaz->hide();
    m_ui->memoAlt->setPlainText(OrderText);
    m_ui->memoAlt->show();
    m_ui->Panel7->show();
    m_ui->sButton1->hide();
    m_ui->btnCopy->show();
    // No field to fill in this view.
    m_ui->Label4->hide();
    m_ui->Label5->hide();
    FitHeight();
    update();
}

void TfZakaz::KeepUnsentOrder() {
    const QVector<OrderBasketRow> rows = m_ui->grZakazView->OrderRows();
    const OrderContact contact{m_ui->eFIO->text(), m_ui->eeMail->text(), m_ui->sEdit1->text(),
                               MemoText(m_ui->sMemo1->toPlainText())};
    if (rows.isEmpty() && contact.name.isEmpty() && contact.email.isEmpty() && contact.phone.isEmpty() &&
        contact.message.trimmed().isEmpty())
        return;
    const OrderCaptions captions{m_ui->sLabel1->text(), m_ui->sLabel2->text(), m_ui->sLabel3->text(),
                                 m_ui->sLabel4->text()};
    OrderText = ComposeOrderMail(contact, captions, rows, Dealer::Email(), DefaultOrderSubject()).OrderText;
    ShowFallbackView();
    if (isVisible()) {
        QEventLoop closed;
        connect(this, &QDialog::finished, &closed, &QEventLoop::quit);
        closed.exec();
        return;
    }
    PlaceForm();
    exec();
}

bool TfZakaz::FallbackViewShown() const {
    return !m_ui->memoAlt->isHidden() && !m_ui->Panel7->isHidden();
}

void TfZakaz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TKalveroApplication::RunHandler([this] { FormActivate(); });
}

void TfZakaz::FormActivate() {
    if (m_ui->grZakazView->rowCount() > 0)
        m_ui->grZakaz->setFocus();
    else
        m_ui->sButton3->setFocus();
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
    CheckFilled(QStringLiteral("Компания/ФИО"), m_ui->eFIO);
    CheckFilled(QStringLiteral("eMail"), m_ui->eeMail);
    if (!IsValidEmail(m_ui->eeMail->text())) {
        StyleMessageDlg();
        ShowMessageDlg(WideRoundTrip(QStringLiteral("Неправильно заполнено \"eMail\"")),
                       WideRoundTrip(QStringLiteral("Необходимо заполнить")), true);
        m_ui->eeMail->setFocus();
        Abort();
    }
    StyleMessageDlg();

    // An empty quantity is sent as "0" and the grid then shows the "0" too.
    QVector<OrderBasketRow> rows = m_ui->grZakazView->OrderRows();
    FillEmptyQuantities(rows);
    m_ui->grZakazView->SetQuantities(rows);
    const OrderContact contact{m_ui->eFIO->text(), m_ui->eeMail->text(), m_ui->sEdit1->text(),
                               MemoText(m_ui->sMemo1->toPlainText())};
    const OrderCaptions captions{m_ui->sLabel1->text(), m_ui->sLabel2->text(), m_ui->sLabel3->text(),
                                 m_ui->sLabel4->text()};
    const OrderMail mail = ComposeOrderMail(contact, captions, rows, Dealer::Email(), DefaultOrderSubject());
    OrderAddress = mail.OrderAddress;
    OrderSubject = mail.OrderSubject;
    OrderMailto = mail.OrderMailto;
    OrderText = mail.OrderText;

    // The mail program is asked without blocking the window; the answer arrives in HandOverFinished.
    if (m_handOver->Running())
        return;
    m_orderShortened = mail.Shortened;
    m_ui->sButton1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_handOver->Start(OrderMailto);
}

void TfZakaz::HandOverFinished(bool taken) {
    QApplication::restoreOverrideCursor();
    m_ui->sButton1->setEnabled(true);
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
    if (event->type() == QEvent::KeyPress &&
        (watched == m_ui->eFIO || watched == m_ui->eeMail || watched == m_ui->sEdit1)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    // Enter in the basket edits the row's quantity, and commits it while editing; it never reaches the
    // dialog, which would press "Отправить".
    if (event->type() == QEvent::KeyPress && watched == m_ui->grZakaz) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QModelIndex current = m_ui->grZakaz->currentIndex();
            if (m_ui->grZakaz->hasFocus() && current.isValid()) {
                const QModelIndex quantity =
                    current.siblingAtColumn(m_ui->grZakazDisplay->viewColumn(BasketColumn::Quantity));
                m_ui->grZakaz->setCurrentIndex(quantity);
                m_ui->grZakaz->edit(quantity);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfZakaz::sButton2Click() {
    m_ui->grZakazView->Clear();
    if (m_host)
        m_host->BasketCleared();
    m_ui->eFIO->clear();
    m_ui->eeMail->clear();
    m_ui->sEdit1->clear();
    m_ui->sMemo1->clear();
    close();
}

OrderSheet TfZakaz::OrderSheetNow(const QDate& date) const {
    OrderSheet sheet;
    sheet.title = DefaultOrderSubject();
    sheet.date = date;
    sheet.contacts = {{m_ui->sLabel1->text(), m_ui->eFIO->text()},
                      {m_ui->sLabel2->text(), m_ui->eeMail->text()},
                      {m_ui->sLabel3->text(), m_ui->sEdit1->text()},
                      {m_ui->sLabel4->text(), m_ui->sMemo1->toPlainText()}};
    QVector<OrderBasketRow> rows = m_ui->grZakazView->OrderRows();
    FillEmptyQuantities(rows);
    sheet.rows.header = {QStringLiteral("№"), m_ui->grZakazViewColumn5->caption(),
                         m_ui->grZakazViewColumn6->caption()};
    sheet.rows.tickColumn = {false, false, false};
    for (int i = 0; i < rows.size(); ++i)
        sheet.rows.rows << QStringList{QString::number(i + 1), rows[i].lineText.trimmed(), rows[i].quantity};
    sheet.footer = CatalogSheetFooter();
    return sheet;
}

void TfZakaz::btnPrintOrderClick() {
    const OrderSheet sheet = OrderSheetNow(QDate::currentDate());
    SheetPrinting::PrintOrSave(m_ui->btnPrintOrder, sheet.title, [&sheet](QPagedPaintDevice& device) {
        return PaintOrderSheet(device, sheet);
    });
}

void TfZakaz::sButton3Click() {
    close();
}

void TfZakaz::ApplyCaptions() {
    ApplyCaptionTable(this, kCaptions);
    for (QLabel* label : {m_ui->sLabel1, m_ui->sLabel3, m_ui->sLabel4})
        label->adjustSize();
    ShowHeaderCaptionsWhole(m_ui->grZakaz);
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
    explicit OverlayCloser(TfShadow* overlay) : m_overlay(overlay) {}
    ~OverlayCloser() {
        if (m_overlay)
            m_overlay->close();
    }

private:
    TfShadow* m_overlay;
};

} // namespace

void OpenOrder(TfZakaz* form, TfShadow* overlay, QWidget* mainWindow) {
    if (!form)
        return;
    OverlayCloser closer(overlay);
    KeepWithMainWindow(overlay, mainWindow);
    if (overlay && mainWindow) {
        overlay->SetBorderless();
        overlay->setGeometry(mainWindow->frameGeometry());
        overlay->SetAlphaBlendValue(kShadowOrderAlpha);
        overlay->show();
        overlay->raise();
    }
    form->ShowOrder();
}
