// Printed sheets: how a sizes table is spread over the page, and the pattern sheet and the order as the
// customer gets them from "Печать" — a real PDF read back with poppler's tools (text, fonts, pictures,
// pages), and the same through a printer.
#include "OrderTestSupport.h"
#include "WindowTestMain.h"

#include "common/Dealer.h"
#include "printing/SheetPrinting.h"
#include "sheets/PrintSheets.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

using namespace OrderTest;

namespace {

// Output of one of poppler's tools on the file; fails the test when the tool does not run.
QString Poppler(const QString& tool, QStringList arguments) {
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), p.readAllStandardError().constData());
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text as pdftotext lays it out, column gaps kept.
QString PdfLayoutText(const QString& pdf) {
    return Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}
// The same with every run of blanks and line breaks made one blank: texts are found whatever their place.
QString PdfText(const QString& pdf) {
    return PdfLayoutText(pdf).simplified();
}

int PdfPages(const QString& pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(Poppler(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// "width x height" of every picture the PDF holds.
QStringList PdfImageSizes(const QString& pdf) {
    QStringList sizes;
    const QStringList lines =
        Poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() > 4 && f[2] == QLatin1String("image"))
            sizes << f[3] + QLatin1Char('x') + f[4];
    }
    return sizes;
}

// The fonts' lines of pdffonts whose "emb" column says no.
QStringList FontsNotEmbedded(const QString& pdf) {
    QStringList missing;
    const QStringList lines =
        Poppler(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(2)) {
        // name type [encoding] emb sub uni object ID: "emb" is the fifth field from the end.
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() >= 5 && f[f.size() - 5] != QLatin1String("yes"))
            missing << line;
    }
    return missing;
}

// Catalogues with drawn pictures, read-only as a dealer's.
BuildOptions WithArtwork() {
    BuildOptions options;
    options.drawArtwork = true;
    return options;
}

bool PopplerPresent() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The small catalogue with a pattern of many sizes: "Long" has `count` of them, on rims 10 to 49.
QMap<QString, QByteArray> SourceWithLongPattern(int count) {
    QMap<QString, QByteArray> f = Source();
    f[QStringLiteral("patterns.txt")] += TestSupport::Rows({"20|2|Long||2||"});
    f[QStringLiteral("links.txt")] += TestSupport::Rows({"20|1|Шина с длинной таблицей размеров"});
    QByteArray sizes;
    for (int i = 0; i < count; ++i)
        sizes += QStringLiteral("%1\t20\t%2/70R%3\t%2/70-%3\t%2\t%3\t1%4A8\t\tTL\t\tL%1\t1\n")
                     .arg(100 + i)
                     .arg(300 + 5 * i)
                     .arg(10 + i % 40)
                     .arg(i % 90 + 10)
                     .toUtf8();
    f[QStringLiteral("sizes.txt")] += sizes;
    return f;
}

} // namespace

class TestPrintSheets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void tableFit_data();
    void tableFit();

    void patternSheetAsPdf();
    void longSizeTables_data();
    void longSizeTables();
    void discontinuedPatternSheet();
    void orderAsPdf();
    void printerGetsTheSameSheet();
    void cancelledChoicesWriteNothing();
    void menuOffersPrinterAndPdf();
    void unwritableFileIsReported();
    void demoCatalogueSheet();

private:
    // Presses "Печать" with the PDF output and the file dialog answered with path.
    static void PressPrintToPdf(QPushButton* button, const QString& path);
    void open(const QString& catalog);

    QTemporaryDir m_dir;
    QString m_catalog;
    std::unique_ptr<Windows> m_windows;
};

void TestPrintSheets::initTestCase() {
    QVERIFY(m_dir.isValid());
    // A tread picture much larger than its place on the screen, as a photographed tread is.
    QImage tread(1200, 900, QImage::Format_RGB32);
    tread.fill(QColor(60, 60, 60));
    QPainter painter(&tread);
    painter.setPen(QPen(Qt::white, 40));
    for (int x = -900; x < 1200; x += 150)
        painter.drawLine(x, 900, x + 450, 0);
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && tread.save(&buffer, "JPG"));
    QMap<QString, QByteArray> source = Source();
    source[QStringLiteral("images/tm900.jpg")] = jpeg;
    m_catalog = TestSupport::BuildFixture(m_dir.filePath(QStringLiteral("small")), source, WithArtwork());
}

