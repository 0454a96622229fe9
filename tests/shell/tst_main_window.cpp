// The main window's frame: the controls the browser, hints and order code find by name, the minimum width,
// the about panel in the detail area and the captions of the first showing.
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "WindowTestMain.h"
#include "browser/PatternBrowser.h"
#include "common/Dealer.h"
#include "common/uGlobal.h"
#include "data/DataSet.h"
#include "data/uPDB.h"
#include "order/Basket.h"
#include "shell/uMain.h"
#include "widgets/FormWidgets.h"
#include "widgets/GridColumns.h"
#include "widgets/KalveroApplication.h"
#include "windows/uAbout.h"

#include <QAccessible>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

// Qt Test object whose private slots run as cases: initTestCase once, then init and cleanup around
// every case, with each _data slot feeding rows to the case of the same name.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlsCarryTheirNames_data();
    void controlsCarryTheirNames();
    void filterButtons_data();
    void filterButtons();
    void gridColumns_data();
    void gridColumns();
    void gridDataAreasNameTheirViews();

    void restoreGivesMinimumWidth();
    void narrowerSnapsBack();
    void aboutContentStaysCentredOnResize();
    void firstShowingPutsAboutPanelAndCaptions();
    void detailAreaSwitchesBackAndForth();
    void logoLabelCoversLogo();

    void tabFollowsReadingOrder_data();
    void tabFollowsReadingOrder();
    void keyboardWorksFiltersListAndTicks();
    void tickTakesAClickAnywhereInItsCell_data();
    void tickTakesAClickAnywhereInItsCell();
    void emptyNoteAndCountFollowTheList();

private:
    // Holds the built catalog for the whole run and is removed with the test object, so the
    // program directory set from it stays valid across every case.
    QTemporaryDir m_dir;
    QString m_catalog;
    // Messages the error-box hook collects instead of showing a modal box; cleared at the start of
    // each case.
    QStringList m_errors;
    // The basket each case's main window is built with; as a member it lasts as long as every
    // window the cases create.
    TBasket m_basket;
};

void TestMainWindow::initTestCase() {
    // BuildFixture writes into this directory, so without a valid temporary directory there would
    // be no catalog to load.
    QVERIFY(m_dir.isValid());
    m_catalog = TestSupport::BuildFixture(m_dir.path(), TestSupport::SmallCatalogSource());
    // Points the program at the built fixture, so the database module opened in init reads this
    // catalog.
    SetProgramDir(m_catalog);
    // Every case makes a window whose first refresh grows the list; the growing is not under test here.
    TPatternBrowser::SetAnimationPauseFunction([](int) {});
    // Error messages are recorded instead of shown, so no modal box blocks a case and init can
    // fail with their text.
    TKalveroApplication::SetErrorBoxHook([this](const QString& message) { m_errors << message; });
}

void TestMainWindow::init() {
    m_errors.clear();
    // Releasing before initialising gives each case a freshly opened database module, so a
    // previous case's results and state do not carry over.
    ReleaseDatabaseModule();
    InitDatabaseModule();
    // The about form is built first because the main window is given it as a peer right after
    // construction; its panel is what the main window places in the detail area.
    fAbout = new TfAbout;
    fMain = new TfMain(m_basket);
    fMain->SetPeers({fAbout});
    // Building the two windows must not raise an error box; any collected message becomes the
    // failure text.
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
}

void TestMainWindow::cleanup() {
    // The main window goes first, while the about form set as its peer still exists.
    delete fMain;
    delete fAbout;
    // The destructors must clear the program-wide pointers themselves; otherwise this check fails
    // and the next case's init would start from a stale pointer.
    QVERIFY(!fMain && !fAbout);
}

