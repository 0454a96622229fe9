// The filter bar and the pattern list of a real main window on a fixture catalogue.
#include "MainWindowFixture.h"
#include "WindowTestMain.h"
#include "shell/MediaCheck.h"
#include "widgets/FormWidgets.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace TestSupport;

namespace {

// Every height the grid takes, in order.
class HeightRecorder final : public QObject {
public:
    HeightRecorder(QWidget* watched, QList<int>& heights) : m_heights(heights) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            m_heights << static_cast<QResizeEvent*>(event)->size().height();
        return QObject::eventFilter(watched, event);
    }

private:
    QList<int>& m_heights;
};

QString Joined(const QList<int>& values) {
    QStringList texts;
    for (int v : values)
        texts << QString::number(v);
    return texts.join(' ');
}

} // namespace

class TestPatternBrowser final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_catalog;

    static void Click(QToolButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        RunRequestedRefresh();
    }
    static void ChooseEntry(CloseUpComboBox* box, const QString& entry) {
        const int index = box->findText(entry);
        QVERIFY2(index >= 0, qPrintable(entry));
        box->showPopup();
        box->setCurrentIndex(index);
        box->hidePopup();
        QCoreApplication::processEvents(); // the close-up is reported once the entry is taken
        RunRequestedRefresh();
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
        QCOMPARE(MakerFilterSql(fMain->Browser()->Filter()),
                 QStringLiteral(" and p_makers.nid_site in (0,2,3,4,6,5)"));
        QVERIFY(WidthFilterSql(fMain->Browser()->Filter()).isEmpty() &&
                DiameterFilterSql(fMain->Browser()->Filter()).isEmpty());
        QVERIFY(!fMain->Controls().Panel2->isHidden());
        QVERIFY(fMain->Controls().Panel19->isHidden());
        QVERIFY(!fMain->Browser()->PatternShown());
        // The creation's refresh runs before the start is over: the about panel is left alone.
        QVERIFY(!fMain->AboutPanelShown());
        for (QToolButton* b : fMain->FilterButtons())
            QCOMPARE(fMain->ToggleLabelOf(b)->text(), QStringLiteral("не показывать"));
    }

    // The list grows only where it can be seen: the refresh of the window's creation and one that hides the
    // list for an empty result leave it at its full height at once.
    void growAnimationOnlyWhenTheListIsVisible() {
        MainWindowFixture w(m_catalog);
        int pauses = 0;
        TPatternBrowser::SetAnimationPauseFunction([&pauses](int) { ++pauses; });
        delete fMain;
        fMain = new TfMain(w.basket); // FormCreate refreshes the list of a window not yet shown
        fMain->SetPeers({fAbout});
        fMain->resize(1400, 900);
        QCOMPARE(pauses, 0);
        QCOMPARE(fMain->Controls().grPict->maximumHeight(), QWIDGETSIZE_MAX);
        fMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fMain));
        int growing = 0;
        TPatternBrowser::SetAnimationPauseFunction([&](int ms) {
            ++pauses;
            if (ms == 20 && fMain->Controls().grPict->maximumHeight() == 20 + 10 * pauses)
                ++growing;
        });
        Click(fMain->Controls().ToolButton14);
        QCOMPARE(pauses, 37);
        QCOMPARE(growing, 37);
        QCOMPARE(fMain->Controls().grPict->maximumHeight(), QWIDGETSIZE_MAX);
        pauses = 0;
        for (QToolButton* b : {fMain->Controls().ToolButton10, fMain->Controls().ToolButton12,
                               fMain->Controls().ToolButton13, fMain->Controls().ToolButton15}) {
            b->setChecked(false); // each a refresh of its own; the last finds nothing and hides the list
            RunRequestedRefresh();
        }
        QVERIFY(fMain->Controls().Panel2->isHidden());
        QCOMPARE(pauses, 3 * 37);
        pauses = 0;
        fMain->Browser()->RefreshPatternList(); // nothing found: the list stays hidden
        QVERIFY(fMain->Controls().Panel2->isHidden());
        QCOMPARE(pauses, 0);
        TPatternBrowser::SetAnimationPauseFunction([](int) {});
    }

    void makerAndApplicationButtons() {
        MainWindowFixture w(m_catalog);
        Click(fMain->Controls().ToolButton14); // Nokian up
        QCOMPARE(MakerFilterSql(fMain->Browser()->Filter()),
                 QStringLiteral(" and p_makers.nid_site in (0,2,3,4,5)"));
        QCOMPARE(fMain->Controls().lblOn14->text(), QStringLiteral("показать"));
        QVERIFY(!w.ListedPatterns().join(',').contains(QLatin1String("Nokian|")));
        Click(fMain->Controls().ToolButton14);
        QCOMPARE(fMain->Controls().lblOn14->text(), QStringLiteral("не показывать"));
        QCOMPARE(w.ListedPatterns().size(), 6);

        // Only "Грузовые" down.
        for (QToolButton* b : {fMain->Controls().ToolButton16, fMain->Controls().ToolButton17,
                               fMain->Controls().ToolButton19, fMain->Controls().ToolButton20})
            Click(b);
        QCOMPARE(CategoryFilterSql(fMain->Browser()->Filter()),
                 QStringLiteral(" and p_partscat.nid_category in (0,11)"));
        QCOMPARE(w.ListedPatterns(), QStringList{"Nokian|Nokian's TRI 2"});
        QVERIFY(w.errors.isEmpty());
    }

    void noMakerShowsNothingFound() {
        MainWindowFixture w(m_catalog);
        for (QToolButton* b :
             {fMain->Controls().ToolButton10, fMain->Controls().ToolButton12, fMain->Controls().ToolButton13,
              fMain->Controls().ToolButton14, fMain->Controls().ToolButton15})
            Click(b);
        QCOMPARE(MakerFilterSql(fMain->Browser()->Filter()), QStringLiteral(" and p_makers.nid_site in (0)"));
        QVERIFY(fMain->Controls().Panel2->isHidden());
        QVERIFY(!fMain->Controls().Label1->isHidden());
        QVERIFY(fMain->Controls().Label1->text().startsWith(QStringLiteral("Ничего не найдено.")));
        // Even an empty result puts the about panel back once the start is over.
        QVERIFY(fMain->AboutPanelShown());
    }

    void archiveBoxListsDiscontinued() {
        MainWindowFixture w(m_catalog);
        fMain->Controls().cbDismissed->click();
        RunRequestedRefresh();
        QCOMPARE(w.ListedPatterns().last(), QStringLiteral("Michelin|*XM108"));
        fMain->Controls().cbDismissed->click();
        RunRequestedRefresh();
        QVERIFY(!w.ListedPatterns().join(',').contains(QLatin1String("XM108")));
    }

    void sizeListsNarrowTheList() {
        MainWindowFixture w(m_catalog);
        QCOMPARE(fMain->Controls().sComboBox1->itemText(0), QStringLiteral("Все"));
        QCOMPARE(fMain->Controls().sComboBox1->currentIndex(), 0);
        // 10.0 and 11.50 are skipped; 12.4 counts through its size's own section link although its pattern
        // is never listed; the entries follow the locale's decimal comma.
        QStringList widths;
        for (int i = 0; i < fMain->Controls().sComboBox1->count(); ++i)
            widths << fMain->Controls().sComboBox1->itemText(i);
        QCOMPARE(widths, (QStringList{"Все", "11,5\"", "12,4\"", "16,9\"", "29,5\"", "100 мм", "315 мм",
                                      "405 мм", "600 мм"}));

        ChooseEntry(fMain->Controls().sComboBox1, QStringLiteral("16,9\""));
        QCOMPARE(WidthFilterSql(fMain->Browser()->Filter()),
                 QStringLiteral(" and p_size.nprotwidth = 42.930"));
        QCOMPARE(w.ListedPatterns(), QStringList{"Trelleborg|TM900 High Power"});

        ChooseEntry(fMain->Controls().sComboBox1, QStringLiteral("Все"));
        ChooseEntry(fMain->Controls().sComboBox2, QStringLiteral("15,3\""));
        QCOMPARE(DiameterFilterSql(fMain->Browser()->Filter()),
                 QStringLiteral(" and p_size.nDiskSize = 15.3"));
        QCOMPARE(w.ListedPatterns(), (QStringList{"Michelin|Twin", "Nokian|Twin"}));
    }

    // Closing a list without choosing another entry refreshes all the same; a close-up of a list that was
    // never open (Qt runs it on every hide of the window) refreshes nothing.
    void closingAListRefreshes() {
        MainWindowFixture w(m_catalog);
        fMain->show();
        QSignalSpy resets(fMain->Controls().grPict->model(), &QAbstractItemModel::modelReset);
        fMain->Controls().sComboBox2->showPopup();
        fMain->Controls().sComboBox2->hidePopup();
        QTRY_COMPARE(resets.count(), 1);
        fMain->Controls().sComboBox1->showPopup();
        fMain->Controls().sComboBox1->hidePopup();
        QTRY_COMPARE(resets.count(), 2);
        fMain->Controls().sComboBox1->hidePopup();
        fMain->Controls().sComboBox2->hidePopup();
        QCoreApplication::processEvents();
        QCOMPARE(resets.count(), 2);
    }

    // Hiding, minimising, restoring, showing again and closing the window keep the open pattern and run no
    // refresh.
    void windowStateChangesKeepThePattern() {
        MainWindowFixture w(m_catalog);
        fMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fMain));
        QVERIFY(w.ChoosePattern(QStringLiteral("Optitrac DT812")));
        QSignalSpy resets(fMain->Controls().grPict->model(), &QAbstractItemModel::modelReset);
        const QString heading = fMain->Controls().pnlPictName->text();
        auto patternKept = [&] {
            QCoreApplication::processEvents();
            return resets.isEmpty() && fMain->Browser()->PatternShown() && !fMain->AboutPanelShown() &&
                   fMain->Controls().pnlPictName->text() == heading;
        };
        fMain->showMinimized();
        QVERIFY(patternKept());
        fMain->showNormal();
        QVERIFY(patternKept());
        fMain->hide();
        QVERIFY(patternKept());
        fMain->show();
        QVERIFY(patternKept());
        fMain->close();
        QVERIFY(patternKept());
        QVERIFY(w.errors.isEmpty());
    }

    // Every way of changing a filter button or the archive box runs its handler once: mouse, keyboard, a
    // program's toggle() and the accessibility action a screen reader uses.
    void everyWayOfTogglingRefreshesOnce_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("way");
        for (const char* control : {"ToolButton14", "ToolButton17", "cbDismissed"})
            for (const char* way : {"mouse", "space", "toggle", "accessible"})
                QTest::addRow("%s %s", control, way)
                    << QString::fromLatin1(control) << QString::fromLatin1(way);
    }
    void everyWayOfTogglingRefreshesOnce() {
        QFETCH(QString, control);
        QFETCH(QString, way);
        MainWindowFixture w(m_catalog);
        fMain->show();
        auto* button = fMain->findChild<QAbstractButton*>(control);
        QVERIFY(button);
        const bool before = button->isChecked();
        QSignalSpy resets(fMain->Controls().grPict->model(), &QAbstractItemModel::modelReset);
        if (way == QLatin1String("mouse")) {
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
        } else if (way == QLatin1String("space")) {
            QTest::keyClick(button, Qt::Key_Space);
        } else if (way == QLatin1String("toggle")) {
            button->toggle();
        } else {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
            QVERIFY(a && a->actionInterface());
            QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        }
        QCoreApplication::processEvents();
        QCOMPARE(button->isChecked(), !before);
        QCOMPARE(resets.count(), 1);
        if (auto* tool = qobject_cast<QToolButton*>(button))
            QCOMPARE(fMain->ToggleLabelOf(tool)->text(), QStringLiteral("показать"));
        else
            QCOMPARE(w.ListedPatterns().last(), QStringLiteral("Michelin|*XM108"));
        QVERIFY(w.errors.isEmpty());
    }

    // A list of many screens (the catalogue's stored rows) reads its rows as they are shown: the count at
    // once, a place scrolled to once it is painted, the last row reached by the keyboard with its details;
    // a pattern far down is found for the replacement finder; the rows held stay a few pages.
    void longListReadsItsRowsAsTheyAreShown() {
        const QString catalog = m_dir.filePath(QStringLiteral("long/"));
        BuildOptions artwork;
        artwork.drawArtwork = true;
        BuildCatalog(SyntheticCatalog(1500, 1), QString(), catalog, artwork);
        MainWindowFixture w(catalog);
        fMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fMain));
        const FetchedRows all =
            pDB->FetchRows(PatternListSql(fMain->Browser()->Filter(), PatternListForm::Exists));
        const int shownName = all.fields.indexOf(QStringLiteral("cnm_protector0"));
        const int total = int(all.rows.size());
        QVERIFY(total > 4 * TPatternBrowser::kStoredPageRows);
        const TFetchedRowsModel* rows = fMain->Browser()->PatternSource()->model();
        QCOMPARE(rows->rowCount(), total);
        QCOMPARE(rows->heldPages(), 1);
        QCOMPARE(fMain->Controls().lblFoundCount->text(), FoundPatternsText(total));

        QTableView* grid = fMain->Controls().grPict;
        QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
        grid->scrollTo(grid->model()->index(total / 2, 2), QAbstractItemView::PositionAtTop);
        const int top = grid->rowAt(0);
        QVERIFY(top > 2 * TPatternBrowser::kStoredPageRows);
        // Not read with the refresh: empty until its page has been read after the paint.
        QVERIFY(grid->model()->index(top, 2).data().isNull());
        QTRY_COMPARE(grid->model()->index(top, 2).data().toString(), all.rows[top][shownName].toString());
        // The grid is told, so it paints the rows it showed empty.
        QVERIFY(std::any_of(changed.cbegin(), changed.cend(), [top](const QList<QVariant>& signal) {
            return signal[0].toModelIndex().row() <= top && signal[1].toModelIndex().row() >= top;
        }));
        QCOMPARE(grid->model()->index(top + 3, 2).data().toString(), all.rows[top + 3][shownName].toString());

        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(fMain->Browser()->PatternSource()->currentRow(), total - 1);
        QVERIFY(fMain->Browser()->PatternShown());
        const QString last = all.rows.back()[all.fields.indexOf(QStringLiteral("cnm_protector"))].toString();
        QVERIFY2(fMain->Controls().pnlPictName->text().contains(last), qPrintable(last));

        const int far = total - 5;
        const QVector<QVariant>& farRow = all.rows[far];
        QVERIFY(fMain->Browser()->ShowPattern(
            farRow[all.fields.indexOf(QStringLiteral("nID_maker"))].toInt(),
            farRow[all.fields.indexOf(QStringLiteral("cnm_protector"))].toString(), false));
        QCOMPARE(grid->currentIndex().row(), far);
        QVERIFY(rows->heldPages() <= 6);
        QVERIFY(w.errors.isEmpty());
    }

    // A row that becomes selected chooses its pattern, however it was selected; the grid taking the focus
    // by itself chooses nothing.
    void selectingARowChoosesThePattern_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("selection model") << QStringLiteral("selection");
        QTest::newRow("accessibility toggle of a cell") << QStringLiteral("accessible");
        QTest::newRow("keyboard") << QStringLiteral("keyboard");
    }
    void selectingARowChoosesThePattern() {
        QFETCH(QString, way);
        MainWindowFixture w(m_catalog);
        fMain->show();
        fMain->PutAboutPanelInPlace();
        QTableView* grid = fMain->Controls().grPict;
        grid->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(!fMain->Browser()->PatternShown());
        const int row = 1; // Goodyear's Optitrac DT812
        if (way == QLatin1String("selection")) {
            grid->selectionModel()->select(grid->model()->index(row, 2),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else if (way == QLatin1String("accessible")) {
            QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
            QVERIFY(table && table->tableInterface());
            QAccessibleInterface* cell = table->tableInterface()->cellAt(row, 2);
            QVERIFY(cell && cell->actionInterface());
            cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        } else {
            QTest::keyClick(grid, Qt::Key_Down); // from the first row the grid made current by itself
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(fMain->Browser()->PatternShown());
        QVERIFY(!fMain->AboutPanelShown());
        QCOMPARE(fMain->Browser()->PatternSource()->currentRow(), row);
        QCOMPARE(grid->currentIndex().row(), row);
        QVERIFY(fMain->Controls().pnlPictName->text().contains(QLatin1String("Optitrac DT812")));
        QVERIFY(w.errors.isEmpty());
    }

    // The chosen row is drawn in the list's own type size, not the smaller one of the selection style.
    void chosenRowKeepsTheListsTypeSize() {
        MainWindowFixture w(m_catalog);
        fMain->show();
        QTableView* grid = fMain->Controls().grPict;
        grid->setFocus();
        QVERIFY(w.ChoosePattern(QStringLiteral("Optitrac DT812")));
        QTRY_VERIFY(grid->hasFocus());
        const QModelIndex chosen = grid->currentIndex();
        QStyleOptionViewItem option;
        option.initFrom(grid);
        option.widget = grid;
        option.rect = QRect(0, 0, 150, 20);
        const QSize plain = grid->itemDelegate()->sizeHint(option, chosen);
        option.state |= QStyle::State_Selected;
        const QSize selected = grid->itemDelegate()->sizeHint(option, chosen);
        QCOMPARE(selected.height(), plain.height());
    }

    void choosingAPatternShowsDetailsAndTheLogoToggles() {
        MainWindowFixture w(m_catalog);
        fMain->show();
        fMain->PutAboutPanelInPlace();
        // Before a pattern was chosen the logo changes nothing.
        fMain->Browser()->Image4Click();
        QVERIFY(fMain->AboutPanelShown());
        QVERIFY(w.ChoosePattern(QStringLiteral("Optitrac DT812")));
        QVERIFY(fMain->Browser()->PatternShown());
        QVERIFY(!fMain->Controls().Panel10->isHidden());
        QVERIFY(!fMain->AboutPanelShown());
        QVERIFY(!fMain->Controls().Panel19->isHidden());
        fMain->Browser()->Image4Click();
        QVERIFY(fMain->AboutPanelShown());
        fMain->Browser()->Image4Click();
        QVERIFY(!fMain->AboutPanelShown());
        // A refresh goes back to the about panel; the logo waits for the next chosen pattern.
        Click(fMain->Controls().ToolButton10);
        QVERIFY(fMain->AboutPanelShown());
        QVERIFY(!fMain->Browser()->PatternShown());
        fMain->Browser()->Image4Click();
        QVERIFY(fMain->AboutPanelShown());
        QVERIFY(w.errors.isEmpty());
    }

    // Clicks waiting in the queue make one refresh, of the state the last of them left; none runs inside
    // another.
    void queuedClicksMakeOneRefreshOfTheLastState() {
        MainWindowFixture w(m_catalog);
        QSignalSpy resets(fMain->Controls().grPict->model(), &QAbstractItemModel::modelReset);
        for (int i = 0; i < 5; ++i) // Trelleborg up, down, ..., up
            QMetaObject::invokeMethod(fMain->Controls().ToolButton10, "click", Qt::QueuedConnection);
        for (int i = 0; i < 4; ++i) // Goodyear back where it was
            QMetaObject::invokeMethod(fMain->Controls().ToolButton12, "click", Qt::QueuedConnection);
        QCoreApplication::processEvents(); // the clicks, each asking for a refresh
        RunRequestedRefresh();
        QCoreApplication::processEvents();
        QCOMPARE(resets.count(), 1);
        QVERIFY(!fMain->Browser()->RefreshRequested());
        QCOMPARE(fMain->Controls().lblOn10->text(), QStringLiteral("показать"));
        QCOMPARE(fMain->Controls().lblOn12->text(), QStringLiteral("не показывать"));
        QCOMPARE(w.ListedPatterns(),
                 (QStringList{"Goodyear|Optitrac DT812", "Michelin|Twin", "Belshina|Бел-89",
                              "Nokian|Nokian's TRI 2", "Nokian|Twin"}));
    }

    // A refresh asked for while one runs (a click taken by a message box's loop meanwhile) does not nest: the
    // running refresh starts over and shows the state as it is then.
    void refreshAskedForDuringARefreshStartsItOver() {
        MainWindowFixture w(m_catalog);
        int depth = 0;
        int deepest = 0;
        int refreshes = 0;
        connect(fMain->Controls().grPict->model(), &QAbstractItemModel::modelReset, this, [&] {
            ++refreshes;
            ++depth;
            deepest = std::max(deepest, depth);
            if (refreshes == 1) {
                fMain->Controls().ToolButton14->toggle(); // Nokian up
                fMain->Browser()->RefreshPatternList();
            }
            --depth;
        });
        fMain->Browser()->RefreshPatternList();
        QCoreApplication::processEvents();
        QCOMPARE(deepest, 1);
        QCOMPARE(refreshes, 2);
        QCOMPARE(MakerFilterSql(fMain->Browser()->Filter()),
                 QStringLiteral(" and p_makers.nid_site in (0,2,3,4,5)"));
        QCOMPARE(fMain->Controls().lblOn14->text(), QStringLiteral("показать"));
        QVERIFY(!w.ListedPatterns().join(',').contains(QLatin1String("Nokian|")));
    }

    // The program's own animation runs from a timer: the window takes a click between its steps, and that
    // click's refresh starts the growth over; in the end the list fills its panel.
    void growAnimationLetsInputThrough() {
        MainWindowFixture w(m_catalog);
        TPatternBrowser::SetAnimationPauseFunction({});
        const auto instant = qScopeGuard([] { TPatternBrowser::SetAnimationPauseFunction([](int) {}); });
        fMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fMain));
        QTableView* grid = fMain->Controls().grPict;
        QList<int> heights;
        HeightRecorder recorder(grid, heights);
        int heightAtSecondRefresh = -1;
        QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
        connect(grid->model(), &QAbstractItemModel::modelReset, this, [&] {
            if (resets.count() == 2) // the spy, connected first, has counted this one
                heightAtSecondRefresh = grid->maximumHeight();
        });

        Click(fMain->Controls().ToolButton14); // Nokian up
        QVERIFY(fMain->Browser()->Growing());
        QTRY_VERIFY_WITH_TIMEOUT(grid->height() >= 100, 20000);
        QVERIFY(fMain->Browser()->Growing());
        QMetaObject::invokeMethod(fMain->Controls().ToolButton14, "click",
                                  Qt::QueuedConnection); // Nokian down
        QTRY_COMPARE_WITH_TIMEOUT(resets.count(), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!fMain->Browser()->Growing(), 20000);

        // The click was taken while the list was still growing, and the growth began again from the start.
        QVERIFY2(heightAtSecondRefresh >= 100 && heightAtSecondRefresh < 390,
                 qPrintable(QString::number(heightAtSecondRefresh)));
        QCOMPARE(grid->maximumHeight(), QWIDGETSIZE_MAX);
        QVERIFY(grid->height() > 390);
        // From 20 to 390 pixels in steps of 10 after the restart, then the whole panel.
        const qsizetype restart = heights.lastIndexOf(20);
        QVERIFY2(restart > 0 && heights.at(restart - 1) >= 100, qPrintable(Joined(heights)));
        QList<int> growth;
        for (int h = 20; h <= 390; h += 10)
            growth << h;
        QCOMPARE(heights.mid(restart, growth.size()), growth);
        QCOMPARE(heights.size(), restart + growth.size() + 1);
        QCOMPARE(heights.last(), grid->height());
        QCOMPARE(w.ListedPatterns().size(), 6);
        QVERIFY(w.errors.isEmpty());
    }

    // After the program's disc went away the next refresh tells the user, finishes, and closes the window.
    void removedMediaClosesAfterTheRefresh() {
        MainWindowFixture w(m_catalog);
        QStringList messages;
        fMain->SetMediaMessage([&](const QString& m) { messages << m; });
        fMain->show();
        fMain->MediaPresent = false;
        Click(fMain->Controls().ToolButton12);
        QCOMPARE(messages, QStringList{QStringLiteral("Диск не в дисководе. Программа будет закрыта")});
        QVERIFY(!w.ListedPatterns().join(',').contains(QLatin1String("Goodyear|"))); // the refresh ran
        QTRY_VERIFY(!fMain->isVisible());
    }
};

KALVERO_WINDOW_TEST_MAIN(TestPatternBrowser)

#include "tst_pattern_browser.moc"