void TestPrintSheets::cleanup() {
    SheetPrinting::SetOutputChoiceHook({});
    SheetPrinting::SetPdfFileHook({});
    SheetPrinting::SetPrintDialogHook({});
    if (!m_windows)
        return;
    const QStringList errors = m_windows->errors;
    m_windows.reset();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

void TestPrintSheets::open(const QString& catalog) {
    m_windows = std::make_unique<Windows>(catalog);
    fMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
}

void TestPrintSheets::PressPrintToPdf(QPushButton* button, const QString& path) {
    SheetPrinting::SetOutputChoiceHook([] { return SheetPrinting::Output::Pdf; });
    SheetPrinting::SetPdfFileHook([path](const QString&) { return path; });
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestPrintSheets::tableFit_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("firstSpace");
    QTest::addColumn<double>("laterSpace");
    QTest::addColumn<double>("rowHeight");
    QTest::addColumn<QVector<int>>("rowsPerPage");
    // Preferred 17, floor 10; the caption row counts as a row on every page.
    QTest::newRow("fits at the preferred height") << 5 << 200.0 << 700.0 << 17.0 << QVector<int>{5};
    QTest::newRow("exactly at the preferred height") << 9 << 170.0 << 700.0 << 17.0 << QVector<int>{9};
    QTest::newRow("no rows: the caption alone") << 0 << 200.0 << 700.0 << 17.0 << QVector<int>{0};
    QTest::newRow("shrinks to fit") << 19 << 300.0 << 700.0 << 15.0 << QVector<int>{19};
    QTest::newRow("exactly at the floor") << 29 << 300.0 << 700.0 << 10.0 << QVector<int>{29};
    QTest::newRow("beyond the floor: further pages")
        << 100 << 300.0 << 500.0 << 10.0 << QVector<int>{29, 49, 22};
    QTest::newRow("no room on the first page") << 30 << 15.0 << 500.0 << 10.0 << QVector<int>{0, 30};
}

void TestPrintSheets::tableFit() {
    QFETCH(int, rows);
    QFETCH(double, firstSpace);
    QFETCH(double, laterSpace);
    QFETCH(double, rowHeight);
    QFETCH(QVector<int>, rowsPerPage);
    const TableFit fit = FitTableRows(rows, firstSpace, laterSpace, 17, 10);
    QCOMPARE(fit.rowHeight, rowHeight);
    QCOMPARE(fit.rowsPerPage, rowsPerPage);
}

void TestPrintSheets::patternSheetAsPdf() {
    if (!PopplerPresent())
        QSKIP("poppler-utils is not installed");
    open(m_catalog);
    QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
    // A ticked size is printed with its box ticked; the sheet is taken as the window shows it.
    ClickTick(SizesRowOf(QStringLiteral("11")));
    // The sheet's table is the one the window shows: its shown columns, rows in its order, ticks as "1".
    const PatternSheet sheet = fMain->Details()->PatternSheetNow();
    QCOMPARE(sheet.sizes.header,
             (QStringList{QStringLiteral("Диаметр диска"), QStringLiteral("Типоразмер"),
                          QStringLiteral("Параметры протектора"), QStringLiteral("Заказать")}));
    QCOMPARE(sheet.sizes.tickColumn, (QVector<bool>{false, false, false, true}));
    QCOMPARE(sheet.sizes.rows.size(), 4);
    QCOMPARE(sheet.sizes.rows.last().mid(1),
             (QStringList{QStringLiteral("710/70R42"), QStringLiteral("173D  TL"), QStringLiteral("1")}));
    QCOMPARE(sheet.sizes.rows.first().value(3), QString());
    QCOMPARE(sheet.descriptions.size(), 2);
    QVERIFY(!sheet.descriptions.first().icon.isNull());
    QVERIFY(!sheet.logo.isNull()); // brand 2, Fulda
    const QString pdf = m_dir.filePath(QStringLiteral("tm900.pdf"));
    PressPrintToPdf(fMain->Controls().btnPrintSheet, pdf);

    QCOMPARE(PdfPages(pdf), 1);
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Trelleborg TM900 High Power")), qPrintable(text));
    for (const char* size : {"600/65R28", "16.9R28", "710/70R42", "480/70R34"})
        QVERIFY2(text.contains(QLatin1String(size)), size);
    // Every column the table shows, the descriptions of both groups, the dealer and the edition.
    for (const QString& expected :
         {QStringLiteral("Диаметр диска"), QStringLiteral("Типоразмер"),
          QStringLiteral("Параметры протектора"), QStringLiteral("Заказать"), QStringLiteral("154D TL"),
          QStringLiteral("Тяговая шина для тракторов"), QStringLiteral("Для лесных работ"), Dealer::Email(),
          Dealer::Phones(), Dealer::WebAddress(), QStringLiteral("Каталог продукции 2011")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));
    // The old designation column is hidden for a current pattern and so not printed.
    QVERIFY(!text.contains(QStringLiteral("600/65-28")));
    QVERIFY2(FontsNotEmbedded(pdf).isEmpty(), qPrintable(FontsNotEmbedded(pdf).join(QLatin1Char('\n'))));
    // The tread picture goes in at the size it was decoded with, not at its size on the screen.
    const QPixmap shown = fMain->Controls().imgPict->pixmap();
    QCOMPARE(shown.size(), QSize(1200, 900));
    QVERIFY(shown.width() > fMain->Controls().imgPict->width());
    QVERIFY2(PdfImageSizes(pdf).contains(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())),
             qPrintable(PdfImageSizes(pdf).join(QLatin1Char(' '))));
}