void TestMainWindow::controlsCarryTheirNames_data() {
    QTest::addColumn<QString>("name");
    // Each name becomes its own row, so a missing control fails only its row and the output names
    // it.
    for (const char* n :
         {"pnTop",       "pnTop1",      "Panel27",     "Image5",         "Image4",        "sLabel1",
          "sPanel4",     "sToolBar3",   "sToolBar4",   "sToolBar1",      "sPanel17",      "sPanel18",
          "ToolButton1", "ToolButton5", "ToolButton9", "ToolButton11",   "Panel11",       "Panel16",
          "Panel15",     "Image6",      "sComboBox1",  "sComboBox2",     "sToolBar2",     "sToolBar5",
          "lblOn10",     "lblOn15",     "lblOn16",     "lblOn20",        "cbDismissed",   "JvPanel1",
          "Shape1",      "Shape2",      "Shape3",      "Shape4",         "sToolBar6",     "ToolButton21",
          "Panel3",      "Panel9",      "Panel2",      "grPict",         "Panel18",       "Label1",
          "Panel5",      "Panel10",     "Panel19",     "Panel20",        "sPanel21",      "imgPict",
          "pnlPictName", "imgFulda",    "imgSAVA",     "imgMasterSolid", "imgRota",       "imgElite",
          "imgOrca",     "imgDunlop",   "imgMaximo",   "cxGrid1",        "pnlMessArhive", "Label6",
          "Panel28",     "cxGrid2",     "Panel6",      "Panel26",        "Panel8",        "Image2",
          "Panel4"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestMainWindow::controlsCarryTheirNames() {
    QFETCH(QString, name);
    // findChild searches recursively, so a control nested at any depth in the window's tree is
    // found by its objectName.
    QWidget* w = fMain->findChild<QWidget*>(name);
    // A null result fails with the missing name as message. The accessible-name check that follows
    // uses a case-sensitive startsWith, so names such as "imgFulda" or "imgPict" are checked while
    // "Image4" and "Image5" are not.
    QVERIFY2(w, qPrintable(name));
    // A control that shows only a picture is named for assistive technology.
    if (auto* label = qobject_cast<QLabel*>(w);
        label && label->text().isEmpty() && name.startsWith(QLatin1String("im")))
        QVERIFY(!label->accessibleName().isEmpty());
}

void TestMainWindow::filterButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("imageIndex");
    // Tags do not follow button order (Nokian 6, Belshina 5) and all five application buttons
    // share tag 0, while image indexes run 0 to 9 in button order.
    QTest::newRow("Trelleborg") << "ToolButton10"
                                << "Trelleborg" << 2 << 0;
    QTest::newRow("Goodyear") << "ToolButton12"
                              << "Goodyear" << 3 << 1;
    QTest::newRow("Michelin") << "ToolButton13"
                              << "Michelin" << 4 << 2;
    QTest::newRow("Nokian") << "ToolButton14"
                            << "Nokian" << 6 << 3;
    QTest::newRow("Belshina") << "ToolButton15"
                              << "Belshina" << 5 << 4;
    QTest::newRow("agricultural") << "ToolButton16"
                                  << "Сельхоз" << 0 << 5;
    QTest::newRow("industrial") << "ToolButton17"
                                << "Пром" << 0 << 6;
    QTest::newRow("truck") << "ToolButton18"
                           << "Грузовые" << 0 << 7;
    QTest::newRow("forestry") << "ToolButton19"
                              << "Лесные" << 0 << 8;
    QTest::newRow("off-the-road") << "ToolButton20"
                                  << "КГШ" << 0 << 9;
}

void TestMainWindow::filterButtons() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, tag);
    QFETCH(int, imageIndex);
    auto* b = fMain->findChild<QToolButton*>(name);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    // Tag and ImageIndex are read as dynamic properties set on the button, not as QToolButton
    // members.
    QCOMPARE(b->property("Tag").toInt(), tag);
    QCOMPARE(b->property("ImageIndex").toInt(), imageIndex);
    QVERIFY(b->isCheckable());
    QVERIFY(b->isChecked());
    // Every button starts pressed, so its label says what the next click does.
    QLabel* label = fMain->ToggleLabelOf(b);
    QVERIFY(label);
    // The label is found by suffix: for "ToolButton12", mid(10) drops the ten characters of
    // "ToolButton" and leaves "12", so the label must be named "lblOn12".
    QCOMPARE(label->objectName(), QStringLiteral("lblOn") + name.mid(10));
    QCOMPARE(label->text(), QStringLiteral("не показывать"));
    // Hot picture under the mouse, normal otherwise; both 60 × 60.
    QCOMPARE(b->icon().pixmap(QSize(60, 60), QIcon::Active).toImage(),
             fMain->ImageList_On1.at(imageIndex).toImage());
    // Both comparisons go through QImage because QPixmap has no equality operator; the Active mode
    // is checked against ImageList_On1 and the Normal mode against ImageList_Off1 at the same
    // index.
    QCOMPARE(b->icon().pixmap(QSize(60, 60), QIcon::Normal).toImage(),
             fMain->ImageList_Off1.at(imageIndex).toImage());
}

