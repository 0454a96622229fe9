/*
 * Checks the program's skin and its colours. ApplySkin with the shipped name must give exactly the
 * text of the skins folder in the source tree, even when the program folder has no skins/. A file
 * in the program folder's skins/ must take its place, and an unknown name must return false and
 * leave the stylesheet empty. The contrast tests run ContrastRatio on pairs of style colours and
 * on each labelled text of the real order form. All slots share m_dir as the program folder, and
 * QtTest runs them in declaration order, so the skins/ file written by
 * fileBesideTheProgramOverrides cannot affect builtInSkinWithoutSkinsFolder, which runs before it.
 */
#include "common/uGlobal.h"
#include "order/Basket.h"
#include "order/uZakaz.h"
#include "widgets/FormStyles.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

// The skin is part of the program: a catalogue folder copied without skins/ keeps its look.
class TestSkin final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Reads the shipped file from the source tree and returns an empty array when it cannot be
    // opened.
    static QByteArray shippedSkin() {
        QFile f(QStringLiteral(KALVERO_SOURCE_DIR "/skins/") + QLatin1String(kSkinName) +
                QStringLiteral(".qss"));
        return f.open(QIODevice::ReadOnly | QIODevice::Text) ? f.readAll() : QByteArray();
    }

private slots:
    void builtInSkinWithoutSkinsFolder() {
        SetProgramDir(m_dir.path() + QLatin1Char('/'));
        // Clearing the stylesheet first means the comparison below can only pass on what ApplySkin
        // set.
        qApp->setStyleSheet(QString());
        QVERIFY(ApplySkin(QLatin1String(kSkinName)));
        // Without this, a missing shipped file would give an empty array, and an empty stylesheet
        // would then compare equal to it.
        QVERIFY(!shippedSkin().isEmpty());
        QCOMPARE(qApp->styleSheet(), QString::fromUtf8(shippedSkin()));
    }

    void fileBesideTheProgramOverrides() {
        SetProgramDir(m_dir.path() + QLatin1Char('/'));
        QFile f(m_dir.filePath(QStringLiteral("skins/")) + QLatin1String(kSkinName) + QStringLiteral(".qss"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("skins"))));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("QPushButton { color: red; }");
        f.close();
        QVERIFY(ApplySkin(QLatin1String(kSkinName)));
        // Exact equality shows that the file's text replaces the built-in skin and is not added to
        // it.
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QPushButton { color: red; }"));
    }

    // Every text of the dark skin against what it stands on, WCAG's contrast at least 4.5:1.
    void textContrast_data() {
        using namespace KalveroColors;
        const TcxStyleRepository& styles = TcxStyleRepository::instance();
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("minimum");
        const double text = kMinimumTextContrast;
        QTest::newRow("pattern list")
            << styles.cxStyle1.effectiveTextColor() << styles.cxStyle1.color << text;
        QTest::newRow("sizes, even rows")
            << styles.cxStyle3.effectiveTextColor() << styles.cxStyle3.color << text;
        // For odd rows the text colour is ButtonHighlight itself, not a colour taken from
        // cxStyle2, set against cxStyle2's background.
        QTest::newRow("sizes, odd rows (the view's text)")
            << ButtonHighlight << styles.cxStyle2.color << text;
        QTest::newRow("sizes, chosen row")
            << styles.cxStyle7.effectiveTextColor() << styles.cxStyle7.color << text;
        QTest::newRow("filter bar captions and headings") << Silver << QColor(Qt::black) << text;
        QTest::newRow("bottom banner, size-search note") << BannerText << QColor(Qt::black) << text;
        QTest::newRow("consultation line, found count") << Silver << Background << text;
        QTest::newRow("about panel links") << LinkText << Background << text;
        QTest::newRow("required-field mark") << RequiredMark << Background << text;
        QTest::newRow("order form captions") << QColor(Qt::white) << Background << text;
        // A frame, not text: WCAG asks 3:1 of the parts of a control.
        QTest::newRow("focus frame on the grey") << FocusMark << Background << 3.0;
        QTest::newRow("focus frame on the filter bar") << FocusMark << QColor(Qt::black) << 3.0;
    }
    void textContrast() {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QFETCH(double, minimum);
        // On failure the message names both colours and gives the ratio to two decimals, so the
        // offending pair can be read straight from the log.
        const double ratio = ContrastRatio(text, background);
        QVERIFY2(
            ratio >= minimum,
            qPrintable(
                QStringLiteral("%1 on %2: %3:1").arg(text.name(), background.name()).arg(ratio, 0, 'f', 2)));
    }

    // The formula against WCAG's own end points and a known pair.
    void contrastRatioOfKnownPairs() {
        // By WCAG's formula, (lighter luminance + 0.05) / (darker + 0.05), white (1) on black (0)
        // gives 1.05 / 0.05 = 21. The next line shows that argument order does not matter.
        QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(ContrastRatio(Qt::white, Qt::black), 21.0);
        QCOMPARE(ContrastRatio(QColor(72, 72, 72), QColor(72, 72, 72)), 1.0);
        // The tolerance of 0.01 allows for 4.54 being a rounded value.
        QVERIFY(qAbs(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);
    }

    // The real order form: every label's text colour against the panel it is painted on, and the required
    // marks still red.
    void orderFormLabels() {
        TBasket basket;
        TfZakaz form(basket, nullptr);
        const QList<QLabel*> labels = form.findChildren<QLabel*>();
        // A lower bound keeps the loop from passing on a form that lost most of its labels.
        QVERIFY(labels.size() >= 8);
        for (const QLabel* label : labels) {
            if (label->text().isEmpty())
                continue;
            const QWidget* panel = label->parentWidget();
            // Walks up to the first ancestor that fills its own background, since that widget's
            // Window colour is what is painted behind the label. Transparent parents in between
            // are skipped.
            while (panel && !panel->autoFillBackground())
                panel = panel->parentWidget();
            // A label with no ancestor that fills its background has nothing defined to measure
            // against, so the test fails.
            QVERIFY(panel);
            const QColor text = label->palette().color(QPalette::WindowText);
            const double ratio = ContrastRatio(text, panel->palette().color(QPalette::Window));
            QVERIFY2(ratio >= kMinimumTextContrast,
                     qPrintable(QStringLiteral("%1: %2:1").arg(label->objectName()).arg(ratio, 0, 'f', 2)));
            // Labels whose text is "*" are the required marks: the red channel must be 255 and the
            // green and blue channels below 200.
            if (label->text() == QLatin1String("*"))
                QVERIFY2(text.red() == 255 && text.green() < 200 && text.blue() < 200,
                         qPrintable(label->objectName() + QStringLiteral(" is not red: ") + text.name()));
        }
    }

    void unknownSkinLeavesQtsLook() {
        qApp->setStyleSheet(QString());
        // Runs after the skins/ file was written for kSkinName, which has no effect on a name that
        // has no file.
        QVERIFY(!ApplySkin(QStringLiteral("No Such Skin")));
        QVERIFY(qApp->styleSheet().isEmpty());
    }
};

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