void TestPrintSheets::longSizeTables_data() {
    QTest::addColumn<int>("sizes");
    QTest::addColumn<int>("pages");
    QTest::newRow("shrunk onto one page") << 45 << 1;
    QTest::newRow("beyond the smallest type: a second page") << 120 << 2;
}

void TestPrintSheets::longSizeTables() {
    if (!PopplerPresent())
        QSKIP("poppler-utils is not installed");
    QFETCH(int, sizes);
    QFETCH(int, pages);
    const QString catalog = TestSupport::BuildFixture(m_dir.filePath(QStringLiteral("long%1").arg(sizes)),
                                                      SourceWithLongPattern(sizes), WithArtwork());
    open(catalog);
    QVERIFY(ChoosePattern(QStringLiteral("Long")));
    QCOMPARE(fMain->Controls().cxGrid1TableView1->rowCount(), sizes);
    const QString pdf = m_dir.filePath(QStringLiteral("long%1.pdf").arg(sizes));
    PressPrintToPdf(fMain->Controls().btnPrintSheet, pdf);
    QCOMPARE(PdfPages(pdf), pages);
    const QString text = PdfText(pdf);
    for (int i = 0; i < sizes; ++i) {
        const QString size = QStringLiteral("%1/70R%2").arg(300 + 5 * i).arg(10 + i % 40);
        QVERIFY2(text.contains(size), qPrintable(size));
    }
    // Every page says whose sheet it is.
    QCOMPARE(text.count(Dealer::Email()), pages);
    if (pages > 1)
        QVERIFY(text.contains(QStringLiteral("Стр. 2 из %1").arg(pages)));
}

void TestPrintSheets::discontinuedPatternSheet() {
    if (!PopplerPresent())
        QSKIP("poppler-utils is not installed");
    open(m_catalog);
    fMain->Controls().cbDismissed->click();
    RunRequestedRefresh();
    QVERIFY(ChoosePattern(QStringLiteral("*XM108")));
    const QString pdf = m_dir.filePath(QStringLiteral("xm108.pdf"));
    PressPrintToPdf(fMain->Controls().btnPrintSheet, pdf);
    const QString text = PdfText(pdf);
    // The note, and the older designation in place of the size, parameters and ticks.
    QVERIFY2(text.contains(QStringLiteral("производство данных шин прекращено")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("10.0/80-15.3")));
    QVERIFY(!text.contains(QStringLiteral("Заказать")));
    QVERIFY(!text.contains(QStringLiteral("Параметры протектора")));
}

