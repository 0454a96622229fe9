#pragma once

#include "mail/OrderMail.h"
#include "widgets/Captions.h"

#include <QVector>

class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QWidget;
class TBasket;
class TGridColumn;
class TShownColumnsModel;

// The order form's controls, each under its design name as objectName (hints.ini and the tests find them by
// it). The form owns them; only the form itself works on them.
struct TfZakazControls {
    // The basket the form was given (the stored rows, in the order of ticking) and the display model of the
    // grid in front of it, which the customer may sort by a header click.
    TBasket* grZakazView;
    TShownColumnsModel* grZakazDisplay;

    QWidget* Panel7;
    QWidget* Panel4;
    QLabel *sLabel1, *sLabel2, *sLabel3, *sLabel4;
    QLabel *Label1, *Label2;
    QLineEdit* eFIO;
    QLineEdit* eeMail;
    QLineEdit* sEdit1;
    QPlainTextEdit* sMemo1;
    QWidget* Panel2;
    QWidget* Panel5;
    QWidget* Panel1;
    QWidget* Panel11;
    QTableView* grZakaz;
    TGridColumn *grZakazViewColumn1, *grZakazViewColumn2, *grZakazViewColumn3, *grZakazViewColumn4,
        *grZakazViewColumn5, *grZakazViewColumn6, *grZakazViewColumn7, *grZakazViewColumn8;
    QPlainTextEdit* memoAlt;
    QWidget* pnlIFEmpty;
    QLabel* sLabel5;
    QWidget* Panel3;
    QLabel *Label4, *Label5;
    QWidget *Panel8, *Panel9, *Panel10;
    QPushButton *sButton1, *sButton2, *sButton3, *btnCopy;
    QPushButton* btnPrintOrder; // prints the order or saves it as PDF
};

// The order form's captions by control name, the one place they are written: the frame builds the form with
// them, the form shows them again through the round trip whenever the main window is shown, and the mail,
// the printed order and the required-field messages name the fields and columns by them.
extern const CaptionTable kOrderFormCaptions;

// The contact fields' captions (sLabel1 to sLabel4) from the table.
OrderCaptions OrderFormContactCaptions();

// The order form's frame: creates the form's controls (each owned by its parent, under its design name, at
// its designed geometry, font and colours, in its Tab order) and fills ui with them; the grid shows the
// basket. It connects nothing and installs no event filter: the form wires its handlers afterwards.
class TOrderFormFrame final {
public:
    TOrderFormFrame(QDialog* form, TBasket& basket, TfZakazControls& ui);

    // The panels stacked in the form, top to bottom; the visible ones make the form's height.
    static QVector<QWidget*> Panels(const TfZakazControls& ui);
};
