/*
 * Builds the about window's controls at fixed design coordinates, stores them in TfAboutControls
 * and fills them from Dealer. The window is never shown itself: LendPanel moves its root panel
 * sPanel3 into another widget's holder, and TakeBackPanel returns it hidden. ApplyDealer refills
 * every text, hides empty cells and lays out the contacts' line, while ApplyDealerCaptions resets
 * only some captions. The event filter does two jobs: it opens link labels from the keyboard, and
 * it recentres the content whenever sPanel3 is resized. The global fAbout is cleared when the
 * window it points to is destroyed.
 */
#include "uAbout.h"

#include "common/CatalogProfile.h"
#include "common/Dealer.h"
#include "common/uGlobal.h"
#include "widgets/FormArtwork.h"
#include "widgets/FormStyles.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QUrl>
#include <algorithm>
#include <array>

// Global pointer to the window; the destructor clears it only if it still points to that window.
TfAbout* fAbout = nullptr;

namespace {

// A plain widget placed by absolute geometry, outside any layout.
QWidget* Panel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(geometry);
    return w;
}

QLabel* Label(QWidget* parent, const char* name, const QRect& geometry, const QFont& font,
              const QColor& color, const QString& text = QString()) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->setFont(font);
    SetTextColor(l, color);
    return l;
}

// Points a link label at an address under a caption.
void SetLink(QLabel* l, const QString& url, const QString& caption) {
    // The address and caption are HTML-escaped, so a caption containing "&" or "<" shows
    // literally. The raw address also goes into the "url" property, which the event filter uses
    // both to recognise a link label and to open it.
    l->setText(QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
                   .arg(url.toHtmlEscaped(), KalveroColors::LinkText.name(), caption.toHtmlEscaped()));
    l->setProperty("url", url);
    l->setAccessibleName(caption);
}

