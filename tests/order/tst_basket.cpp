// The basket: ticks in the sizes table put sizes into the order form's grid and take them out again, ticks
// come back from the basket when a pattern is shown again, and sorting the grid changes only its display.
#include "OrderTestSupport.h"
#include "WindowTestMain.h"
#include "widgets/GridColumns.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>

using namespace OrderTest;

// Each test works on new windows built in init from the catalog made once in initTestCase, so no
// ticks or basket rows carry over; cleanup destroys the windows and fails the test if they left
// anything behind.
class TestBasket : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tickAddsRowOnceWithZeroQuantity();
    void untickRemovesRowWithItsQuantity();
    void programTicksLeaveBasketAlone();
    void toggleActsOnToggledRow_data();
    void toggleActsOnToggledRow();
    void ticksComeBackWhenPatternReturns();
    void sortingDisplayKeepsStoredOrder();

private:
    // Holds the fixture catalog for the whole run; QTemporaryDir deletes it when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    QString m_catalog;
    // Owns the windows of the current test; cleanup resets it and then expects fZakaz, fMain and
    // fShadow all to be null.
    std::unique_ptr<Windows> m_windows;
};

void TestBasket::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Built once, since every init reopens the same catalog path.
    m_catalog = TestSupport::BuildFixture(m_dir.path(), Source(), {true, true});
}

void TestBasket::init() {
    // A new Windows per test starts with an empty basket.
    m_windows = std::make_unique<Windows>(m_catalog);
    fMain->show();
    // Clicks and key presses sent later need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
    // Every test starts on this pattern, whose four sizes have the ids 1, 2, 11 and 12 used below.
    QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
    QCOMPARE(Sizes()->rowCount(), 4);
}

