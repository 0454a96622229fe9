// The about window's panel: centring of its content and the dealer's links.
#include "common/Dealer.h"
#include "windows/uAbout.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>
#include <QtTest>

// Receives the addresses that the links hand to the desktop instead of a browser or mail program.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every address handed to the handler, in the order the clicks produced them.
    QList<QUrl> urls;
public slots:
    // The slot name must match "open" as passed to setUrlHandler.
    void open(const QUrl& url) { urls << url; }
};

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void centring_data();
    void centring();
    void narrowerPanelKeepsLastPosition();
    void emailLinkComposesMail();
    void linksOpenTheirPages_data();
    void linksOpenTheirPages();
    void neverShownItself();

private:
    UrlCatcher m_catcher;
};

// A fresh window for every test function, with http, https and mailto all routed to the catcher so
// no real program is started.
void TestAbout::init() {
    fAbout = new TfAbout;
    m_catcher.urls.clear();
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_catcher, "open");
}

// Handlers are removed before the window is deleted. The final check expects that deleting the
// window leaves the fAbout pointer null.
void TestAbout::cleanup() {
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    delete fAbout;
    QVERIFY(!fAbout);
}

// The content is 831 wide. left is half the spare width, with halves rounded to even: 855 gives
// 24/2 = 12, 856 gives 12.5 → 12, 858 gives 13.5 → 14, 1308 gives 238.5 → 238, 1310 gives 239.5 →
// 240.
void TestAbout::centring_data() {
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<int>("left");
    QTest::newRow("as wide") << 831 << 0;
    QTest::newRow("even difference") << 855 << 12;
    QTest::newRow("half to even, down") << 856 << 12;
    QTest::newRow("half to even, up") << 858 << 14;
    QTest::newRow("wide window") << 1308 << 238;
    QTest::newRow("wide window, half up") << 1310 << 240;
}

void TestAbout::centring() {
    QFETCH(int, panelWidth);
    QFETCH(int, left);
    fAbout->Controls().sPanel3->resize(panelWidth, 400);
    fAbout->CenterAboutContent();
    QCOMPARE(fAbout->Controls().sPanel1->x(), left);
    QCOMPARE(fAbout->Controls().sPanel1->y(), 0);
}

// 900 gives (900 - 831)/2 = 34.5 → 34. A 700-wide panel is narrower than the content, so the
// content stays where it was.
void TestAbout::narrowerPanelKeepsLastPosition() {
    fAbout->Controls().sPanel3->resize(900, 400);
    fAbout->CenterAboutContent();
    QCOMPARE(fAbout->Controls().sPanel1->x(), 34);
    fAbout->Controls().sPanel3->resize(700, 400);
    fAbout->CenterAboutContent();
    QCOMPARE(fAbout->Controls().sPanel1->x(), 34);
}

void TestAbout::emailLinkComposesMail() {
    // The label's accessible name carries the dealer's e-mail address, which the click turns into
    // a mailto address.
    QCOMPARE(fAbout->Controls().abcURLLabel6->accessibleName(), Dealer::Email());
    fAbout->abcURLLabel6Click();
    QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl(QStringLiteral("mailto:zakaz@kalvero.ru"))});
    // A click on the link takes the same road.
    QTest::mouseClick(fAbout->Controls().abcURLLabel6, Qt::LeftButton, {},
                      QPoint(10, fAbout->Controls().abcURLLabel6->height() / 2));
    QCOMPARE(m_catcher.urls.size(), 2);
    QCOMPARE(m_catcher.urls.last(), QUrl(QStringLiteral("mailto:zakaz@kalvero.ru")));
}

void TestAbout::linksOpenTheirPages_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("url");
    QTest::newRow("Trelleborg") << "abcURLLabel1"
                                << "http://trelleborg.kalvero.ru";
    QTest::newRow("Goodyear") << "abcURLLabel2"
                              << "http://goodyear.kalvero.ru";
    QTest::newRow("Michelin") << "abcURLLabel3"
                              << "http://michelin.kalvero.ru";
    QTest::newRow("Nokian") << "abcURLLabel7"
                            << "http://nokian.kalvero.ru";
    QTest::newRow("Belshina") << "abcURLLabel4"
                              << "http://belshina.kalvero.ru";
    QTest::newRow("web site") << "abcURLLabel5"
                              << "http://www.kalvero.ru";
}

void TestAbout::linksOpenTheirPages() {
    QFETCH(QString, label);
    QFETCH(QString, url);
    // Labels are looked up by object name, so a renamed label fails here.
    auto* link = fAbout->findChild<QLabel*>(label);
    QVERIFY(link);
    QCOMPARE(QStringLiteral("http://") + link->accessibleName(), url); // the caption is the host name
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(6, link->height() / 2));
    QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl(url)});
}

void TestAbout::neverShownItself() {
    QVERIFY(!fAbout->isVisible());
    // Sizes as built, with no resize or centring applied.
    QCOMPARE(fAbout->Controls().sPanel1->size(), QSize(831, 368));
    QCOMPARE(fAbout->Controls().sPanel3->size(), QSize(833, 369));
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
