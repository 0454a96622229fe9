#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QFrame;
class QLabel;

// The about window's controls, each under its design name as objectName (hints.ini and the tests find them
// by it). The window owns them; only the window itself works on them.
struct TfAboutControls {
    QPointer<QWidget> sPanel3;
    QWidget* sPanel1;
    QWidget* Panel1;
    QLabel* Image1;
    QLabel* Label3;
    QWidget* Panel3;
    QFrame* Shape1;
    QFrame* Shape2;
    QFrame* Shape3;
    QFrame* Shape4;
    QFrame* Shape5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label4;
    QLabel* Label9;
    QLabel* abcURLLabel1;
    QLabel* abcURLLabel2;
    QLabel* abcURLLabel3;
    QLabel* abcURLLabel7;
    QLabel* abcURLLabel4;
    QWidget* Panel2;
    QLabel* Label2;
    QLabel* Label1;
    QLabel* abcURLLabel6;
    QLabel* abcURLLabel5;
};

// The about window: never shown itself. Its panel sPanel3 is the catalogue's start page, moved into the main
// window whenever no pattern's details are shown.
class TfAbout final : public QWidget {
    Q_OBJECT
public:
    explicit TfAbout(QWidget* parent = nullptr);
    ~TfAbout() override;

    // Centres sPanel1 across sPanel3 when sPanel3 is at least as wide; otherwise leaves it where it is.
    void CenterAboutContent();
    // Opens a new mail to the dealer; the result is not looked at.
    void abcURLLabel6Click();
    // Shows the dealer's texts of the catalogue in use (Dealer::...): emblem, instruction, the five cells
    // (a cell without text and link is hidden), address, telephones, e-mail and web links.
    void ApplyDealer();
    // The dealer's address and statements again, through the round trip, as the main window's first showing
    // sets them.
    void ApplyDealerCaptions();
    // Lends sPanel3 to a window's holder: laid out in it, its links in the Tab order after tabBefore, shown
    // and centred.
    void LendPanel(QWidget* holder, QWidget* tabBefore);
    // Whether sPanel3 is lent to the holder; shown there as well.
    bool PanelLentTo(const QWidget* holder) const;
    bool PanelShownIn(const QWidget* holder) const;
    // Takes sPanel3 back from the window that showed it, so that it is nowhere displayed.
    void TakeBackPanel();

    // The window's controls, for tests; the window alone works on them.
    const TfAboutControls& Controls() const { return *m_ui; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TfAboutControls> m_ui;
};

extern TfAbout* fAbout;
