// The overlay of the order buttons on a real X server: it lies exactly over the main window (also after the
// window was moved and resized), at alpha 150 each time, under the order form, and it goes away however the
// order form closes.
#include "OrderTestSupport.h"
#include "WindowTestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

using namespace OrderTest;

// Each test builds a fresh Windows on the shared fixture catalog, places and shows the main
// window, and ticks one size row so the basket is not empty before an order is opened.
class TestOrderOverlay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void coversMainWindowUnderForm_data();
    void coversMainWindowUnderForm();
    void alpha150EveryTime();
    void belongsToTheMainWindow();
    void goesAwayOnEveryClose_data();
    void goesAwayOnEveryClose();

private:
    // Holds the fixture catalog for the whole run; m_catalog is the path BuildFixture returns
    // inside it.
    QTemporaryDir m_dir;
    QString m_catalog;
    // Lives across all tests; it is registered only in the "send" row, so in every other test no
    // mail program answers.
    std::unique_ptr<MailWorld> m_mail;
    std::unique_ptr<Windows> m_windows;
};

namespace {

// What the screen shows at a point (the overlay is opaque black where no compositor blends it).
QColor ScreenPixel(const QPoint& global) {
    // Grabs a 1x1 image at global coordinates from window 0, the whole screen, of the primary
    // screen.
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

void PlaceMain(const QRect& geometry) {
    fMain->setGeometry(geometry);
    // Under a window manager setGeometry takes effect later, so this waits until the reported
    // geometry matches before later mapToGlobal calls rely on it.
    QTRY_COMPARE(fMain->geometry(), geometry);
}

} // namespace

void TestOrderOverlay::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_mail = std::make_unique<MailWorld>();
    m_catalog = TestSupport::BuildFixture(m_dir.path(), Source(), {true, true});
}

void TestOrderOverlay::init() {
    // Starts every test with no mail program; a send then ends in the fallback view instead of a
    // mail.
    m_mail->Unregister();
    m_windows = std::make_unique<Windows>(m_catalog);
    PlaceMain(QRect(100, 60, 1200, 800));
    fMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
    QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
    ClickTick(SizesRowOf(QStringLiteral("1")));
    QCOMPARE(BasketIds(), QStringList{QStringLiteral("1")});
    // Precondition: the overlay is hidden before any order opens.
    QVERIFY(!fShadow->isVisible());
}

void TestOrderOverlay::cleanup() {
    // The errors are copied first because reset destroys the Windows that holds them; checking
    // after the reset means the windows are torn down even when the check fails.
    const QStringList errors = m_windows->errors;
    m_windows.reset();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

void TestOrderOverlay::coversMainWindowUnderForm_data() {
    QTest::addColumn<QRect>("before");
    QTest::addColumn<QRect>("after");
    QTest::newRow("same place") << QRect(100, 60, 1200, 800) << QRect(100, 60, 1200, 800);
    QTest::newRow("moved and resized") << QRect(100, 60, 1200, 800) << QRect(40, 20, 1500, 950);
    QTest::newRow("made smaller") << QRect(0, 0, 1580, 990) << QRect(200, 150, 1150, 700);
}

void TestOrderOverlay::coversMainWindowUnderForm() {
    QFETCH(QRect, before);
    QFETCH(QRect, after);
    // Opening the order at both places shows the overlay follows the main window once it has moved
    // or changed size.
    for (const QRect& place : {before, after}) {
        PlaceMain(place);
        // A point of the pattern list, away from where the form opens; not black while nothing covers it.
        const QPoint listPoint =
            fMain->Controls().Panel9->mapToGlobal(QPoint(5, fMain->Controls().Panel9->height() - 5));
        // Baseline: if the point were already black, the later black check would prove nothing.
        QTRY_VERIFY(ScreenPixel(listPoint) != QColor(Qt::black));
        QRect covered, main;
        bool formAbove = false, mainDimmed = false, borderless = false;
        // QVERIFY inside the callback returns only from the callback, so results go into locals
        // and the flags are checked afterwards; a flag still false means the callback stopped
        // early.
        QVERIFY(RunOrder([] { fMain->ToolButton21Click(); },
                         [&] {
                             QVERIFY(QTest::qWaitForWindowExposed(fShadow));
                             QVERIFY(QTest::qWaitForWindowExposed(fZakaz));
                             covered = fShadow->frameGeometry();
                             main = fMain->frameGeometry();
                             borderless = fShadow->windowFlags().testFlag(Qt::FramelessWindowHint);
                             // The main window shows the overlay; the form's panel lies above it.
                             const QPoint inForm = fZakaz->mapToGlobal(QPoint(5, 5));
                             // The point must lie outside the form, so black there comes from the
                             // overlay alone.
                             QVERIFY(!fZakaz->frameGeometry().contains(listPoint));
                             QTRY_VERIFY(ScreenPixel(listPoint) == QColor(Qt::black));
                             mainDimmed = true;
                             // The form's grey at this point shows the form is drawn above the
                             // black overlay.
                             QTRY_VERIFY(ScreenPixel(inForm) == QColor(72, 72, 72));
                             formAbove = true;
                         }));
        // The overlay's frame equals the main window's, and the main window has not moved during
        // the order.
        QCOMPARE(covered, main);
        QCOMPARE(main, fMain->frameGeometry());
        QVERIFY(borderless);
        QVERIFY(mainDimmed);
        QVERIFY(formAbove);
        QVERIFY(!fShadow->isVisible());
    }
}

void TestOrderOverlay::alpha150EveryTime() {
    // Starts at 50, and each round sets another value and opens the order alternately through
    // ToolButton21 and ToolButton11; showing must always reset the alpha to 150, that is an
    // opacity of 150/255.
    QCOMPARE(fShadow->AlphaBlendValue(), 50);
    for (int round = 0; round < 3; ++round) {
        fShadow->SetAlphaBlendValue(50 + round);
        int alpha = -1;
        bool shown = false;
        QVERIFY(RunOrder([round] { round % 2 ? fMain->ToolButton11Click() : fMain->ToolButton21Click(); },
                         [&] {
                             shown = fShadow->isVisible();
                             alpha = fShadow->AlphaBlendValue();
                         }));
        QVERIFY(shown);
        QCOMPARE(alpha, 150);
        QCOMPARE(fShadow->windowOpacity(), 150 / 255.0);
        QVERIFY(!fShadow->isVisible());
    }
}

// The overlay is a utility window transient for the main window: no taskbar or Alt+Tab entry of its own,
// kept above the main window; the form is a dialog, transient too.
void TestOrderOverlay::belongsToTheMainWindow() {
    QWindow* shadowParent = nullptr;
    // The defaults are the opposite of what is expected, so a callback that stops early makes the
    // checks below fail.
    Qt::WindowType shadowType = Qt::Widget, formType = Qt::Widget;
    bool framed = true;
    QVERIFY(RunOrder([] { fMain->ToolButton21Click(); },
                     [&] {
                         QVERIFY(QTest::qWaitForWindowExposed(fZakaz));
                         shadowParent = fShadow->windowHandle()->transientParent();
                         shadowType = fShadow->windowType();
                         formType = fZakaz->windowType();
                         // True if either window has a frame.
                         framed = !fZakaz->windowFlags().testFlag(Qt::FramelessWindowHint) ||
                                  !fShadow->windowFlags().testFlag(Qt::FramelessWindowHint);
                     }));
    QCOMPARE(shadowParent, fMain->windowHandle());
    QCOMPARE(shadowType, Qt::Tool);
    QCOMPARE(formType, Qt::Dialog);
    QVERIFY(!framed);
}

void TestOrderOverlay::goesAwayOnEveryClose_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("send") << "send";
    QTest::newRow("delete") << "delete";
    QTest::newRow("close") << "close";
    QTest::newRow("escape key") << "escape";
    QTest::newRow("fallback view, then close") << "fallback";
}

