#pragma once

#include "OrderFormFrame.h"
#include "sheets/PrintSheets.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class IOrderHost;
class TBasket;
class TfShadow;
class TGridColumn;
class TShownColumnsModel;
class TMailHandOver;

// The order form: the basket grid, the contact fields and the sending of the order as a mailto: address,
// with the order as plain text when no mail program takes it. Created once, hidden between showings; the
// basket and the fields keep their contents for the whole run. It shows the basket it is given (which
// outlives it) and is placed against its host, which it tells when the customer deletes the order; a form
// without a host is centred and tells no one.
class TfZakaz final : public QDialog {
    Q_OBJECT
public:
    TfZakaz(TBasket& basket, IOrderHost* host, QWidget* parent = nullptr);
    ~TfZakaz() override;

    // Lays the form out for the basket's state (always the normal view), places it and shows it modally;
    // returns when the form closes.
    void ShowOrder();
    // Steps of ShowOrder before the modal showing: the normal view for the basket's state, then the place.
    void LayOutNormalView();
    void PlaceForm();
    // The view after a failed hand-over: the plain-text order in memoAlt, no contact fields, no "Отправить".
    void ShowFallbackView();
    bool FallbackViewShown() const;
    // The program must end while the customer has ticked sizes or typed contacts: the order as it stands,
    // in the fallback view, until the customer closes it (copied or not). Nothing typed: nothing shows.
    void KeepUnsentOrder();

    void sButton1Click();
    void sButton2Click();
    void sButton3Click();
    // The answer of the mail program hand-over that "Отправить" started.
    void HandOverFinished(bool taken);
    // "Копировать" of the fallback view: the full order text onto the clipboard.
    void btnCopyClick();
    // "Печать": the order as it stands, to a printer or a PDF file.
    void btnPrintOrderClick();
    // The order as the form holds it now, for printing: the contact fields, and the basket in the order of
    // ticking with an empty quantity as "0", as the mail sends it.
    OrderSheet OrderSheetNow(const QDate& date) const;
    void FormActivate();
    // Shows the required-field message and ends the action silently when the field's text is empty.
    void CheckFilled(const QString& name, QLineEdit* field);
    // The shared message dialog as this form shows its messages: dark grey, white text, "Ок", no icon area.
    static void StyleMessageDlg();
    // The captions of the contact labels, the basket's columns and the buttons.
    void ApplyCaptions();

    // The form's controls, for tests; the form alone works on them.
    const TfZakazControls& Controls() const { return *m_ui; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The frame's buttons and fields to the handlers.
    void WireControls();

    std::unique_ptr<TfZakazControls> m_ui;

    // Sets the form's height to the sum of the heights of the visible panels.
    void FitHeight();

    bool m_placed = false;         // centred on the screen at the first showing
    bool m_orderShortened = false; // the last send handed over a short body
    TMailHandOver* m_handOver = nullptr;
    IOrderHost* m_host;
};

extern TfZakaz* fZakaz;

// The module texts of the last send.
extern QString OrderAddress;
extern QString OrderSubject;
extern QString OrderMailto;
extern QString OrderText;

inline constexpr int kZakazWidth = 505;

// Opens the order from the main window's order buttons: the overlay exactly over the window's outer bounds
// at alpha 150, the order form modally above it, and the overlay closed again however the form closes.
// Nothing without a form; without an overlay the form opens alone.
void OpenOrder(TfZakaz* form, TfShadow* overlay, QWidget* mainWindow);