void TestMainWindow::gridColumns_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("visible");
    // The pattern view's first column is hidden and uncaptioned; gridDataAreasNameTheirViews shows
    // that its cell yields no data.
    QTest::newRow("pattern 1") << "grPictDBTableView1Column1"
                               << "" << 0 << false;
    QTest::newRow("pattern 2") << "grPictDBTableView1Column2"
                               << "Производитель" << 1 << true;
    QTest::newRow("pattern 3") << "grPictDBTableView1Column3"
                               << "Рисунок протектора" << 2 << true;
    QTest::newRow("sizes 1") << "cxGrid1TableView1Column1"
                             << "Диаметр диска" << 0 << true;
    // In the sizes view only the columns at index 0, 2, 4 and 5 are visible, which matches the
    // four-column list a screen reader gets in keyboardWorksFiltersListAndTicks.
    QTest::newRow("sizes 2") << "cxGrid1TableView1Column2"
                             << "Ширина протектора" << 1 << false;
    QTest::newRow("sizes 3") << "cxGrid1TableView1Column3"
                             << "Типоразмер" << 2 << true;
    QTest::newRow("sizes 4") << "cxGrid1TableView1Column4"
                             << "Типоразмер" << 3 << false;
    QTest::newRow("sizes 5") << "cxGrid1TableView1Column5"
                             << "Параметры протектора" << 4 << true;
    QTest::newRow("sizes 6") << "cxGrid1TableView1Column6"
                             << "Заказать" << 5 << true;
    QTest::newRow("sizes 7") << "cxGrid1TableView1Column7"
                             << "nid_size" << 6 << false;
    QTest::newRow("sizes 8") << "cxGrid1TableView1Column8"
                             << "" << 7 << false;
    QTest::newRow("descr 1") << "cxGridTableView1Column1"
                             << "" << 0 << true;
    QTest::newRow("descr 2") << "cxGridTableView1Column2"
                             << "" << 1 << true;
}

void TestMainWindow::gridColumns() {
    QFETCH(QString, column);
    QFETCH(QString, caption);
    QFETCH(int, index);
    QFETCH(bool, visible);
    // Columns are objects in the window's tree, so they are found by name like widgets; index is
    // their position in the source table, which is why column 6 of the sizes view is item column 5
    // elsewhere.
    auto* c = fMain->findChild<TGridColumn*>(column);
    QVERIFY(c);
    QCOMPARE(c->index(), index);
    QCOMPARE(c->caption(), caption);
    QCOMPARE(c->isVisible(), visible);
}

void TestMainWindow::gridDataAreasNameTheirViews() {
    // Each grid's viewport reports the name of the view it is bound to, one per grid.
    QCOMPARE(GridViewName(fMain->Controls().grPict->viewport()), QStringLiteral("grPictDBTableView1"));
    QCOMPARE(GridViewName(fMain->Controls().cxGrid1->viewport()), QStringLiteral("cxGrid1TableView1"));
    QCOMPARE(GridViewName(fMain->Controls().cxGrid2->viewport()), QStringLiteral("cxGridTableView1"));
    // The pattern list shows the query's fields by name, whatever their position in the result.
    auto source = pDB->OpenDataSource(
        QStringLiteral("select 1 as nID_maker, cast('Michelin' as varchar(20)) as CNM_MAKER, "
                       "cast('*XM108' as varchar(20)) as cnm_protector0 from rdb$database"));
    // The checks that follow read through the grid's own model rather than the query, so they
    // cover how the query's fields are placed in the view's columns.
    fMain->Controls().grPictDBTableView1->setSourceModel(source->model());
    // rdb$database is Firebird's one-row system table, so the result has exactly one row.
    QCOMPARE(fMain->Controls().grPict->model()->rowCount(), 1);
    QCOMPARE(fMain->Controls().grPict->model()->index(0, 1).data().toString(), QStringLiteral("Michelin"));
    QCOMPARE(fMain->Controls().grPict->model()->index(0, 2).data().toString(), QStringLiteral("*XM108"));
    // Column 0 is the hidden, uncaptioned one; its cell yields an invalid value instead of the
    // nID_maker field.
    QVERIFY(!fMain->Controls().grPict->model()->index(0, 0).data().isValid());
    QCOMPARE(fMain->Controls().grPictDBTableView1Column2->caption(), QStringLiteral("Производитель"));
    source.reset(); // the view forgets a result that is released
    QCOMPARE(fMain->Controls().grPict->model()->rowCount(), 0);
}