void TestBasket::cleanup() {
    // The errors are copied first because the reset destroys the object that holds them.
    const QStringList errors = m_windows->errors;
    m_windows.reset();
    QVERIFY(!fZakaz && !fMain && !fShadow);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

void TestBasket::tickAddsRowOnceWithZeroQuantity() {
    // A negative row would mean the id is not in the table, which the next check rules out.
    const int row = SizesRowOf(QStringLiteral("11"));
    QVERIFY(row >= 0);
    QVERIFY(!IsSizeInBasket(&Basket(), QStringLiteral("11")));
    ClickTick(row);
    QVERIFY(Ticked(row));
    QCOMPARE(BasketIds(), QStringList{QStringLiteral("11")});
    QCOMPARE(BasketCell(0, BasketColumn::Quantity), QStringLiteral("0"));
    // The basket line is a copy of the sizes row's order text, not something built separately.
    QCOMPARE(BasketCell(0, BasketColumn::LineText), Sizes()->item(row, SizesColumn::OrderText)->text());
    QVERIFY(BasketCell(0, BasketColumn::LineText)
                .startsWith(QLatin1String("Trelleborg TM900 High Power 710/70R42")));
    QCOMPARE(BasketCell(0, BasketColumn::Size), QStringLiteral("710/70-42"));
    QCOMPARE(BasketCell(0, BasketColumn::TreadWidth), Sizes()->item(row, SizesColumn::TreadWidth)->text());
    // These three basket columns get no value from a tick.
    for (int column : {0, 2, 7})
        QVERIFY(BasketCell(0, column).isEmpty());
    QVERIFY(IsSizeInBasket(&Basket(), QStringLiteral("11")));
    // Only the quantity can be edited.
    for (int column = 0; column < BasketColumn::Count; ++column)
        QCOMPARE(fZakaz->Controls().grZakazView->item(0, column)->isEditable(),
                 column == BasketColumn::Quantity);

    // A size already in the basket is never added again, and its row keeps its quantity.
    fZakaz->Controls().grZakazView->item(0, BasketColumn::Quantity)->setText(QStringLiteral("5"));
    // A direct call with true for a size that is already in the basket must not add a second row.
    ApplySizeTick(Basket(), *Sizes(), row, true);
    ClickTick(row); // off
    ClickTick(row); // on: a fresh row
    // The size is in the basket again after the re-tick, so this call must again add nothing.
    ApplySizeTick(Basket(), *Sizes(), row, true);
    QCOMPARE(BasketIds(), QStringList{QStringLiteral("11")});
    // 0 and not 5: the untick removed the edited row, and the re-tick made a new one.
    QCOMPARE(BasketCell(0, BasketColumn::Quantity), QStringLiteral("0"));

    const int other = SizesRowOf(QStringLiteral("1"));
    ClickTick(other);
    // A new size goes to the end of the basket, after the earlier ticks.
    QCOMPARE(BasketIds(), (QStringList{QStringLiteral("11"), QStringLiteral("1")}));
}

void TestBasket::untickRemovesRowWithItsQuantity() {
    const int first = SizesRowOf(QStringLiteral("1"));
    const int second = SizesRowOf(QStringLiteral("12"));
    ClickTick(first);
    ClickTick(second);
    fZakaz->Controls().grZakazView->item(0, BasketColumn::Quantity)->setText(QStringLiteral("4"));
    fZakaz->Controls().grZakazView->item(1, BasketColumn::Quantity)->setText(QStringLiteral("7"));

    // Removing "1" from basket row 0 moves "12" up to row 0 with its quantity 7, as the checks
    // below show.
    ClickTick(first);
    QVERIFY(!Ticked(first));
    QCOMPARE(BasketIds(), QStringList{QStringLiteral("12")});
    QCOMPARE(BasketCell(0, BasketColumn::Quantity), QStringLiteral("7"));
    QVERIFY(!IsSizeInBasket(&Basket(), QStringLiteral("1")));

    // Ticking it again adds a fresh row at the end.
    ClickTick(first);
    QCOMPARE(BasketIds(), (QStringList{QStringLiteral("12"), QStringLiteral("1")}));
    QCOMPARE(BasketCell(1, BasketColumn::Quantity), QStringLiteral("0"));

    // Unticking a size that is not in the basket changes nothing.
    ApplySizeTick(Basket(), *Sizes(), SizesRowOf(QStringLiteral("11")), false);
    QCOMPARE(BasketIds(), (QStringList{QStringLiteral("12"), QStringLiteral("1")}));
}

void TestBasket::programTicksLeaveBasketAlone() {
    const int row = SizesRowOf(QStringLiteral("2"));
    ClickTick(row);
    QCOMPARE(BasketIds(), QStringList{QStringLiteral("2")});
    // Ticks that the program sets (a fill, "Удалить заказ") are not the customer's toggles.
    Sizes()->item(row, SizesColumn::Tick)->setCheckState(Qt::Unchecked);
    for (int r = 0; r < Sizes()->rowCount(); ++r)
        if (r != row)
            Sizes()->item(r, SizesColumn::Tick)->setCheckState(Qt::Checked);
    QCOMPARE(BasketIds(), QStringList{QStringLiteral("2")});
}

// Runs the toggle test twice, once with a mouse click and once with the space key.
void TestBasket::toggleActsOnToggledRow_data() {
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("mouse") << false;
    QTest::newRow("space key") << true;
}

void TestBasket::toggleActsOnToggledRow() {
    QFETCH(bool, keyboard);
    const int target = SizesRowOf(QStringLiteral("12"));
    // The target must not be row 0, because the focused row is set to 0 below and the test has to
    // tell the two apart.
    QVERIFY(target > 0);
    // The target row is current in the sizes table; then the customer clicks into the pattern list, and
    // FocusedSizeRow no longer names the row (as after a refill).
    const auto* shown = static_cast<const QAbstractProxyModel*>(fMain->Controls().cxGrid1->model());
    fMain->Controls().cxGrid1->setCurrentIndex(
        shown->mapFromSource(Sizes()->index(target, SizesColumn::Tick)));
    QCOMPARE(fMain->Details()->FocusedSizeRow(), target);
    fMain->Controls().grPict->setFocus();
    // The focused row now points at row 0 while the current index stays on the target, so a toggle
    // that used the focused row would tick the wrong size.
    fMain->Details()->SetFocusedSizeRow(0);

    if (keyboard) {
        fMain->Controls().cxGrid1->setFocus();
        // Space acts on the current index of cxGrid1, which is still the target row.
        QTest::keyClick(fMain->Controls().cxGrid1, Qt::Key_Space);
    } else {
        ClickTick(target);
    }
    QVERIFY(Ticked(target));
    QCOMPARE(BasketIds(), QStringList{QStringLiteral("12")});
    // After the toggle the focused row points at the toggled row again.
    QCOMPARE(fMain->Details()->FocusedSizeRow(), target);
}

void TestBasket::ticksComeBackWhenPatternReturns() {
    ClickTick(SizesRowOf(QStringLiteral("12")));
    ClickTick(SizesRowOf(QStringLiteral("2")));

    QVERIFY(ChoosePattern(QStringLiteral("Optitrac DT812")));
    // The other pattern has a single size, which is not one of the two ticked sizes.
    QCOMPARE(Sizes()->rowCount(), 1);
    QVERIFY(!Ticked(0));
    // Switching patterns leaves the basket as it was, in the order of ticking.
    QCOMPARE(BasketIds(), (QStringList{QStringLiteral("12"), QStringLiteral("2")}));

    QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
    // The ticks are rebuilt from the basket ids: only "2" and "12" come back ticked.
    for (const QString& id : {"1", "2", "11", "12"})
        QCOMPARE(Ticked(SizesRowOf(id)), id == QLatin1String("2") || id == QLatin1String("12"));

    // Without a basket no size is in it.
    QVERIFY(!IsSizeInBasket(nullptr, QStringLiteral("2")));
}

void TestBasket::sortingDisplayKeepsStoredOrder() {
    // Ticked in an order that sorting by the order text changes.
    for (const QString& id : {"11", "1", "12"})
        ClickTick(SizesRowOf(id));
    const QStringList stored{QStringLiteral("11"), QStringLiteral("1"), QStringLiteral("12")};
    QCOMPARE(BasketIds(), stored);

    QStringList shown;
    // RunOrder calls the first lambda to open the form and runs the second against the shown form;
    // its result says whether the form appeared.
    const bool appeared =
        RunOrder([] { fMain->ToolButton21Click(); },
                 [&] {
                     QHeaderView* header = fZakaz->Controls().grZakaz->horizontalHeader();
                     const TShownColumnsModel* display = fZakaz->Controls().grZakazDisplay;
                     // The basket column is mapped to the display's column, because hidden columns
                     // are not in the display. The click lands 10 pixels into that section and
                     // halfway down the header.
                     const int x =
                         header->sectionViewportPosition(display->viewColumn(BasketColumn::LineText)) + 10;
                     QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                                       QPoint(x, header->height() / 2));
                     // Each displayed row is mapped back to the stored model to read its size id
                     // in the shown order.
                     for (int r = 0; r < display->rowCount(); ++r)
                         shown << display->mapToSource(display->index(r, 0))
                                      .siblingAtColumn(BasketColumn::SizeId)
                                      .data()
                                      .toString();
                 });
    QVERIFY(appeared);
    // "…480/70R34…" < "…600/65R28…" < "…710/70R42…"
    QCOMPARE(shown, (QStringList{QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("11")}));
    // Sorting reordered only the display; the stored rows keep the order of ticking.
    QCOMPARE(BasketIds(), stored);
    QVector<QString> lines;
    // The rows handed on for the order come from the stored model, so "11" (710/70R42) is first
    // even though the display shows it last.
    for (const OrderBasketRow& row : BasketOrderRows(*fZakaz->Controls().grZakazView))
        lines << row.lineText;
    QVERIFY(lines.first().contains(QLatin1String("710/70R42")));
}

KALVERO_WINDOW_TEST_MAIN(TestBasket)

#include "tst_basket.moc"
