/*
 * The order dialog and its module state: the constructor builds the controls through a temporary
 * frame, wires the buttons and lays out the normal view. "Отправить" checks the required fields,
 * composes the mail, keeps its texts in the module strings and starts an asynchronous hand-over,
 * whose answer either closes the form or switches to the fallback view showing OrderText. The
 * normal and fallback views toggle the same panels, and each ends in FitHeight. OpenOrder shows
 * the main window's overlay, runs the form modally and closes the overlay on any exit.
 */
#include "uZakaz.h"

#include "common/Dealer.h"
#include "common/Errors.h"
#include "common/uGlobal.h"
#include "data/MessagePresenter.h"
#include "mail/MailHandOver.h"
#include "mail/OrderMail.h"
#include "order/Basket.h"
#include "order/OrderHost.h"
#include "printing/SheetPrinting.h"
#include "sheets/PrintSheets.h"
#include "widgets/Captions.h"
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
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QWindow>

// Cleared by the destructor only when it still points at the form being destroyed.
TfZakaz* fZakaz = nullptr;

QString OrderAddress;
QString OrderSubject;
QString OrderMailto;
QString OrderText;

using namespace KalveroColors;

TfZakaz::TfZakaz(TBasket& basket, IOrderHost* host, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<TfZakazControls>()), m_host(host) {
    // The frame is a temporary: it fills m_ui with controls owned by their parents, and must run
    // before WireControls, which dereferences them.
    TOrderFormFrame frame(this, basket, *m_ui);
    WireControls();
    LayOutNormalView();
}

void TfZakaz::WireControls() {
    // Every button click goes through TKalveroApplication::RunHandler, the same wrapper showEvent
    // uses for FormActivate.
    const auto wire = [this](QPushButton* button, void (TfZakaz::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] {
            TKalveroApplication::RunHandler([this, handler] { (this->*handler)(); });
        });
    };
    wire(m_ui->btnPrintOrder, &TfZakaz::btnPrintOrderClick);
    wire(m_ui->sButton1, &TfZakaz::sButton1Click);
    wire(m_ui->sButton2, &TfZakaz::sButton2Click);
    wire(m_ui->sButton3, &TfZakaz::sButton3Click);
    wire(m_ui->btnCopy, &TfZakaz::btnCopyClick);
    // Parented to the form, so it lives exactly as long as the form.
    m_handOver = new TMailHandOver(this);
    connect(m_handOver, &TMailHandOver::Finished, this, &TfZakaz::HandOverFinished);
    // These filters feed eventFilter's handling of Enter.
    for (QLineEdit* field : {m_ui->eFIO, m_ui->eeMail, m_ui->sEdit1})
        field->installEventFilter(this);
    m_ui->grZakaz->installEventFilter(this);
}

TfZakaz::~TfZakaz() {
    if (fZakaz == this)
        fZakaz = nullptr;
}

// Sums only panels not explicitly hidden, so it works before the form is shown, when isVisible
// would be false for all; panels of 40, 200 and 60 give a fixed height of 300.
void TfZakaz::FitHeight() {
    int height = 0;
    for (const QWidget* panel : TOrderFormFrame::Panels(*m_ui))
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
    // With an empty basket only the "empty" panel shows; with one row or more the grid panel, the
    // delete button and Label4 and Label5 show instead.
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
    // The first placing centres the form on the host's screen, or on the primary screen without a
    // host; it is marked placed even when no screen is found. Later placings keep x and recompute
    // only y from the host's frame height.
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
    // Shows the text of the last composed order, from sButton1Click or KeepUnsentOrder.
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
    // Blanks in the message count as empty, while blanks in the other fields count as typed.
    if (rows.isEmpty() && contact.name.isEmpty() && contact.email.isEmpty() && contact.phone.isEmpty() &&
        contact.message.trimmed().isEmpty())
        return;
    const OrderCaptions captions = OrderFormContactCaptions();
    OrderText = ComposeOrderMail(contact, captions, rows, Dealer::Email(), DefaultOrderSubject()).OrderText;
    ShowFallbackView();
    // When the form is already showing, a local loop waits for it to finish, so the call returns
    // only after the customer closes it either way.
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
    // Tests isHidden rather than isVisible, so the answer holds while the form itself is hidden.
    return !m_ui->memoAlt->isHidden() && !m_ui->Panel7->isHidden();
}

void TfZakaz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus goes to the grid when the basket has rows, otherwise to sButton3.
    TKalveroApplication::RunHandler([this] { FormActivate(); });
}

void TfZakaz::FormActivate() {
    if (m_ui->grZakazView->rowCount() > 0)
        m_ui->grZakaz->setFocus();
    else
        m_ui->sButton3->setFocus();
}

