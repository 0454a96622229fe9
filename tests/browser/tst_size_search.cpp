// The size search field of a real main window on a fixture catalogue: typing narrows the pattern list, the
// matching sizes are marked when a pattern opens, a text that is no size says so, clearing gives the list
// back.
#include "MainWindowFixture.h"
#include "WindowTestMain.h"
#include "browser/PatternDetailsView.h"
#include "widgets/GridColumns.h"
#include "widgets/HintController.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace TestSupport;

namespace {
const QStringList kAll{"Trelleborg|TM900 High Power",
                       "Goodyear|Metric Twin",
                       "Goodyear|Optitrac DT812",
                       "Michelin|Twin",
                       "Belshina|Бел-89",
                       "Nokian|Nokian's TRI 2",
                       "Nokian|Twin"};
} // namespace

class TestSizeSearch final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_catalog;
    QTemporaryDir m_metricDir;
    QString m_metricCatalog; // the same with a size written wholly in millimetres
    int m_refreshes = 0;     // whole grow animations of the shown list: one per refresh

    static QLineEdit* Field() { return fMain->Controls().edSizeSearch; }
    static void Type(const QString& text) {
        Field()->setFocus();
        Field()->selectAll();
        QTest::keyClicks(Field(), text);
    }
    static void Enter() { QTest::keyClick(Field(), Qt::Key_Return); }
    // The sizes table as shown: "size" per row, with "*" after the ones marked as found.
    static QStringList ShownSizes() {
        const QStandardItemModel* m = fMain->Controls().cxGrid1TableView1;
        QStringList rows;
        for (int r = 0; r < m->rowCount(); ++r)
            rows << m->item(r, 2)->text() + (m->item(r, 2)->data(kSearchMatchRole).toBool() ? "*" : "");
        return rows;
    }

    // Counts refreshes by the grow animation's 37 pauses (the fixture makes them instant).
    void CountRefreshes() {
        m_refreshes = 0;
        TPatternBrowser::SetAnimationPauseFunction([this, pauses = 0](int) mutable {
            if (++pauses % 37 == 0)
                ++m_refreshes;
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QMap<QString, QByteArray> files = SmallCatalogSource();
        files[QStringLiteral("patterns.txt")] += Rows({"11|3|Metric Twin||0||"});
        files[QStringLiteral("sizes.txt")] +=
            Rows({"11|11|420/85R28|16.9R28|420|28|||||A11|1", "12|11|420/70R28|420/70R28|420|28|||||A12|1"});
        files[QStringLiteral("links.txt")] += Rows({"11|1|Metric"});
        m_catalog = BuildFixture(m_dir.path(), files, {true, true});

        QVERIFY(m_metricDir.isValid());
        files[QStringLiteral("patterns.txt")] += Rows({"12|5|Arch||0||"});
        files[QStringLiteral("sizes.txt")] +=
            Rows({"13|12|1200x500-508|1200x500-508|500|20|156F|18PR|TL||A13|1"});
        files[QStringLiteral("links.txt")] += Rows({"12|1|Arch"});
        m_metricCatalog = BuildFixture(m_metricDir.path(), files, {true, true});
    }

    void typingNarrowsTheListAndMarksTheSizes() {
        MainWindowFixture w(m_catalog);
        CountRefreshes();
        fMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fMain));
        QCOMPARE(w.ListedPatterns(), kAll);

        // No query while typing: the search waits for a pause.
        Type(QStringLiteral("420/85 R28"));
        QCOMPARE(m_refreshes, 0);
        QVERIFY(fMain->Browser()->SizeSearchTimer()->isActive());
        QTRY_COMPARE(w.ListedPatterns(),
                     (QStringList{"Trelleborg|TM900 High Power", "Goodyear|Metric Twin"}));
        QCOMPARE(m_refreshes, 1);
        QVERIFY(fMain->Controls().lblSizeSearchState->isHidden());
        QCOMPARE(fMain->focusWidget(), Field()); // the user can go on typing

        // Enter runs it at once; the same size again asks nothing new.
        Type(QStringLiteral("16,9R28"));
        Enter();
        QCOMPARE(w.ListedPatterns(), (QStringList{"Trelleborg|TM900 High Power", "Goodyear|Metric Twin"}));
        QCOMPARE(m_refreshes, 2);
        Type(QStringLiteral("16.9 R28"));
        Enter();
        QCOMPARE(m_refreshes, 2);

        // The found sizes are marked in the table, in words too.
        QVERIFY(w.ChoosePattern(QStringLiteral("Metric Twin")));
        QCOMPARE(ShownSizes(), (QStringList{"420/85R28*", "420/70R28"}));
        QVERIFY(w.ChoosePattern(QStringLiteral("TM900 High Power")));
        QCOMPARE(ShownSizes(), (QStringList{"600/65R28", "16.9R28*"}));
        const QStandardItem* found = fMain->Controls().cxGrid1TableView1->item(1, 2);
        QVERIFY(found->font().bold());
        QCOMPARE(found->data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("16.9R28, подходит к размеру 16.9 R28"));
        // What a screen reader reads from the table's cell.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(fMain->Controls().cxGrid1);
        QVERIFY(table && table->tableInterface());
        const auto* shown = qobject_cast<const TShownColumnsModel*>(fMain->Controls().cxGrid1->model());
        QVERIFY(shown);
        QAccessibleInterface* cell = table->tableInterface()->cellAt(1, shown->viewColumn(2));
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("16.9R28, подходит к размеру 16.9 R28"));
        QVERIFY(!fMain->Controls().cxGrid1TableView1->item(0, 2)->font().bold());
        QVERIFY(!fMain->Controls().cxGrid1TableView1->item(0, 2)->data(Qt::AccessibleTextRole).isValid());
        QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    }

    void noSizeSaysSoAndClearingRestores() {
        MainWindowFixture w(m_catalog);
        CountRefreshes();
        fMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fMain));
        Type(QStringLiteral("7.50-16"));
        Enter();
        QVERIFY(w.ListedPatterns().isEmpty()); // no pattern of that size
        QVERIFY(fMain->Controls().Panel2->isHidden());

        // Clearing gives the whole list back at once.
        Field()->selectAll();
        QTest::keyClick(Field(), Qt::Key_Backspace);
        QCOMPARE(w.ListedPatterns(), kAll);
        QVERIFY(fMain->Controls().lblSizeSearchState->isHidden());

        // A text that is no size: the note shows beside the field and the list is not narrowed.
        Type(QStringLiteral("16.9R"));
        Enter();
        QVERIFY(fMain->Controls().lblSizeSearchState->isVisible());
        QCOMPARE(fMain->Controls().lblSizeSearchState->text(), QStringLiteral("Это не размер шины"));
        QCOMPARE(w.ListedPatterns(), kAll);
        QTest::keyClicks(Field(), QStringLiteral("28"));
        Enter();
        QVERIFY(fMain->Controls().lblSizeSearchState->isHidden());
        QCOMPARE(w.ListedPatterns(), (QStringList{"Trelleborg|TM900 High Power", "Goodyear|Metric Twin"}));

        // The other filters work together with it.
        QTest::mouseClick(fMain->Controls().ToolButton10, Qt::LeftButton); // Trelleborg up
        RunRequestedRefresh();
        QCOMPARE(w.ListedPatterns(), QStringList{"Goodyear|Metric Twin"});
        QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    }

    // A size written wholly in millimetres is found; the count shows beside the field and reaches screen
    // readers through it; the found size's parameters are decoded in its tool tip and spoken text.
    void millimetreSizeIsFoundCountedAndDecoded() {
        MainWindowFixture w(m_metricCatalog);
        fMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fMain));
        const TfMainControls& c = fMain->Controls();
        QVERIFY(c.lblSizeSearchFound->isHidden()); // nothing searched yet

        Type(QStringLiteral("1200x500-508"));
        Enter();
        QCOMPARE(w.ListedPatterns(), QStringList{"Belshina|Arch"});
        QVERIFY(c.lblSizeSearchState->isHidden());
        QVERIFY(c.lblSizeSearchFound->isVisible());
        QCOMPARE(c.lblSizeSearchFound->text(), QStringLiteral("Найдено рисунков: 1"));
        QCOMPARE(c.edSizeSearch->accessibleDescription(), QStringLiteral("Найдено рисунков: 1"));

        QVERIFY(w.ChoosePattern(QStringLiteral("Arch")));
        QCOMPARE(ShownSizes(), QStringList{"1200x500-508*"});
        const QStandardItem* parameters = c.cxGrid1TableView1->item(0, 4);
        QCOMPARE(parameters->text(), QStringLiteral("156F 18PR TL"));
        QCOMPARE(parameters->toolTip(), QStringLiteral("156F: 4000 кг, 80 км/ч"));
        QCOMPARE(parameters->data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("156F 18PR TL, 156F: 4000 кг, 80 км/ч, подходит к размеру 1200x500-508"));
        // The mouse over the cell shows its tool tip as the hint, in place of the grid's own.
        const auto* shown = qobject_cast<const TShownColumnsModel*>(c.cxGrid1->model());
        QVERIFY(shown);
        const QModelIndex cell = c.cxGrid1->model()->index(0, shown->viewColumn(4));
        QWidget* area = c.cxGrid1->viewport();
        const HintTarget target =
            FindHintTarget(area, area->mapToGlobal(c.cxGrid1->visualRect(cell).center()));
        QVERIFY(target.widget);
        QCOMPARE(target.proposedText, QStringLiteral("156F: 4000 кг, 80 км/ч"));

        // A text that is no size takes the count away; the note says why.
        Type(QStringLiteral("16.9R"));
        Enter();
        QVERIFY(c.lblSizeSearchFound->isHidden());
        QVERIFY(c.lblSizeSearchState->isVisible());
        QVERIFY(c.edSizeSearch->accessibleDescription().isEmpty());
        QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    }

    // A size only discontinued patterns have: the empty list points at the box that lists them.
    void onlyDiscontinuedPointsAtTheBox() {
        MainWindowFixture w(m_catalog);
        fMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fMain));
        const TfMainControls& c = fMain->Controls();
        Type(QStringLiteral("10.0/80-15.3")); // XM108's size, and XM108 is discontinued
        Enter();
        QVERIFY(w.ListedPatterns().isEmpty());
        QVERIFY(!c.Label1->isHidden());
        QVERIFY(c.Label1->text().contains(QStringLiteral("«включая снятые с производства»")));
        QVERIFY(!c.Label1->text().startsWith(QStringLiteral("Ничего не найдено.")));
        QCOMPARE(c.lblSizeSearchFound->text(), QStringLiteral("Найдено рисунков: 0"));

        c.cbDismissed->click();
        RunRequestedRefresh();
        QCOMPARE(w.ListedPatterns(), QStringList{"Michelin|*XM108"});
        QCOMPARE(c.lblSizeSearchFound->text(), QStringLiteral("Найдено рисунков: 1"));

        // No pattern of the size at all: the usual note.
        c.cbDismissed->click();
        RunRequestedRefresh();
        Type(QStringLiteral("7.50-16"));
        Enter();
        QVERIFY(w.ListedPatterns().isEmpty());
        QVERIFY(c.Label1->text().startsWith(QStringLiteral("Ничего не найдено.")));
        QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    }

    // At the narrowest window the field, its caption and its note lie inside the applications' frame, clear
    // of every other control of the filter bar.
    void fitsTheFilterBarAtMinimumWidth() {
        MainWindowFixture w(m_catalog);
        fMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fMain));
        fMain->resize(1147, 700);
        QTRY_COMPARE(fMain->width(), 1147);
        const TfMainControls& c = fMain->Controls();
        c.lblSizeSearchState->show();
        const QWidgetList ours{c.lblSizeSearch, c.edSizeSearch, c.lblSizeSearchState, c.lblSizeSearchFound};
        for (QWidget* mine : ours) {
            QVERIFY(c.Shape3->geometry().contains(mine->geometry()));
            QVERIFY(c.Panel16->rect().contains(mine->geometry()));
            for (QWidget* other : c.Panel16->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!ours.contains(other) && other != c.Shape3 && other->isVisible())
                    QVERIFY2(!other->geometry().intersects(mine->geometry()),
                             qPrintable(mine->objectName() + " overlaps " + other->objectName()));
        }
        QVERIFY(c.Panel16->geometry().right() < c.Panel15->geometry().left());
    }
};

KALVERO_WINDOW_TEST_MAIN(TestSizeSearch)

#include "tst_size_search.moc"
