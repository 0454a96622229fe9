// The filter bar and the pattern list of a real main window on a fixture catalogue.
#include "MainWindowFixture.h"
#include "shell/FormWidgets.h"
#include "shell/MediaCheck.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace TestSupport;

class TestPatternBrowser final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_catalog;

    static void Click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void ChooseEntry(CloseUpComboBox* box, const QString& entry) {
        const int index = box->findText(entry);
        QVERIFY2(index >= 0, qPrintable(entry));
        box->setCurrentIndex(index);
        box->hidePopup();
        QCoreApplication::processEvents(); // the close-up is reported once the entry is taken
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); // a decimal comma
        QVERIFY(m_dir.isValid());
        m_catalog = BuildFixture(m_dir.path(), SmallCatalogSource(), {true, true});
    }

    void startStateListsCurrentPatterns() {
        MainWindowFixture w(m_catalog, false);
        QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
        // Ordered by maker id, then name; discontinued, size-less and unlinked patterns are not listed.
        QCOMPARE(w.ListedPatterns(),
                 (QStringList{"Trelleborg|TM900 High Power", "Goodyear|Optitrac DT812", "Michelin|Twin",
                              "Belshina|Бел-89", "Nokian|Nokian's TRI 2", "Nokian|Twin"}));
        QCOMPARE(fMain->MakerFilterSql, QStringLiteral(" and p_makers.nid_site in (0,2,3,4,6,5)"));
        QVERIFY(fMain->WidthFilterSql.isEmpty() && fMain->DiameterFilterSql.isEmpty());
        QVERIFY(!fMain->Panel2->isHidden());
        QVERIFY(fMain->Panel19->isHidden());
        QVERIFY(!fMain->PatternShown);
        // The creation's refresh runs before the start is over: the about panel is left alone.
        QVERIFY(!fMain->AboutPanelShown());
        for (QToolButton* b : fMain->FilterButtons())
            QCOMPARE(fMain->ToggleLabelOf(b)->text(), QStringLiteral("не показывать"));
    }

    void makerAndApplicationButtons() {
        MainWindowFixture w(m_catalog);
        Click(fMain->ToolButton14); // Nokian up
        QCOMPARE(fMain->MakerFilterSql, QStringLiteral(" and p_makers.nid_site in (0,2,3,4,5)"));
        QCOMPARE(fMain->lblOn14->text(), QStringLiteral("показать"));
        QVERIFY(!w.ListedPatterns().join(',').contains(QLatin1String("Nokian|")));
        Click(fMain->ToolButton14);
        QCOMPARE(fMain->lblOn14->text(), QStringLiteral("не показывать"));
        QCOMPARE(w.ListedPatterns().size(), 6);

        // Only "Грузовые" down.
        for (QToolButton* b :
             {fMain->ToolButton16, fMain->ToolButton17, fMain->ToolButton19, fMain->ToolButton20})
            Click(b);
        QCOMPARE(fMain->CategoryFilterSql, QStringLiteral(" and p_partscat.nid_category in (0,11)"));
        QCOMPARE(w.ListedPatterns(), QStringList{"Nokian|Nokian's TRI 2"});
        QVERIFY(w.errors.isEmpty());
    }

    void noMakerShowsNothingFound() {
        MainWindowFixture w(m_catalog);
        for (QToolButton* b : {fMain->ToolButton10, fMain->ToolButton12, fMain->ToolButton13,
                               fMain->ToolButton14, fMain->ToolButton15})
            Click(b);
        QCOMPARE(fMain->MakerFilterSql, QStringLiteral(" and p_makers.nid_site in (0)"));
        QVERIFY(fMain->Panel2->isHidden());
        QVERIFY(!fMain->Label1->isHidden());
        QVERIFY(fMain->Label1->text().startsWith(QStringLiteral("Ничего не найдено.")));
        // Even an empty result puts the about panel back once the start is over.
        QVERIFY(fMain->AboutPanelShown());
    }

    void archiveBoxListsDiscontinued() {
        MainWindowFixture w(m_catalog);
        fMain->cbDismissed->click();
        QCOMPARE(w.ListedPatterns().last(), QStringLiteral("Michelin|*XM108"));
        fMain->cbDismissed->click();
        QVERIFY(!w.ListedPatterns().join(',').contains(QLatin1String("XM108")));
    }

    void sizeListsNarrowTheList() {
        MainWindowFixture w(m_catalog);
        QCOMPARE(fMain->sComboBox1->itemText(0), QStringLiteral("Все"));
        QCOMPARE(fMain->sComboBox1->currentIndex(), 0);
        // 10.0 and 11.50 are skipped; 12.4 counts through its size's own section link although its pattern
        // is never listed; the entries follow the locale's decimal comma.
        QStringList widths;
        for (int i = 0; i < fMain->sComboBox1->count(); ++i)
            widths << fMain->sComboBox1->itemText(i);
        QCOMPARE(widths, (QStringList{"Все", "11,5\"", "12,4\"", "16,9\"", "29,5\"", "100 мм", "315 мм",
                                      "405 мм", "600 мм"}));

        ChooseEntry(fMain->sComboBox1, QStringLiteral("16,9\""));
        QCOMPARE(fMain->WidthFilterSql, QStringLiteral(" and p_size.nprotwidth = 42.930"));
        QCOMPARE(w.ListedPatterns(), QStringList{"Trelleborg|TM900 High Power"});

        ChooseEntry(fMain->sComboBox1, QStringLiteral("Все"));
        ChooseEntry(fMain->sComboBox2, QStringLiteral("15,3\""));
        QCOMPARE(fMain->DiameterFilterSql, QStringLiteral(" and p_size.nDiskSize = 15.3"));
        QCOMPARE(w.ListedPatterns(), (QStringList{"Michelin|Twin", "Nokian|Twin"}));
    }

    // Closing a list without choosing another entry refreshes all the same.
    void closingAListRefreshes() {
        MainWindowFixture w(m_catalog);
        QSignalSpy resets(fMain->grPict->model(), &QAbstractItemModel::modelReset);
        fMain->sComboBox2->hidePopup();
        QTRY_COMPARE(resets.count(), 1);
        fMain->sComboBox1->hidePopup();
        QTRY_COMPARE(resets.count(), 2);
    }

    void choosingAPatternShowsDetailsAndTheLogoToggles() {
        MainWindowFixture w(m_catalog);
        fMain->show();
        fMain->PutAboutPanelInPlace();
        // Before a pattern was chosen the logo changes nothing.
        fMain->Image4Click();
        QVERIFY(fMain->AboutPanelShown());
        QVERIFY(w.ChoosePattern(QStringLiteral("Optitrac DT812")));
        QVERIFY(fMain->PatternShown);
        QVERIFY(!fMain->Panel10->isHidden());
        QVERIFY(!fMain->AboutPanelShown());
        QVERIFY(!fMain->Panel19->isHidden());
        fMain->Image4Click();
        QVERIFY(fMain->AboutPanelShown());
        fMain->Image4Click();
        QVERIFY(!fMain->AboutPanelShown());
        // A refresh goes back to the about panel; the logo waits for the next chosen pattern.
        Click(fMain->ToolButton10);
        QVERIFY(fMain->AboutPanelShown());
        QVERIFY(!fMain->PatternShown);
        fMain->Image4Click();
        QVERIFY(fMain->AboutPanelShown());
        QVERIFY(w.errors.isEmpty());
    }

    // A filter click waiting in the queue when a refresh starts runs a whole refresh of its own first; the
    // list finally shown matches the latest state of the controls.
    void queuedClickRunsItsOwnRefresh() {
        MainWindowFixture w(m_catalog);
        QSignalSpy resets(fMain->grPict->model(), &QAbstractItemModel::modelReset);
        QMetaObject::invokeMethod(fMain->ToolButton10, "click", Qt::QueuedConnection); // Trelleborg up
        fMain->RefreshPatternList();
        QCOMPARE(resets.count(), 2);
        QCOMPARE(fMain->lblOn10->text(), QStringLiteral("показать"));
        QVERIFY(!w.ListedPatterns().join(',').contains(QLatin1String("Trelleborg|")));
    }

    // After the program's disc went away the next refresh tells the user, finishes, and closes the window.
    void removedMediaClosesAfterTheRefresh() {
        MainWindowFixture w(m_catalog);
        QStringList messages;
        SetMediaMessageHook([&](const QString& m) { messages << m; });
        fMain->show();
        fMain->MediaPresent = false;
        Click(fMain->ToolButton12);
        QCOMPARE(messages, QStringList{QStringLiteral("Диск не в дисководе. Программа будет закрыта")});
        QVERIFY(!w.ListedPatterns().join(',').contains(QLatin1String("Goodyear|"))); // the refresh ran
        QTRY_VERIFY(!fMain->isVisible());
        SetMediaMessageHook({});
    }
};

int main(int argc, char** argv) {
    TKalveroApplication app(argc, argv);
    InitGlobals();
    TestPatternBrowser test;
    const int rc = QTest::qExec(&test, argc, argv);
    ReleaseDatabaseModule();
    return rc;
}

#include "tst_pattern_browser.moc"