void TfZakaz::StyleMessageDlg() {
    // Restyles the shared dialog before each message this form shows.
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
    // The caption appears in quotes, e.g. Не заполнено "…" with the field's caption inside.
    ShowMessageDlg(WideRoundTrip(QStringLiteral("Не заполнено \"") + name + QLatin1Char('"')),
                   WideRoundTrip(QStringLiteral("Необходимо заполнить")), true);
    field->setFocus();
    Abort();
}

// Checks run name, then empty e-mail, then e-mail format; each failure focuses the field and calls
// Abort, which the header describes as ending the action, so nothing is composed.
void TfZakaz::sButton1Click() {
    const OrderCaptions captions = OrderFormContactCaptions();
    CheckFilled(captions.name, m_ui->eFIO);
    CheckFilled(captions.email, m_ui->eeMail);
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
    // The module strings are updated even when a hand-over is already running; in that case no
    // second one starts and m_orderShortened keeps the running send's value.
    const OrderMail mail = ComposeOrderMail(contact, captions, rows, Dealer::Email(), DefaultOrderSubject());
    OrderAddress = mail.OrderAddress;
    OrderSubject = mail.OrderSubject;
    OrderMailto = mail.OrderMailto;
    OrderText = mail.OrderText;

    // The mail program is asked without blocking the window; the answer arrives in HandOverFinished.
    if (m_handOver->Running())
        return;
    m_orderShortened = mail.Shortened;
    // The disabled button and busy cursor stay until HandOverFinished; every Start is matched by
    // one restoreOverrideCursor there.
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

// Elsewhere than on Windows, "a\r\nb" becomes "a\nb" on the clipboard.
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
            // Enter is swallowed even when the grid lacks focus or a current cell, so it never
            // falls through to the default button.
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
    // The basket is emptied before the host is told, so the host sees it already cleared when it
    // unticks its sizes.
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
    const OrderCaptions captions = OrderFormContactCaptions();
    sheet.contacts = {{captions.name, m_ui->eFIO->text()},
                      {captions.email, m_ui->eeMail->text()},
                      {captions.phone, m_ui->sEdit1->text()},
                      {captions.message, m_ui->sMemo1->toPlainText()}};
    QVector<OrderBasketRow> rows = m_ui->grZakazView->OrderRows();
    FillEmptyQuantities(rows);
    // Three columns, number, then the captions of grid columns 5 and 6; rows are numbered from 1,
    // so the second basket row is "2".
    sheet.rows.header = {QStringLiteral("№"), CaptionOf(kOrderFormCaptions, "grZakazViewColumn5"),
                         CaptionOf(kOrderFormCaptions, "grZakazViewColumn6")};
    // One entry per header column, none ticked.
    sheet.rows.tickColumn = {false, false, false};
    for (int i = 0; i < rows.size(); ++i)
        sheet.rows.rows << QStringList{QString::number(i + 1), rows[i].lineText.trimmed(), rows[i].quantity};
    sheet.footer = CatalogSheetFooter();
    return sheet;
}

void TfZakaz::btnPrintOrderClick() {
    const OrderSheet sheet = OrderSheetNow(QDate::currentDate());
    // The sheet is composed once, before printing starts, so every page shows the same date and
    // contents.
    SheetPrinting::PrintOrSave(m_ui->btnPrintOrder, sheet.title, [&sheet](QPagedPaintDevice& device) {
        return PaintOrderSheet(device, sheet);
    });
}

void TfZakaz::sButton3Click() {
    close();
}

void TfZakaz::ApplyCaptions() {
    ApplyCaptionTable(this, kOrderFormCaptions);
    // Resized to fit their new text after the table has set it.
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
    // A visible window keeps its flags, since changing them would hide it; an existing Tool window
    // is left as it is.
    if (window->windowType() != Qt::Tool && !window->isVisible())
        window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    // Forces native windows for both, so that both windowHandle calls return a window to link.
    window->winId();
    mainWindow->window()->winId();
    window->windowHandle()->setTransientParent(mainWindow->window()->windowHandle());
}

// Closes the overlay when the order form has closed, also when the form's handler ended in an error.
class OverlayCloser {
public:
    // Holds a non-owning pointer; a null overlay is accepted and left alone.
    explicit OverlayCloser(TfShadow* overlay) : m_overlay(overlay) {}
    // Runs on any exit from OpenOrder, also when ShowOrder leaves by an exception.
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
    // Created before any overlay step, so the overlay is closed however the rest ends.
    OverlayCloser closer(overlay);
    // Flags and transient parent are set while the overlay is still hidden, before it is shown.
    KeepWithMainWindow(overlay, mainWindow);
    if (overlay && mainWindow) {
        overlay->SetBorderless();
        // Covers the main window's outer frame, title bar included.
        overlay->setGeometry(mainWindow->frameGeometry());
        overlay->SetAlphaBlendValue(kShadowOrderAlpha);
        overlay->show();
        overlay->raise();
    }
    // Blocks until the form closes; the closer then closes the overlay.
    form->ShowOrder();
}