void TestMainWindow::restoreGivesMinimumWidth() {
    // Maximising first makes showNormal a real restore, which is the transition under test.
    fMain->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
    fMain->showNormal();
    // QTRY_COMPARE polls while events are processed, because the window system applies the
    // restored geometry asynchronously.
    QTRY_COMPARE(fMain->width(), kMainMinimumWidth);
}

void TestMainWindow::narrowerSnapsBack() {
    fMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
    // A request below the minimum is undone: the width ends at kMainMinimumWidth instead of
    // staying at the requested 900.
    fMain->resize(900, 600);
    QTRY_COMPARE(fMain->width(), kMainMinimumWidth);
    fMain->resize(1300, 600);
    // A wider request is kept exactly as asked.
    QTRY_COMPARE(fMain->width(), 1300);
}

void TestMainWindow::aboutContentStaysCentredOnResize() {
    fMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
    // The widths rise and then fall (1600, then 1201), so centring is checked after both growing
    // and shrinking.
    for (int width : {1147, 1300, 1451, 1600, 1201}) {
        fMain->resize(width, 700);
        QTRY_COMPARE(fMain->width(), width);
        const int host = fAbout->Controls().sPanel3->width();
        // The about panel's host follows the detail area's width after every resize.
        QCOMPARE(host, fMain->Controls().DetailHost->width());
        // The inner panel's x must equal HalfRoundedToEven(host - 831) at each width, so it has to
        // move with every resize instead of keeping its first position.
        QCOMPARE(fAbout->Controls().sPanel1->x(), HalfRoundedToEven(host - 831));
    }
}

void TestMainWindow::firstShowingPutsAboutPanelAndCaptions() {
    fMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
    // At first showing the about panel occupies the detail area while Panel10 stays hidden.
    QVERIFY(fMain->AboutPanelShown());
    QVERIFY(fMain->Controls().Panel10->isHidden());
    // Only the about form's panel is moved into the main window: the form itself stays hidden and
    // the panel is a child, not a window of its own.
    QVERIFY(!fAbout->isVisible());
    QVERIFY(!fAbout->Controls().sPanel3->isWindow());
    // Geometry is in DetailHost's coordinates, so the panel must fill the host exactly, starting
    // at its top-left corner.
    QCOMPARE(fAbout->Controls().sPanel3->geometry(), fMain->Controls().DetailHost->rect());
    QCOMPARE(fMain->windowTitle(), QStringLiteral("Кальверо - Каталог продукции 2011"));
    QCOMPARE(fMain->Controls().Panel4->text(), QStringLiteral("\"КАЛЬВЕРО\" Каталог продукции 2011"));
    QCOMPARE(fMain->Controls().Panel2->text(), QStringLiteral("Выберите поизводителей и/или Применение"));
    QCOMPARE(fMain->Controls().ToolButton4->text(), QStringLiteral("Индустр"));
    // The address comes from Dealer::Address at run time, so the label follows whatever that
    // returns.
    QCOMPARE(fAbout->Controls().Label2->text(), Dealer::Address());
    // Focus starts on the banner, the starting point that tabFollowsReadingOrder counts from.
    QCOMPARE(fMain->focusWidget(), fMain->Controls().pnTop1);
    QVERIFY(fMain->Controls().Panel19->isHidden());
    QVERIFY(fMain->Controls().sPanel4->isHidden());
}

void TestMainWindow::detailAreaSwitchesBackAndForth() {
    fMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
    // Taking the panel out shows Panel10 in its place.
    fMain->TakeAboutPanelOut();
    QVERIFY(!fMain->AboutPanelShown());
    QVERIFY(fMain->Controls().Panel10->isVisible());
    QVERIFY(!fAbout->Controls().sPanel3->isVisible()); // out of the main window and nowhere displayed
    // Once detached, the panel is still not made a top-level window, so nothing appears on its
    // own.
    QVERIFY(!fAbout->Controls().sPanel3->isWindow());
    fMain->PutAboutPanelInPlace();
    QVERIFY(fMain->AboutPanelShown());
    QVERIFY(fAbout->Controls().sPanel3->isVisible());
    fMain->PutAboutPanelInPlace(); // again: no change
    QVERIFY(fMain->AboutPanelShown());
}