void TestOrderOverlay::goesAwayOnEveryClose() {
    QFETCH(QString, way);
    if (way == QLatin1String("send"))
        m_mail->Register();
    // Name and email are filled so the form can send; in the "fallback" row send finds no mail
    // program and shows the fallback view with the overlay still up.
    fZakaz->Controls().eFIO->setText(QStringLiteral("Иван"));
    fZakaz->Controls().eeMail->setText(QStringLiteral("ivan@mail.ru"));
    bool overlayWhileOpen = false, overlayWhileFallback = false;
    QVERIFY(RunOrder([] { fMain->ToolButton21Click(); },
                     [&] {
                         overlayWhileOpen = fShadow->isVisible();
                         if (way == QLatin1String("send")) {
                             QTest::mouseClick(fZakaz->Controls().sButton1, Qt::LeftButton);
                             // Sending closes the form only after the mail program answers, so
                             // this waits.
                             QTRY_VERIFY(!fZakaz->isVisible()); // once the mail program has answered
                         } else if (way == QLatin1String("delete")) {
                             QTest::mouseClick(fZakaz->Controls().sButton2, Qt::LeftButton);
                         } else if (way == QLatin1String("close")) {
                             QTest::mouseClick(fZakaz->Controls().sButton3, Qt::LeftButton);
                         } else if (way == QLatin1String("escape")) {
                             QTest::keyClick(fZakaz, Qt::Key_Escape);
                         } else {
                             QTest::mouseClick(fZakaz->Controls().sButton1, Qt::LeftButton);
                             QTRY_VERIFY(fZakaz->FallbackViewShown());
                             overlayWhileFallback = fShadow->isVisible();
                             QTest::mouseClick(fZakaz->Controls().sButton3, Qt::LeftButton);
                         }
                         // Closed by the action itself, not by the test's safety net.
                         QVERIFY(!fZakaz->isVisible());
                     }));
    QVERIFY(overlayWhileOpen);
    QCOMPARE(overlayWhileFallback, way == QLatin1String("fallback"));
    QVERIFY(!fShadow->isVisible());
    QVERIFY(!fZakaz->isVisible());
    // A mail is recorded exactly in the "send" row.
    QCOMPARE(m_mail->Recorded().isEmpty(), way != QLatin1String("send"));
}

KALVERO_WINDOW_TEST_MAIN(TestOrderOverlay)

#include "tst_order_overlay.moc"