// A link label: its caption, and a click opens the address in the browser (or reaches a handler).
QLabel* UrlLabel(QWidget* parent, const char* name, const QRect& geometry, const QFont& font,
                 const QString& url, const QString& caption) {
    QLabel* l = Label(parent, name, geometry, font, KalveroColors::LinkText);
    l->setTextFormat(Qt::RichText);
    SetLink(l, url, caption);
    // One Tab stop per link: the label itself takes the keyboard, and Enter or Space follows its one link
    // (Qt's keyboard links would want a second Tab to reach the link inside the label).
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    l->setFocusPolicy(Qt::TabFocus);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

TfAbout::TfAbout(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<TfAboutControls>()) {
    setObjectName(QStringLiteral("fAbout"));
    resize(833, 369);
    using namespace KalveroColors;
    // Pixel sizes for the design coordinates used throughout.
    const QFont arial11 = DesignFont(QStringLiteral("Arial"), 11);
    const QFont arial13 = DesignFont(QStringLiteral("Arial"), 13);
    const QFont arial16b = DesignFont(QStringLiteral("Arial"), 16, true);
    const QFont sans11 = DesignFont(QStringLiteral("MS Sans Serif"), 11);
    const QFont sans16b = DesignFont(QStringLiteral("MS Sans Serif"), 16, true);

    // sPanel3 is the lent panel; its filter recentres the 831-wide sPanel1 inside it on every
    // resize.
    m_ui->sPanel3 = Panel(this, "sPanel3", QRect(0, 0, 833, 369));
    SetPanelColor(m_ui->sPanel3, Background);
    m_ui->sPanel3->installEventFilter(this);
    m_ui->sPanel1 = Panel(m_ui->sPanel3, "sPanel1", QRect(0, 0, 831, 368));
    SetPanelColor(m_ui->sPanel1, Background);

    m_ui->Panel1 = Panel(m_ui->sPanel1, "Panel1", QRect(0, 0, 831, 65));
    m_ui->Image1 = new QLabel(m_ui->Panel1);
    m_ui->Image1->setObjectName(QStringLiteral("Image1"));
    m_ui->Image1->setGeometry(24, 1, 97, 56);
    m_ui->Image1->setAlignment(Qt::AlignCenter);
    m_ui->Label3 =
        Label(m_ui->Panel1, "Label3", QRect(152, 5, 660, 48), arial13, Qt::white, Dealer::Instruction());

    m_ui->Panel3 = Panel(m_ui->sPanel1, "Panel3", QRect(0, 65, 831, 221));
    // One entry per cell: its x position, its link's x and width, and its statement's height. The
    // fourth cell's statement is taller (137), and its labels keep the design names Label4 and
    // abcURLLabel7.
    struct Cell {
        const char* shape;
        const char* statement;
        const char* link;
        int left, linkLeft, linkWidth, statementHeight;
    };
    const Cell cells[5] = {
        {"Shape1", "Label6", "abcURLLabel1", 24, 33, 128, 113},
        {"Shape2", "Label7", "abcURLLabel2", 184, 193, 128, 113},
        {"Shape3", "Label8", "abcURLLabel3", 344, 352, 129, 113},
        {"Shape4", "Label4", "abcURLLabel7", 504, 513, 128, 137},
        {"Shape5", "Label9", "abcURLLabel4", 664, 673, 123, 113},
    };
    QFrame* shapes[5];
    QLabel* statements[5];
    QLabel* links[5];
    for (int i = 0; i < 5; ++i) {
        const Cell& c = cells[i];
        auto* shape = new QFrame(m_ui->Panel3);
        shape->setObjectName(QLatin1String(c.shape));
        // Each frame is 145 wide with a gap of 15 to the next (24, 184, 344, ...); its statement
        // sits 8 px inside and its link at y 176.
        shape->setGeometry(c.left, 15, 145, 194);
        // The "#name" selector limits the border and transparency to this frame.
        shape->setStyleSheet(
            QStringLiteral("#%1 { border: 1px solid rgb(116,116,116); background: transparent; }")
                .arg(QLatin1String(c.shape)));
        shapes[i] = shape;
        statements[i] = Label(m_ui->Panel3, c.statement, QRect(c.left + 8, 24, 129, c.statementHeight),
                              arial11, Silver, Dealer::Statement(i));
        statements[i]->setWordWrap(true);
        statements[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const QString host = Dealer::Link(i);
        links[i] = UrlLabel(m_ui->Panel3, c.link, QRect(c.linkLeft, 176, c.linkWidth, 13), sans11,
                            QStringLiteral("http://") + host, host);
        // Keeps the statement and link above the frame in stacking order.
        statements[i]->raise();
        links[i]->raise();
    }
    // Comma expressions, one field each, mapping the loop's arrays back to the design names.
    m_ui->Shape1 = shapes[0], m_ui->Shape2 = shapes[1], m_ui->Shape3 = shapes[2], m_ui->Shape4 = shapes[3],
    m_ui->Shape5 = shapes[4];
    m_ui->Label6 = statements[0], m_ui->Label7 = statements[1], m_ui->Label8 = statements[2],
    m_ui->Label4 = statements[3], m_ui->Label9 = statements[4];
    m_ui->abcURLLabel1 = links[0], m_ui->abcURLLabel2 = links[1], m_ui->abcURLLabel3 = links[2],
    m_ui->abcURLLabel7 = links[3], m_ui->abcURLLabel4 = links[4];

    m_ui->Panel2 = Panel(m_ui->sPanel1, "Panel2", QRect(0, 286, 831, 82));
    m_ui->Label2 =
        Label(m_ui->Panel2, "Label2", QRect(24, 14, 780, 22), arial16b, Qt::white, Dealer::Address());
    m_ui->Label1 =
        Label(m_ui->Panel2, "Label1", QRect(24, 43, 300, 22), arial16b, Qt::white, Dealer::Phones());
    m_ui->abcURLLabel6 = UrlLabel(m_ui->Panel2, "abcURLLabel6", QRect(329, 43, 152, 20), sans16b,
                                  QStringLiteral("mailto:") + Dealer::Email(), Dealer::Email());
    // The e-mail link composes a mail through its own handler rather than following the stored address.
    connect(m_ui->abcURLLabel6, &QLabel::linkActivated, this, [this] { abcURLLabel6Click(); });
    m_ui->abcURLLabel5 = UrlLabel(m_ui->Panel2, "abcURLLabel5", QRect(497, 43, 152, 22), sans16b,
                                  QStringLiteral("http://") + Dealer::WebAddress(), Dealer::WebAddress());
    // Mouse clicks on these six labels open their address in the browser through Qt. The e-mail
    // label is left out because its click goes to abcURLLabel6Click.
    for (QLabel* l : {m_ui->abcURLLabel1, m_ui->abcURLLabel2, m_ui->abcURLLabel3, m_ui->abcURLLabel7,
                      m_ui->abcURLLabel4, m_ui->abcURLLabel5})
        l->setOpenExternalLinks(true);
    // All seven link labels get the filter, so Enter, Return or Space on a focused one acts like a
    // click.
    for (QLabel* l : {m_ui->abcURLLabel1, m_ui->abcURLLabel2, m_ui->abcURLLabel3, m_ui->abcURLLabel7,
                      m_ui->abcURLLabel4, m_ui->abcURLLabel5, m_ui->abcURLLabel6})
        l->installEventFilter(this);
    // Fills the texts again and sets the emblem and the contacts' geometry, which the construction
    // above does not.
    ApplyDealer();
}

void TfAbout::ApplyDealer() {
    const QString name = Dealer::Name();
    // The emblem is drawn at 90 and scaled to fit 56 by 56, keeping its aspect ratio.
    m_ui->Image1->setPixmap(
        FormArtwork::AboutEmblem(90, name).scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_ui->Image1->setAccessibleName(QStringLiteral("Эмблема компании «%1»").arg(name));
    m_ui->Label3->setText(Dealer::Instruction());
    const std::array<QFrame*, 5> shapes{m_ui->Shape1, m_ui->Shape2, m_ui->Shape3, m_ui->Shape4, m_ui->Shape5};
    const std::array<QLabel*, 5> statements{m_ui->Label6, m_ui->Label7, m_ui->Label8, m_ui->Label4,
                                            m_ui->Label9};
    const std::array<QLabel*, 5> links{m_ui->abcURLLabel1, m_ui->abcURLLabel2, m_ui->abcURLLabel3,
                                       m_ui->abcURLLabel7, m_ui->abcURLLabel4};
    for (int i = 0; i < 5; ++i) {
        const QString statement = Dealer::Statement(i);
        const QString host = Dealer::Link(i);
        statements[i]->setText(statement);
        SetLink(links[i], QStringLiteral("http://") + host, host);
        // A cell the dealer left empty is not shown at all.
        const bool used = !statement.isEmpty() || !host.isEmpty();
        shapes[i]->setVisible(used);
        statements[i]->setVisible(used);
        // A cell with a statement but no host keeps its frame and text and only hides its link.
        links[i]->setVisible(used && !host.isEmpty());
    }
    m_ui->Label2->setText(Dealer::Address());
    m_ui->Label1->setText(Dealer::Phones());
    SetLink(m_ui->abcURLLabel6, QStringLiteral("mailto:") + Dealer::Email(), Dealer::Email());
    SetLink(m_ui->abcURLLabel5, QStringLiteral("http://") + Dealer::WebAddress(), Dealer::WebAddress());
    // Only the web link is hidden when empty; the e-mail link stays.
    m_ui->abcURLLabel5->setVisible(!Dealer::WebAddress().isEmpty());
    // The contacts' line keeps its designed places (always for the built-in dealer); a dealer's text longer
    // than its place widens the label and moves the ones after it along.
    const bool designed = CurrentCatalogProfile().builtin;
    // designRight is where the previous label was designed to end, right where it actually ends.
    // Worked for a dealer whose phones need 340 px: width max(300, 344) = 344, so right = 368. The
    // e-mail x is max(329, 368 + 329 − 324) = 373, keeping the 5 px gap. With its width of 152,
    // the web x becomes max(497, 525 + 497 − 481) = 541. For the built-in dealer right always
    // equals designRight, so each label stays at its designLeft.
    int designRight = 0, right = 0;
    const struct {
        QLabel* label;
        int designLeft, designWidth;
        QString text;
    } line[] = {{m_ui->Label1, 24, 300, Dealer::Phones()},
                {m_ui->abcURLLabel6, 329, 152, Dealer::Email()},
                {m_ui->abcURLLabel5, 497, 152, Dealer::WebAddress()}};
    for (const auto& item : line) {
        // The designed gap to the label before, kept after a widened one.
        const int x = std::max(item.designLeft, right + item.designLeft - designRight);
        const int width =
            designed ? item.designWidth
                     : std::max(item.designWidth, item.label->fontMetrics().horizontalAdvance(item.text) + 4);
        // Only x and width change; y and height keep the design values.
        item.label->setGeometry(x, item.label->y(), width, item.label->height());
        designRight = item.designLeft + item.designWidth;
        right = x + width;
    }
}

TfAbout::~TfAbout() {
    if (fAbout == this)
        fAbout = nullptr;
}

// sPanel3 is a QPointer and reads null once the panel has been destroyed. The offset is half the
// width difference through HalfRoundedToEven; a holder narrower than 831 leaves sPanel1 where it
// is.
void TfAbout::CenterAboutContent() {
    if (!m_ui->sPanel3)
        return;
    const int difference = m_ui->sPanel3->width() - m_ui->sPanel1->width();
    if (difference >= 0)
        m_ui->sPanel1->move(HalfRoundedToEven(difference), m_ui->sPanel1->y());
}

void TfAbout::abcURLLabel6Click() {
    // The result of openUrl is not checked.
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + Dealer::Email()));
}

// Only the address and statements 0, 1, 2 and 4 go through WideRoundTrip; the fourth cell's
// statement (Label4) and the other labels keep what ApplyDealer set.
void TfAbout::ApplyDealerCaptions() {
    m_ui->Label2->setText(WideRoundTrip(Dealer::Address()));
    m_ui->Label6->setText(WideRoundTrip(Dealer::Statement(0)));
    m_ui->Label7->setText(WideRoundTrip(Dealer::Statement(1)));
    m_ui->Label8->setText(WideRoundTrip(Dealer::Statement(2)));
    m_ui->Label9->setText(WideRoundTrip(Dealer::Statement(4)));
}

void TfAbout::LendPanel(QWidget* holder, QWidget* tabBefore) {
    QWidget* panel = m_ui->sPanel3;
    if (!panel || !holder)
        return;
    // The panel is reparented and the Tab order chained only when it moves. A repeated call for
    // the same holder only shows and recentres it.
    if (panel->parentWidget() != holder) {
        panel->setParent(holder);
        if (holder->layout())
            holder->layout()->addWidget(panel);
        // Its links take the details' place in the Tab order.
        QWidget* previous = tabBefore;
        // The chain runs tabBefore, then the five cell links, then e-mail, then web, matching left
        // to right on screen; with no tabBefore it starts at the first link.
        for (QWidget* link : std::initializer_list<QWidget*>{
                 m_ui->abcURLLabel1, m_ui->abcURLLabel2, m_ui->abcURLLabel3, m_ui->abcURLLabel7,
                 m_ui->abcURLLabel4, m_ui->abcURLLabel6, m_ui->abcURLLabel5}) {
            if (previous)
                setTabOrder(previous, link);
            previous = link;
        }
    }
    // Reparenting a widget hides it, so show() is needed. The centring also runs again from the
    // filter when the holder's layout resizes the panel.
    panel->show();
    CenterAboutContent();
}

bool TfAbout::PanelLentTo(const QWidget* holder) const {
    return m_ui->sPanel3 && m_ui->sPanel3->parentWidget() == holder;
}

bool TfAbout::PanelShownIn(const QWidget* holder) const {
    // isHidden looks at the panel's own flag only, so this is true even while the holder itself is
    // not visible.
    return PanelLentTo(holder) && !m_ui->sPanel3->isHidden();
}

void TfAbout::TakeBackPanel() {
    if (!m_ui->sPanel3 || m_ui->sPanel3->parentWidget() == this)
        return;
    // Removed from the holder's layout first, so that layout no longer positions a widget it does
    // not hold.
    if (const QWidget* holder = m_ui->sPanel3->parentWidget(); holder && holder->layout())
        holder->layout()->removeWidget(m_ui->sPanel3);
    m_ui->sPanel3->hide();
    // Back under the never-shown window, hidden, so it is displayed nowhere until lent again.
    m_ui->sPanel3->setParent(this);
}

bool TfAbout::eventFilter(QObject* watched, QEvent* event) {
    // Only labels given a "url" by SetLink react. The e-mail label goes to its handler; the others
    // open their stored address, and the key is consumed.
    if (event->type() == QEvent::KeyPress && watched->property("url").isValid()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (watched == m_ui->abcURLLabel6)
                abcURLLabel6Click();
            else
                QDesktopServices::openUrl(QUrl(watched->property("url").toString()));
            return true;
        }
    }
    // The panel's width follows whatever holds it; the content stays centred with every change.
    if (watched == m_ui->sPanel3 && event->type() == QEvent::Resize)
        CenterAboutContent();
    return QWidget::eventFilter(watched, event);
}
