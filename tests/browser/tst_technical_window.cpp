// The technical data in the real main window: the panel follows the focused size, the load filter narrows
// the list, the replacement finder lists and opens replacements, the compare window shows marked sizes, and
// the printed sheet carries the load table. A catalogue without the data shows none of it.
#include "MainWindowFixture.h"
#include "WindowTestMain.h"
#include "browser/PatternDetailsView.h"
#include "browser/TechnicalDataView.h"
#include "printing/SheetPrinting.h"
#include "windows/CompareWindow.h"
#include "windows/ReplacementFinder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace TestSupport;

namespace {

// Reads the controls through the global fMain, so every helper below must run after a
// MainWindowFixture has built the window, as each test here does first.
const TfMainControls& Ui() {
    return fMain->Controls();
}

// The row of a size in the sizes table, -1 when not shown.
int SizeRow(const QString& size) {
    // Despite its name this member is the sizes model itself; the search walks every row and
    // compares the designation text exactly, so "600/65 R28" would not find "600/65R28".
    const QStandardItemModel* m = Ui().cxGrid1TableView1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->item(r, SizesColumn::Designation)->text() == size)
            return r;
    return -1;
}

// Moves the sizes table's focus to a size with the keyboard, as a customer does.
void FocusSize(const QString& size) {
    QTableView* grid = Ui().cxGrid1;
    const int row = SizeRow(size);
    // A failed check returns from this helper only; the calling test goes on, and its later checks
    // then fail on whatever size has the focus, with this designation as the message.
    QVERIFY2(row >= 0, qPrintable(size));
    grid->setFocus();
    // Starting from row 0 makes the number of Down presses equal the target row whatever held the
    // focus before: row 2 takes two presses.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    for (int r = 0; r < row; ++r)
        QTest::keyClick(grid, Qt::Key_Down);
}

QStringList ListedPatterns() {
    QStringList names;
    // Column 2 of the pattern list holds the name the tests compare; rows are read in model order,
    // which the tests compare as a list.
    const QAbstractItemModel* m = Ui().grPict->model();
    for (int r = 0; r < m->rowCount(); ++r)
        names << m->index(r, 2).data().toString();
    return names;
}

// Opens the sizes table's context menu from the keyboard and picks an action once the menu is up.
void ChooseFromSizesMenu(const QString& size, const char* action) {
    FocusSize(size);
    bool chosen = false;
    // Parented to fMain as well as deleted below, so the timer cannot outlive the window.
    auto* poll = new QTimer(fMain);
    // Shift+F10 below does not return until the menu closes, so the menu can only be acted on from
    // this timer, which fires every 10 ms while the menu is up.
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // No popup yet: keep polling on the next tick.
        if (!menu)
            return;
        poll->stop();
        // Actions are found by object name, e.g. "actCompare".
        QAction* a = menu->findChild<QAction*>(QLatin1String(action));
        // A missing or disabled action still closes the menu so keyClick returns; chosen stays
        // false and the check below fails with the action's name.
        if (!a || !a->isEnabled()) {
            menu->close();
            return;
        }
        chosen = true;
        // Making the action current and pressing Return triggers it the way the keyboard does.
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll->start(10);
    QTest::keyClick(Ui().cxGrid1, Qt::Key_F10, Qt::ShiftModifier);
    // Deleted as soon as the menu has closed, so the lambda, which holds references to chosen and
    // poll, never runs after this function returns.
    delete poll;
    QVERIFY2(chosen, action);
}

// Runs what prints, with "Сохранить в PDF…" chosen and the file dialog answered with pdf.
void SaveAsPdf(const QString& pdf, const std::function<void()>& print) {
    // Both hooks are set only around print; a failed check inside print returns from that lambda
    // alone, so the hooks are still reset for the tests that follow.
    SheetPrinting::SetOutputChoiceHook([] { return SheetPrinting::Output::Pdf; });
    // The suggested name passed to the hook is ignored; the path is captured by value.
    SheetPrinting::SetPdfFileHook([pdf](const QString&) { return pdf; });
    print();
    SheetPrinting::SetOutputChoiceHook({});
    SheetPrinting::SetPdfFileHook({});
}