void TestPrintSheets::orderAsPdf() {
    if (!PopplerPresent())
        QSKIP("poppler-utils is not installed");
    open(m_catalog);
    QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
    for (const char* id : {"11", "1"})
        ClickTick(SizesRowOf(QLatin1String(id)));
    TBasket& basket = *fZakaz->Controls().grZakazView;
    basket.item(0, BasketColumn::Quantity)->setText(QStringLiteral("12"));
    basket.item(1, BasketColumn::Quantity)->setText(QString()); // an erased quantity prints as "0"
    fZakaz->Controls().eFIO->setText(QStringLiteral("ООО «Поле и Ко»"));
    fZakaz->Controls().eeMail->setText(QStringLiteral("ivan@pole.ru"));
    fZakaz->Controls().sEdit1->setText(QStringLiteral("+7 473 200-00-00"));
    fZakaz->Controls().sMemo1->setPlainText(QStringLiteral("Доставка в Лиски\nДо пятницы"));
    const QString pdf = m_dir.filePath(QStringLiteral("order.pdf"));
    const QDate before = QDate::currentDate();
    const bool appeared = RunOrder([] { fMain->ToolButton21Click(); },
                                   [&] { PressPrintToPdf(fZakaz->Controls().btnPrintOrder, pdf); });
    QVERIFY(appeared);

    QCOMPARE(PdfPages(pdf), 1);
    const QString text = PdfText(pdf);
    const QStringList lines = PdfLayoutText(pdf).split(QLatin1Char('\n'));
    auto lineWith = [&](const QString& part) {
        for (const QString& line : lines)
            if (line.contains(part))
                return line.simplified();
        return QString();
    };
    QVERIFY2(text.contains(QStringLiteral("Заказ шин по каталогу Кальверо")), qPrintable(text));
    QVERIFY(text.contains(OrderDateLine(before)) || text.contains(OrderDateLine(QDate::currentDate())));
    // The rows in the order of ticking, each with its quantity on its line.
    QCOMPARE(lineWith(QStringLiteral("710/70R42")),
             QStringLiteral("1 Trelleborg TM900 High Power 710/70R42 173D TL 12"));
    QCOMPARE(lineWith(QStringLiteral("600/65R28")),
             QStringLiteral("2 Trelleborg TM900 High Power 600/65R28 154D TL 0"));
    QVERIFY(text.indexOf(QStringLiteral("710/70R42")) < text.indexOf(QStringLiteral("600/65R28")));
    QCOMPARE(lineWith(QStringLiteral("Компания/ФИО")), QStringLiteral("Компания/ФИО: ООО «Поле и Ко»"));
    QCOMPARE(lineWith(QStringLiteral("ivan@")), QStringLiteral("eMail: ivan@pole.ru"));
    QCOMPARE(lineWith(QStringLiteral("Телефон")), QStringLiteral("Телефон: +7 473 200-00-00"));
    QCOMPARE(lineWith(QStringLiteral("Сообщение")), QStringLiteral("Сообщение: Доставка в Лиски"));
    QVERIFY(text.contains(QStringLiteral("До пятницы")));
    QVERIFY(text.contains(QStringLiteral("Количество")));
    QVERIFY(text.contains(Dealer::Email()));
    QVERIFY(FontsNotEmbedded(pdf).isEmpty());
}

