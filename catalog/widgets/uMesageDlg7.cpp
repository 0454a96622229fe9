/*
 * Builds the catalogue's single message dialog: a fixed 200×86 white window with a message row
 * above a button row. CreateMesageDlg makes it once, keeps it in fMesageDlg and registers it as
 * the message presenter, and the destructor undoes both. Each showMessage call resets the answer,
 * arranges one or two buttons, centres the window on the primary screen and runs a modal loop. The
 * loop ends when a button or the close box ends the dialog, and the answer is returned.
 */
#include "uMesageDlg7.h"

#include "FormStyles.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// Set and cleared only by CreateMesageDlg and the destructor; stays null until the first
// CreateMesageDlg call.
TfMesageDlg* fMesageDlg = nullptr;

namespace {
// Shared by every dialog; showMessage reads it on each call, so a test sets it before the message
// is raised.
std::function<void(TfMesageDlg*)> g_shownHook;

// A plain named child widget; the name lets the dialog's parts be found by objectName.
QWidget* Panel(QWidget* parent, const char* name) {
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

TfMesageDlg::TfMesageDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fMesageDlg"));
    // Stays on top and has no maximise button, so a message cannot get hidden behind the window
    // that raised it.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    SetPanelColor(this, Qt::white);
    setFixedSize(200, 86);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Panel3 is 49 pixels high: Panel1's 17-pixel top gap plus Label1's 32 pixels.
    Panel3 = Panel(this, "Panel3");
    auto* p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    p3->setSpacing(0);
    Panel1 = Panel(Panel3, "Panel1");
    Panel1->setFixedHeight(17);
    p3->addWidget(Panel1);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    Panel4 = Panel(Panel3, "Panel4");
    Panel4->setFixedWidth(49);
    Image1 = new QLabel(Panel4);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 0, 33, 35);
    Image1->setAccessibleName(QStringLiteral("Значок сообщения"));
    Image1->hide();
    // With the icon area hidden, the label takes the whole width; a caller that shows Panel4
    // narrows it by 49 pixels.
    Panel4->hide();
    body->addWidget(Panel4);
    Label1 = new QLabel(QStringLiteral("ааа"), Panel3);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    // The label keeps its 32 pixels: a long text is cut off below and the window does not grow.
    Label1->setFixedHeight(32);
    // Ignored horizontally: the text's length never widens the fixed window, it only wraps.
    Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    body->addWidget(Label1, 1);
    p3->addLayout(body);
    Panel3->setFixedHeight(49);
    outer->addWidget(Panel3);

    Panel2 = Panel(this, "Panel2");
    Panel2->setFixedHeight(37);
    pnButtons = Panel(Panel2, "pnButtons");
    // 94 pixels wide, starting 52 pixels from the left of the 200-pixel window.
    pnButtons->setGeometry(52, 0, 94, 27);
    cxButton1 = new QPushButton(QStringLiteral("Да"), pnButtons);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setGeometry(0, 0, 41, 25);
    // Enter presses cxButton1, so Enter answers true.
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(QStringLiteral("Нет"), pnButtons);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton2->setGeometry(49, 0, 43, 25);
    outer->addWidget(Panel2);

    connect(cxButton1, &QPushButton::clicked, this, &TfMesageDlg::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TfMesageDlg::cxButton2Click);
}

TfMesageDlg::~TfMesageDlg() {
    // Only the registered instance unregisters, so deleting some other dialog leaves the presenter
    // in place.
    if (fMesageDlg == this) {
        InstallMessagePresenter(nullptr);
        fMesageDlg = nullptr;
    }
}

void TfMesageDlg::SetShownHook(std::function<void(TfMesageDlg*)> hook) {
    g_shownHook = std::move(hook);
}

void TfMesageDlg::SetColor(const QColor& color) {
    SetPanelColor(this, color);
}

void TfMesageDlg::cxButton1Click() {
    // Set before accept(): the modal loop returns only after the flag holds.
    m_answer = true;
    accept();
}

void TfMesageDlg::cxButton2Click() {
    // Leaves m_answer false, as closing the window does.
    reject();
}

bool TfMesageDlg::showMessage(const QString& text, const QString& caption, bool oneButton) {
    // Reset on every call because the dialog is reused: an earlier true must not carry over.
    m_answer = false;
    setWindowTitle(caption);
    Label1->setText(text);
    if (oneButton) {
        // One button: cxButton1 moves right, into the middle of the button panel.
        cxButton1->move(29, cxButton1->y());
        cxButton2->hide();
    } else {
        cxButton1->move(0, cxButton1->y());
        cxButton2->move(49, cxButton2->y());
        cxButton2->show();
    }
    // Without a primary screen the window keeps its last place.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    // Queued with a zero delay, so it runs only once exec()'s loop is running. The hook is read
    // again inside in case it has been cleared in the meantime.
    if (g_shownHook)
        QTimer::singleShot(0, this, [this] {
            if (g_shownHook)
                g_shownHook(this);
        });
    exec();
    return m_answer;
}

TfMesageDlg* CreateMesageDlg() {
    if (!fMesageDlg) {
        // Created without a parent, so only DestroyMesageDlg deletes it.
        fMesageDlg = new TfMesageDlg;
        InstallMessagePresenter(fMesageDlg);
    }
    return fMesageDlg;
}

void DestroyMesageDlg() {
    // Deleting null does nothing; otherwise the destructor clears fMesageDlg and the presenter.
    delete fMesageDlg;
}