void TestMainWindow::logoLabelCoversLogo() {
    fMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
    // The label lies exactly over the logo image, with the same position and size.
    QCOMPARE(fMain->Controls().sLabel1->geometry(), fMain->Controls().Image4->geometry());
    QCOMPARE(fMain->Controls().Image4->width(), 61);
    QCOMPARE(fMain->Controls().pnTop->height(), 73);
    QCOMPARE(fMain->Controls().Panel11->height(), 164);
    QCOMPARE(fMain->Controls().Panel9->width(), 291);
    QCOMPARE(fMain->Controls().Panel4->height(), 21);
    // Panel4 sits flush with the window's bottom edge.
    QCOMPARE(fMain->Controls().Panel4->geometry().bottom(), fMain->rect().bottom());
}

namespace {

// The window shown and active, with the first pattern's details in place (every region then has its control).
bool ShowWithDetails() {
    fMain->show();
    fMain->activateWindow();
    // Returns false early when the window never became active or the browser has no pattern source
    // yet, so callers fail on QVERIFY instead of using a null source.
    if (!QTest::qWaitForWindowActive(fMain) || !fMain->Browser()->PatternSource())
        return false;
    // The small fixture has no picture files: their messages go to the error box, the details show all the
    // same.
    TKalveroApplication::RunHandler([] { fMain->Browser()->PatternSource()->setCurrentRow(0); });
    // Success needs both a filled sizes table and Panel10 shown, that is, choosing row 0 must have
    // switched the detail area away from the about panel.
    return fMain->Controls().cxGrid1TableView1->rowCount() > 0 && fMain->Controls().Panel10->isVisible();
}

// The sizes view's column of "Заказать"; -1 when the view does not show it.
int TickColumn() {
    // Searches by header text in the model the view displays, which need not number its columns as
    // the source table does; item(0, 5) addresses the tick in the source, while an index used with
    // cxGrid1 comes from this search.
    const QAbstractItemModel* shown = fMain->Controls().cxGrid1->model();
    for (int c = 0; c < shown->columnCount(); ++c)
        if (shown->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Заказать"))
            return c;
    // -1 lets tickTakesAClickAnywhereInItsCell fail on its tick >= 0 check before building an
    // index from it.
    return -1;
}

QString FocusName() {
    // Empty name when no widget has focus, so comparisons fail with a readable value instead of
    // dereferencing null.
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

} // namespace

void TestMainWindow::tabFollowsReadingOrder_data() {
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
}

// From the banner, where the focus rests after start and after a refresh, Tab visits every region once in
// reading order and comes back round; a grid is left by Tab like any control.
void TestMainWindow::tabFollowsReadingOrder() {
    QFETCH(bool, backwards);
    QVERIFY(ShowWithDetails());
    // Nineteen controls; the loop below presses Tab one more time than that, so the twentieth
    // press must land back on the first.
    const QStringList order{"ToolButton10", "ToolButton12", "ToolButton13",  "ToolButton14", "ToolButton15",
                            "cbDismissed",  "ToolButton16", "ToolButton17",  "ToolButton18", "ToolButton19",
                            "ToolButton20", "edSizeSearch", "sComboBox2",    "sComboBox1",   "grPict",
                            "cxGrid1",      "cxGrid2",      "btnPrintSheet", "ToolButton21"};
    // Starts from the banner, which is not in the list, so the banner's own place is never
    // compared.
    fMain->Controls().pnTop1->setFocus();
    QTRY_COMPARE(FocusName(), QStringLiteral("pnTop1"));
    QStringList visited;
    // i runs from 0 through order.size() inclusive: 20 presses for 19 names.
    for (int i = 0; i <= order.size(); ++i) {
        // Each press goes to whatever holds focus at that moment, so a grid that kept Tab for
        // itself would show up as a repeated name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        visited << FocusName();
    }
    QStringList expected = order;
    // Backwards the first press must reach ToolButton21, and after the reversal the appended first
    // entry is ToolButton21 again.
    if (backwards)
        std::reverse(expected.begin(), expected.end());
    expected << expected.first(); // and round again
    QCOMPARE(visited, expected);
}

// Space toggles a filter button, the arrows choose a pattern, Space in the sizes table ticks the row, Ctrl+F
// reaches the size search; the focus stays where the keyboard is.
void TestMainWindow::keyboardWorksFiltersListAndTicks() {
    QVERIFY(ShowWithDetails());
    const TfMainControls& ui = fMain->Controls();
    // Refreshes as in the running program (the about panel comes back), also after a failed check.
    struct Started {
        Started() { AppStarted = true; }
        ~Started() { AppStarted = false; }
    } started;
    // Pattern count with every maker shown, the baseline the second toggle must restore.
    const int before = ui.grPictDBTableView1->rowCount();
    ui.ToolButton12->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.ToolButton12, Qt::Key_Space);
    // The toggle only requests a refresh; running it here makes the list, the label and the about
    // panel change before the checks.
    RunRequestedRefresh();
    QVERIFY(!ui.ToolButton12->isChecked());
    QCOMPARE(ui.lblOn12->text(), QStringLiteral("показать"));
    // Hiding one maker must leave fewer patterns in the fixture list.
    QVERIFY(ui.grPictDBTableView1->rowCount() < before);
    QCOMPARE(FocusName(), QStringLiteral("ToolButton12")); // not thrown back to the banner
    QTest::keyClick(ui.ToolButton12, Qt::Key_Space);
    RunRequestedRefresh();
    QVERIFY(ui.ToolButton12->isChecked());
    // Pressing again restores exactly the starting count.
    QCOMPARE(ui.grPictDBTableView1->rowCount(), before);

    ui.grPict->setFocus(Qt::TabFocusReason);
    QVERIFY(fMain->AboutPanelShown()); // the refresh put the about panel back
    // Down moves the current pattern from row 0 to row 1, which takes the detail area away from
    // the about panel.
    QTest::keyClick(ui.grPict, Qt::Key_Down);
    QTRY_VERIFY(!fMain->AboutPanelShown());
    // The name is read from the source's current row after the move and must appear in
    // pnlPictName.
    const QString chosen =
        fMain->Browser()->PatternSource()->fieldByName(QStringLiteral("cnm_protector")).toString();
    QCOMPARE(fMain->Browser()->PatternSource()->currentRow(), 1);
    QVERIFY(ui.pnlPictName->text().contains(chosen));

    ui.cxGrid1->setFocus(Qt::TabFocusReason);
    QCOMPARE(ui.cxGrid1->currentIndex().column(), TickColumn()); // entered on the first row's tick
    // Space toggles the tick of the focused row; the check reads the source item at column 5, the
    // "Заказать" column.
    QTest::keyClick(ui.cxGrid1, Qt::Key_Space);
    QCOMPARE(ui.cxGrid1TableView1->item(0, 5)->checkState(), Qt::Checked);
    // The cell's accessible text is the column caption, a space, and the row's text from source
    // column 2.
    QCOMPARE(ui.cxGrid1TableView1->item(0, 5)->data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Заказать ") + ui.cxGrid1TableView1->item(0, 2)->text());
    // A screen reader meets the shown columns only, and the tick as a named, checkable cell.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(ui.cxGrid1);
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Типоразмеры"));
    QStringList columns;
    for (int c = 0; c < table->tableInterface()->columnCount(); ++c)
        columns << table->tableInterface()->columnDescription(c);
    // The hidden source columns (1, 3, 6 and 7) are absent from what a screen reader gets.
    QCOMPARE(columns, (QStringList{"Диаметр диска", "Типоразмер", "Параметры протектора", "Заказать"}));
    // The tick cell is looked up at its shown column and must carry the same name as the source
    // item's accessible text.
    QAccessibleInterface* box = table->tableInterface()->cellAt(0, TickColumn());
    QVERIFY(box);
    QCOMPARE(box->text(QAccessible::Name), ui.cxGrid1TableView1->item(0, 5)->data(Qt::AccessibleTextRole));
    QVERIFY(box->state().checkable && box->state().checked);
    QTest::keyClick(ui.cxGrid1, Qt::Key_Left); // another cell of the row: Space still ticks that row
    QTest::keyClick(ui.cxGrid1, Qt::Key_Space);
    // The second Space takes the tick off again.
    QCOMPARE(ui.cxGrid1TableView1->item(0, 5)->checkState(), Qt::Unchecked);

    // Ctrl+F is sent to the window itself, not to a focused control, and must still move focus to
    // the size search.
    QTest::keyClick(fMain, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(FocusName(), QStringLiteral("edSizeSearch"));
    // The clear button that typing brings up is named for a screen reader.
    QTest::keyClicks(ui.edSizeSearch, QStringLiteral("zz"));
    // The clear button is found as a QToolButton child of the search field; the first such child
    // is the one checked.
    const QList<QToolButton*> clear = ui.edSizeSearch->findChildren<QToolButton*>();
    QVERIFY(!clear.isEmpty());
    QCOMPARE(QAccessible::queryAccessibleInterface(clear.first())->text(QAccessible::Name),
             QStringLiteral("Очистить поиск"));
}

void TestMainWindow::tickTakesAClickAnywhereInItsCell_data() {
    QTest::addColumn<double>("across"); // where in the cell's width, 0 left edge to 1 right edge
    QTest::newRow("left edge") << 0.1;
    QTest::newRow("middle, under the caption") << 0.5;
    QTest::newRow("right edge") << 0.9;
}

void TestMainWindow::tickTakesAClickAnywhereInItsCell() {
    QFETCH(double, across);
    QVERIFY(ShowWithDetails());
    const TfMainControls& ui = fMain->Controls();
    const int tick = TickColumn();
    QVERIFY(tick >= 0);
    // Rectangle of row 0's tick in viewport coordinates, the space that mouseClick on the viewport
    // expects.
    const QRect cell = ui.cxGrid1->visualRect(ui.cxGrid1->model()->index(0, tick));
    QVERIFY(cell.isValid());
    // Example: a cell starting at x 300 and 80 wide is clicked at x 308 for 0.1 and x 340 for 0.5;
    // y is always the cell's vertical middle.
    const QPoint at(cell.left() + int(cell.width() * across), cell.center().y());
    QTest::mouseClick(ui.cxGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(ui.cxGrid1TableView1->item(0, 5)->checkState(), Qt::Checked);
    // The same point clicked again takes the tick off, so a click anywhere in the cell toggles it
    // rather than only setting it.
    QTest::mouseClick(ui.cxGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(ui.cxGrid1TableView1->item(0, 5)->checkState(), Qt::Unchecked);
    // The box stands in the middle of its cell, under the caption.
    const QRect header(ui.cxGrid1->horizontalHeader()->sectionViewportPosition(tick), 0,
                       ui.cxGrid1->horizontalHeader()->sectionSize(tick), 1);
    // (An odd-sized box in an even-wide cell is half a pixel off the middle either way.)
    QVERIFY(qAbs(TickBoxRect(cell).center().x() - header.center().x()) <= 1);
}

// The "nothing found" note shows only where the list does not cover it, and the count says what the list
// holds.
void TestMainWindow::emptyNoteAndCountFollowTheList() {
    fMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
    const TfMainControls& ui = fMain->Controls();
    // Count after the first refresh with every filter on; the fixture must give at least one
    // pattern.
    const int rows = ui.grPictDBTableView1->rowCount();
    QVERIFY(rows > 0);
    // While the list has rows, the "nothing found" label stays hidden.
    QVERIFY(ui.Label1->isHidden());
    QCOMPARE(ui.lblFoundCount->text(), QStringLiteral("Найдено рисунков: %1").arg(rows));
    // Unchecking all five maker buttons leaves no maker shown; setChecked sends no clicks, so this
    // also covers a change of state made in code.
    for (QToolButton* maker :
         {ui.ToolButton10, ui.ToolButton12, ui.ToolButton13, ui.ToolButton14, ui.ToolButton15})
        maker->setChecked(false);
    RunRequestedRefresh();
    // An empty list lets the note show, and Panel2 is hidden at the same time.
    QVERIFY(ui.Label1->isVisible());
    QVERIFY(!ui.Panel2->isVisible());
    QCOMPARE(ui.lblFoundCount->text(), QStringLiteral("Найдено рисунков: 0"));
}

KALVERO_WINDOW_TEST_MAIN(TestMainWindow)

#include "tst_main_window.moc"