void TestPrintSheets::printerGetsTheSameSheet() {
    if (!PopplerPresent())
        QSKIP("poppler-utils is not installed");
    open(m_catalog);
    QVERIFY(ChoosePattern(QStringLiteral("Optitrac DT812")));
    // The print dialog's printer is pointed at a file, as "print to file" does.
    const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
    QString jobName;
    SheetPrinting::SetOutputChoiceHook([] { return SheetPrinting::Output::Printer; });
    SheetPrinting::SetPrintDialogHook([&](QPrinter& printer) {
        jobName = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    QTest::mouseClick(fMain->Controls().btnPrintSheet, Qt::LeftButton);
    QCOMPARE(jobName, QStringLiteral("Goodyear Optitrac DT812"));
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Goodyear Optitrac DT812")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("405/70R24")));
    QVERIFY(text.contains(QStringLiteral("Сельскохозяйственная шина")));
    QVERIFY(text.contains(Dealer::Email()));
}

void TestPrintSheets::cancelledChoicesWriteNothing() {
    open(m_catalog);
    QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
    const QString pdf = m_dir.filePath(QStringLiteral("never.pdf"));
    bool dialogAsked = false;
    // The menu closed without a choice; the print dialog cancelled; the file dialog cancelled.
    SheetPrinting::SetOutputChoiceHook([] { return SheetPrinting::Output::None; });
    SheetPrinting::SetPrintDialogHook([&](QPrinter& printer) {
        dialogAsked = true;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    QTest::mouseClick(fMain->Controls().btnPrintSheet, Qt::LeftButton);
    QVERIFY(!dialogAsked);
    SheetPrinting::SetOutputChoiceHook([] { return SheetPrinting::Output::Printer; });
    SheetPrinting::SetPrintDialogHook([&](QPrinter& printer) {
        dialogAsked = true;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return false;
    });
    QTest::mouseClick(fMain->Controls().btnPrintSheet, Qt::LeftButton);
    QVERIFY(dialogAsked);
    SheetPrinting::SetOutputChoiceHook([] { return SheetPrinting::Output::Pdf; });
    QString offered;
    SheetPrinting::SetPdfFileHook([&](const QString& suggested) {
        offered = suggested;
        return QString();
    });
    QTest::mouseClick(fMain->Controls().btnPrintSheet, Qt::LeftButton);
    QCOMPARE(offered, QStringLiteral("Trelleborg TM900 High Power.pdf"));
    QVERIFY(!QFileInfo::exists(pdf));
}

void TestPrintSheets::menuOffersPrinterAndPdf() {
    open(m_catalog);
    QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
    const QString pdf = m_dir.filePath(QStringLiteral("from menu.pdf"));
    SheetPrinting::SetPdfFileHook([pdf](const QString&) { return pdf; });
    QStringList offered;
    bool menuBelowButton = false;
    // The menu pops up under the button; its second entry is chosen with the keyboard.
    QTimer::singleShot(0, fMain, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction* a : menu->actions())
            offered << a->text();
        const QPushButton* button = fMain->Controls().btnPrintSheet;
        menuBelowButton = menu->geometry().top() >= button->mapToGlobal(QPoint(0, button->height())).y() - 1;
        menu->setActiveAction(menu->actions().value(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(fMain->Controls().btnPrintSheet, Qt::LeftButton);
    QCOMPARE(offered, (QStringList{QStringLiteral("Напечатать…"), QStringLiteral("Сохранить в PDF…")}));
    QVERIFY(menuBelowButton);
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void TestPrintSheets::unwritableFileIsReported() {
    open(m_catalog);
    QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
    const QString pdf = m_dir.filePath(QStringLiteral("no such folder/sheet"));
    PressPrintToPdf(fMain->Controls().btnPrintSheet, pdf);
    // The file name gets its ".pdf"; the failure goes to the error box and the window carries on.
    QCOMPARE(m_windows->errors.size(), 1);
    QVERIFY2(m_windows->errors.first().contains(QStringLiteral("sheet.pdf")),
             qPrintable(m_windows->errors.first()));
    m_windows->errors.clear();
    QVERIFY(fMain->isVisible());
}

void TestPrintSheets::demoCatalogueSheet() {
    if (!PopplerPresent())
        QSKIP("poppler-utils is not installed");
    // The demo catalogue as a dealer builds it; KALVERO_SHEET_PDF keeps its sheet for the documentation.
    const QString source = QStringLiteral(KALVERO_SOURCE_DIR "/demo");
    const QString catalog = m_dir.filePath(QStringLiteral("demo"));
    BuildCatalog(ReadCatalogSource(source), source, catalog, WithArtwork());
    open(catalog + QLatin1Char('/'));
    QVERIFY(ChoosePattern(QStringLiteral("Elite XP")));
    QString pdf = qEnvironmentVariable("KALVERO_SHEET_PDF");
    if (pdf.isEmpty())
        pdf = m_dir.filePath(QStringLiteral("demo.pdf"));
    PressPrintToPdf(fMain->Controls().btnPrintSheet, pdf);
    QCOMPARE(PdfPages(pdf), 1);
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Trelleborg Elite XP")), qPrintable(text));
    // The brand's logo beside the heading.
    QVERIFY2(PdfImageSizes(pdf).contains(QStringLiteral("163x65")),
             qPrintable(PdfImageSizes(pdf).join(QLatin1Char(' '))));
    const QStandardItemModel* sizes = fMain->Controls().cxGrid1TableView1;
    QVERIFY(sizes->rowCount() > 0);
    for (int r = 0; r < sizes->rowCount(); ++r)
        QVERIFY2(text.contains(sizes->item(r, 2)->text()), qPrintable(sizes->item(r, 2)->text()));
    QVERIFY(text.contains(Dealer::Email()));
}

KALVERO_WINDOW_TEST_MAIN(TestPrintSheets)
#include "tst_print_sheets.moc"
