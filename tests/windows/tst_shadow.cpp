// The overlay as the start sequence creates it: hidden, black, borderless, alpha 50, nothing on it.
#include "windows/uShadow.h"

#include <QtTest>

class TestShadow : public QObject {
    Q_OBJECT
private slots:
    void asCreated();
    void alphaValues_data();
    void alphaValues();
};

// Uses the global fShadow and deletes it again. The last check expects that deleting the window
// clears that pointer.
void TestShadow::asCreated() {
    fShadow = new TfShadow;
    QCOMPARE(fShadow->objectName(), QStringLiteral("fShadow"));
    QVERIFY(fShadow->isWindow());
    QVERIFY(fShadow->isHidden());
    QVERIFY(fShadow->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(fShadow->AlphaBlendValue(), 50);
    QVERIFY(fShadow->autoFillBackground());
    QCOMPARE(fShadow->palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(fShadow->findChildren<QWidget*>().isEmpty());
    delete fShadow;
    QVERIFY(!fShadow);
}

void TestShadow::alphaValues_data() {
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("stored");
    QTest::newRow("order") << 150 << 150;
    QTest::newRow("opaque") << 255 << 255;
    QTest::newRow("clear") << 0 << 0;
    // 300 is above the range and is stored as 255.
    QTest::newRow("above range") << 300 << 255;
}

void TestShadow::alphaValues() {
    QFETCH(int, alpha);
    QFETCH(int, stored);
    TfShadow shadow;
    shadow.SetAlphaBlendValue(alpha);
    QCOMPARE(shadow.AlphaBlendValue(), stored);
    // Opacity follows the stored value, e.g. 150 gives 150/255 ≈ 0.588, and 300 gives 1.0.
    QCOMPARE(shadow.windowOpacity(), stored / 255.0);
}

QTEST_MAIN(TestShadow)
#include "tst_shadow.moc"