QString PdfText(const QString& pdf) {
    QProcess p; // ended by its destructor should the test fail while it runs
    // -layout keeps each table row on one line and "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A timeout or a failing run gives an empty string, so the callers' contains() checks fail and
    // print the empty text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    // simplified() turns every run of blanks and line breaks into one space, which lets a laid-out
    // table row match a string such as "600/65R28 1550 600 710 4700 DW20A".
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

class TestTechnicalWindow final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the catalogue with technical data, built once in initTestCase; each test opens its
    // own MainWindowFixture on it.
    QString m_catalog;
    QTemporaryDir m_plainDir;
    // The same kind of catalogue built from SmallCatalogSource, which has no technical data.
    QString m_plainCatalog;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid() && m_plainDir.isValid());
        m_catalog = BuildFixture(m_dir.path(), TechnicalCatalogSource(), {true, true});
        m_plainCatalog = BuildFixture(m_plainDir.path(), SmallCatalogSource(), {true, true});
    }

    void panelFollowsTheFocusedSize() {
        MainWindowFixture windows(m_catalog);
        fMain->show();
        QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
        QVERIFY(Ui().pnlTechData->isVisible());
        QVERIFY(Ui().pnlLoadFilter->isVisible());

        FocusSize(QStringLiteral("600/65R28"));
        QCOMPARE(Ui().lblTechDataCaption->text(), QStringLiteral("Технические данные: 600/65R28"));
        const QString facts = Ui().lblTechFacts->text();
        for (const char* fact : {"Индекс нагрузки и скорости: 154D", "Наружный диаметр: 1550 мм",
                                 "Статический радиус: 710 мм", "Допустимые диски: DW20A"})
            QVERIFY2(facts.contains(QString::fromUtf8(fact)), qPrintable(facts));
        const QStandardItemModel* loads = Ui().grTechLoadsView;
        // 600/65R28 has three load rows: 40 km/h at 1.0 and 1.6 bar, and 10 km/h CFO at 1.6. Its
        // grid therefore has the two pressures as columns and the two speed marks as rows, so 1.6
        // bar is column 1.
        QCOMPARE(loads->columnCount(), 2);
        // Built with PressureText rather than a literal, so the check holds whatever decimal
        // separator the locale uses.
        QCOMPARE(loads->headerData(1, Qt::Horizontal).toString(), PressureText(1.6) + QStringLiteral(" бар"));
        QCOMPARE(loads->headerData(0, Qt::Vertical).toString(), QStringLiteral("40 км/ч"));
        QCOMPARE(loads->item(0, 1)->text(), QStringLiteral("3750"));
        QCOMPARE(loads->headerData(1, Qt::Vertical).toString(), QStringLiteral("10 км/ч CFO"));
        QCOMPARE(loads->item(1, 1)->text(), QStringLiteral("5600"));
        // The visible cell shows only the number; the accessible text also carries the unit.
        QVERIFY(
            loads->item(1, 1)->data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("5600 кг")));
        QVERIFY(Ui().grTechLoads->isVisible());

        // A size with a diameter and width only: no load table, said so.
        FocusSize(QStringLiteral("16.9R28"));
        // 16.9R28 knows only its diameter (1530) and width (430), so it has no load rows.
        QVERIFY(Ui().lblTechFacts->text().contains(QStringLiteral("Наружный диаметр: 1530 мм")));
        QVERIFY(!Ui().grTechLoads->isVisible());
        QVERIFY(Ui().lblTechNoLoads->isVisible());
        // windows.errors collects the error messages shown during the test; none may appear here.
        QVERIFY(windows.errors.isEmpty());
    }

    void loadFilterNarrowsTheList() {
        MainWindowFixture windows(m_catalog);
        fMain->show();
        const QStringList all = ListedPatterns();
        // All six patterns, before any load filter.
        QCOMPARE(all.size(), 6);
        Ui().edLoadSpeed->setValue(40);
        Ui().edMinLoad->setValue(4000);
        // Changing the spin boxes asks for a refresh; running it here lets the list be read
        // straight away.
        RunRequestedRefresh();
        // Only Nokian's TRI 2 has a size carrying 4000 kg at 40 km/h or faster.
        QCOMPARE(ListedPatterns(), QStringList{QStringLiteral("Nokian's TRI 2")});
        QCOMPARE(Ui().lblFoundCount->text(), QStringLiteral("Найдено рисунков: 1"));
        Ui().edMinLoad->setValue(0); // "любая": every pattern again
        RunRequestedRefresh();
        // Compared with the first list, order included.
        QCOMPARE(ListedPatterns(), all);
        QVERIFY(windows.errors.isEmpty());
    }

    // The finder opens on the focused size; Enter on a row shows its pattern, opening the bar wide for a
    // discontinued one the list hides.
    void finderListsAndOpensReplacements() {
        MainWindowFixture windows(m_catalog);
        fMain->show();
        QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
        FocusSize(QStringLiteral("600/65R28"));
        // The finder window stays reachable through ReplacementFinder(), so the test can read its
        // results.
        QTest::mouseClick(Ui().btnFindReplacement, Qt::LeftButton);
        TfReplacements* finder = fMain->ReplacementFinder();
        QVERIFY(finder && finder->isVisible());
        QCOMPARE(finder->SizeField()->text(), QStringLiteral("600/65R28"));
        QStringList found;
        for (const ReplacementRow& r : finder->Found())
            found << r.maker + QLatin1Char(' ') + r.pattern;
        // Starting from the catalogue size leaves that size out. Rows come nearest diameter first,
        // so the discontinued XM108 leads the list.
        QCOMPARE(found, (QStringList{"Michelin XM108", "Goodyear Optitrac DT812", "Nokian Nokian's TRI 2"}));
        QVERIFY(finder->State()->text().contains(QStringLiteral("найдено размеров: 3")));

        QTableView* grid = finder->Grid();
        grid->setFocus();
        // Row 1 is Goodyear Optitrac DT812 in the order checked above.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(Ui().pnlPictName->accessibleName(), QStringLiteral("Goodyear Optitrac DT812"));

        // With cbDismissed off, the list hides discontinued patterns, so choosing row 0 (XM108)
        // must switch it on before the pattern can show.
        QVERIFY(!Ui().cbDismissed->isChecked());
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(Ui().cbDismissed->isChecked());
        QCOMPARE(Ui().pnlPictName->accessibleName(), QStringLiteral("Michelin XM108"));

        // A typed size, and a text that is no size.
        finder->SizeField()->setText(QStringLiteral("620/60R28"));
        QTest::keyClick(finder->SizeField(), Qt::Key_Return);
        // 620/60R28 is a designation in the catalogue, so the question takes that size's diameter,
        // 1572 mm, which the state line reports.
        QVERIFY(finder->State()->text().contains(QStringLiteral("диаметр 1572 мм")));
        finder->SizeField()->setText(QStringLiteral("шина"));
        QTest::keyClick(finder->SizeField(), Qt::Key_Return);
        // A text that does not parse as a size clears the earlier results and says why.
        QVERIFY(finder->Found().isEmpty());
        QVERIFY(finder->State()->text().contains(QStringLiteral("это не размер шины")));
        QVERIFY(windows.errors.isEmpty());
    }

    // An answer longer than a page (a made-up catalogue, wide tolerances): the first page shows with the
    // whole count, each trip to the table's end with the keyboard brings the next page, and Enter on the last
    // row asks for its pattern.
    void finderPagesALongAnswer() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString catalog = dir.filePath(QStringLiteral("synthetic/"));
        // A generated catalogue, big enough that the wide tolerances below give more rows than one
        // page.
        BuildCatalog(SyntheticCatalog(1000, 15), QString(), catalog);
        MainWindowFixture windows(catalog);
        const ReplacementTolerances wide{10.0, 20.0};
        // The lowest size id with both diameter and section width, since a size missing either
        // gives no question, and the dereference below relies on one.
        const FetchedRows firstSize = pDB->FetchRows(
            QStringLiteral("select first 1 s.nid_size, s.cnm_size from p_size s join k_techsize t on "
                           "t.nid_size = s.nid_size "
                           "where t.ndiameter is not null and t.nsection is not null order by s.nid_size"));
        QVERIFY(!firstSize.rows.isEmpty());
        const int sizeId = firstSize.rows[0][0].toInt();
        QVERIFY(ReadsStoredReplacements(*pDB));
        // Read in one go, this is the reference that the paged rows must match.
        const QVector<ReplacementRow> whole = ReadReplacements(*pDB, *QuestionForSize(*pDB, sizeId, wide));
        // Anything up to one page would leave the paging loop below testing nothing.
        QVERIFY2(whole.size() > kReplacementPageRows, qPrintable(QString::number(whole.size())));

        // A finder on its own, with the same wide tolerances; its PatternChosen signal is spied
        // instead of a main window reacting to it.
        TfReplacements finder(wide);
        QSignalSpy chosen(&finder, &TfReplacements::PatternChosen);
        finder.show();
        finder.FindForSize(sizeId, firstSize.rows[0][1].toString());
        // Only the first page is loaded, while FoundTotal already reports the whole count.
        QCOMPARE(finder.Found().size(), kReplacementPageRows);
        QCOMPARE(finder.FoundTotal(), int(whole.size()));
        QVERIFY(finder.State()->text().endsWith(QStringLiteral("найдено размеров: %1").arg(whole.size())));

        QTableView* grid = finder.Grid();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // Each Ctrl+End reaches the last loaded row, which makes the finder fetch the next page.
        // QTRY_VERIFY waits for it, and the loop ends once every row is loaded.
        for (qsizetype loaded = finder.Found().size(); loaded < whole.size();
             loaded = finder.Found().size()) {
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            QTRY_VERIFY(finder.Found().size() > loaded);
        }
        QCOMPARE(grid->model()->rowCount(), int(whole.size()));
        // The pages put together hold the same sizes, in the same order, as the one-go read.
        for (qsizetype r = 0; r < whole.size(); ++r)
            QCOMPARE(finder.Found()[r].sizeId, whole[r].sizeId);
        // With all rows loaded, Ctrl+End only moves to the last row; Return on it emits
        // PatternChosen.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(grid->currentIndex().row(), int(whole.size()) - 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        // Argument 1 of the signal is the pattern name.
        QCOMPARE(chosen[0][1].toString(), whole.last().pattern);
        QVERIFY(windows.errors.isEmpty());
    }

    // "Сравнить" on two sizes of two patterns from the sizes table's menu; differing rows are marked; a
    // fourth size is refused; the comparison prints.
    void compareWindowShowsMarkedSizes() {
        MainWindowFixture windows(m_catalog);
        fMain->show();
        // Nothing is marked yet, so compare is disabled.
        QVERIFY(!Ui().btnCompare->isEnabled());
        QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
        // The same designation from a second pattern is added, so marked sizes stay marked when
        // the chosen pattern changes.
        ChooseFromSizesMenu(QStringLiteral("600/65R28"), "actCompare");
        QVERIFY(ChoosePattern(QStringLiteral("Optitrac DT812")));
        ChooseFromSizesMenu(QStringLiteral("600/65R28"), "actCompare");
        // The button caption counts the marked sizes.
        QCOMPARE(Ui().btnCompare->text(), QStringLiteral("Сравнить (2)"));
        QTest::mouseClick(Ui().btnCompare, Qt::LeftButton);

        TfCompare* compare = fMain->CompareWindow();
        QVERIFY(compare && compare->isVisible());
        QCOMPARE(compare->Model()->columnCount(), 2);
        QMap<QString, bool> differs;
        for (const ComparisonRow& row : compare->Rows())
            differs[row.caption] = row.differs;
        QCOMPARE(differs.value(QStringLiteral("Производитель")), true);
        QCOMPARE(differs.value(QStringLiteral("Типоразмер")), false);
        // The two sizes' diameters, 1550 and 1560 mm, differ, while their designation is the same.
        QCOMPARE(differs.value(QStringLiteral("Наружный диаметр")), true);
        // The model's rows follow Rows(), so the caption's position in Rows() is its row in the
        // model.
        const int widthRow =
            int(std::find_if(compare->Rows().begin(), compare->Rows().end(),
                             [](const ComparisonRow& r) { return r.caption == "Ширина профиля"; }) -
                compare->Rows().begin());
        // A differing row has a bold caption cell, and its value cells carry "различается" in
        // their accessible text.
        QVERIFY(compare->Model()->item(widthRow, 0)->font().bold());
        QVERIFY(compare->Model()
                    ->item(widthRow, 1)
                    ->data(Qt::AccessibleTextRole)
                    .toString()
                    .contains("различается"));

        const QString pdf = m_dir.filePath(QStringLiteral("compare.pdf"));
        // Prints straight from the window's print handler; the hooks send the output to the PDF
        // file.
        SaveAsPdf(pdf, [compare] { compare->btnComparePrintClick(); });
        // The PDF is still written without pdftotext; only the text check is skipped.
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            const QString text = PdfText(pdf);
            for (const char* expected : {"Сравнение размеров", "≠ Наружный диаметр", "1550 мм", "1560 мм"})
                QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
        }

        // Three at most.
        QVERIFY(ChoosePattern(QStringLiteral("Nokian's TRI 2")));
        ChooseFromSizesMenu(QStringLiteral("620/60R28"), "actCompare");
        ChooseFromSizesMenu(QStringLiteral("315/80R22.5"), "actCompare");
        // Two sizes were marked already, so the third is accepted and the fourth refused: three
        // stay marked and one error is shown.
        QCOMPARE(fMain->Details()->ComparedSizes().size(), 3);
        QCOMPARE(windows.errors.size(), 1);
        QVERIFY(windows.errors.front().contains(QStringLiteral("не больше трёх")));
    }

    void printedSheetCarriesTheLoadTable() {
        // Every check here reads the PDF's text, so without the tool the whole test is skipped.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed (package poppler-utils)");
        MainWindowFixture windows(m_catalog);
        fMain->show();
        QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
        const QString pdf = m_dir.filePath(QStringLiteral("sheet.pdf"));
        SaveAsPdf(pdf, [] { QTest::mouseClick(Ui().btnPrintSheet, Qt::LeftButton); });
        const QString text = PdfText(pdf);
        const QString p = PressureText(1.6);
        // Each string is one table line in its simplified form: the full dimensions row of
        // 600/65R28, the 16.9R28 row with only its two known values, the pressure header, and the
        // load rows, where the CFO row leaves its size cell empty.
        for (const QString& expected :
             {QStringLiteral("Технические данные"), QStringLiteral("600/65R28 1550 600 710 4700 DW20A"),
              QStringLiteral("16.9R28 1530 430"),
              QStringLiteral("Нагрузка на шину, кг, по давлению и скорости"),
              PressureText(1.0) + QStringLiteral(" бар ") + p + QStringLiteral(" бар"),
              QStringLiteral("600/65R28 40 км/ч 3000 3750"), QStringLiteral("10 км/ч CFO 5600")})
            QVERIFY2(text.contains(expected),
                     qPrintable(expected + QStringLiteral(" missing from: ") + text));
        QVERIFY(windows.errors.isEmpty());
    }

    // A catalogue without technical data looks as before: no panel, no load filter; the finder is not
    // offered, and the compare window still shows sizes and their decoded marks.
    void catalogueWithoutDataShowsNone() {
        MainWindowFixture windows(m_plainCatalog);
        fMain->show();
        // The load filter is hidden before any pattern is chosen.
        QVERIFY(!Ui().pnlLoadFilter->isVisible());
        QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
        QVERIFY(!Ui().pnlTechData->isVisible());
        // Starts true, so the check fails if the menu never came up.
        bool replacementOffered = true;
        auto* poll = new QTimer(fMain);
        QObject::connect(poll, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                poll->stop();
                // The menu still holds actFindReplacement in a catalogue without data; it is only
                // disabled.
                replacementOffered =
                    menu->findChild<QAction*>(QStringLiteral("actFindReplacement"))->isEnabled();
                menu->close();
            }
        });
        poll->start(10);
        FocusSize(QStringLiteral("600/65R28"));
        QTest::keyClick(Ui().cxGrid1, Qt::Key_F10, Qt::ShiftModifier);
        // Deleted once the menu has closed, as in ChooseFromSizesMenu, since the lambda holds
        // references to locals.
        delete poll;
        QVERIFY(!replacementOffered);
        QVERIFY(windows.errors.isEmpty());
    }
};

KALVERO_WINDOW_TEST_MAIN(TestTechnicalWindow)
#include "tst_technical_window.moc"
