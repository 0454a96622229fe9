// A dealer's own catalogue, built by the real builder from a source folder unlike the demo, seen in the real
// windows: the dealer's title, banner, start page and consultation line; three makers in the first three
// slots and two application groups (the other buttons hidden), a new brand with its logo, the makers'
// placeholders, UTF-8 hints, a table saved by a spreadsheet as semicolon CSV, and every pattern listed.
// The demo catalogue, which brings no dealer of its own, shows the texts the catalogue always showed.
#include "Artwork.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "WindowTestMain.h"
#include "browser/PatternBrowser.h"
#include "common/uGlobal.h"
#include "data/uPDB.h"
#include "shell/uMain.h"
#include "tyres/SizeLists.h"
#include "widgets/FormArtwork.h"
#include "widgets/FormWidgets.h"
#include "widgets/HintController.h"
#include "widgets/HintWindow.h"
#include "windows/uAbout.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>

#include <unistd.h>

namespace {

using Files = QMap<QString, QByteArray>;

QByteArray Png(const QColor& colour, int w = 40, int h = 20) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return Artwork::Encode(image, QStringLiteral("x.png"));
}

// Pixels that do not compress: a PNG of them is several times the 8 kB a picture row carries.
QImage Noise(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(28);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
    return image;
}

QByteArray Jpg(const QColor& colour) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    return Artwork::Encode(image, QStringLiteral("x.jpg"));
}

// The dealer "Агро-Шина Плюс": three makers (ids 1, 2, 3, which the built-in bar does not know), two
// application groups (1 and the new group 7), a brand of its own (12), patterns.csv as a spreadsheet saves
// it (semicolons, a heading row, quoted cells with the separator and quotes in them, CR LF, a BOM).
Files DealerSource() {
    Files f;
    f[QStringLiteral("dealer.ini")] = "; the dealer\n"
                                      "[dealer]\n"
                                      "name=Агро-Шина Плюс\n"
                                      "email=orders@agroplus.example\n"
                                      "address=Казахстан, г. Костанай, пр. Абая, 12\n"
                                      "phones=тел.: +7 (7142) 55-66-77\n"
                                      "web=www.agroplus.example\n"
                                      "consultation=Подбор шин по телефону: +7 (7142) 55-66-77\n"
                                      "edition=Каталог 2024\n"
                                      "title=Агро-Шина Плюс: шины для техники\n"
                                      "[start]\n"
                                      "instruction=Выберите шины.=!Отправьте заказ в «Агро-Шина Плюс».\n"
                                      "blurb1=Альфа: шины для тракторов со склада.\n"
                                      "link1=alpha.agroplus.example\n"
                                      "blurb2=Бета: погрузчики.\n"
                                      "link2=beta.agroplus.example\n"
                                      "blurb3=Гамма под заказ.\n";
    f[QStringLiteral("makers.txt")] = TestSupport::Rows(
        {"# id|name|slot|caption|button|placeholder", "1|Alpha|1|Альфа|btn-alpha.png|no_pic_alpha.jpg",
         "2|Beta|2|Бета|btn-beta.png|no_pic_beta.jpg", "3|Gamma|3|Гамма||ph/gamma.jpg"});
    f[QStringLiteral("applications.txt")] =
        TestSupport::Rows({"1|1|Поле|app-field.png|1", "2|7|Склад|app-store.png|2,3"});
    f[QStringLiteral("brands.txt")] = TestSupport::Rows({"12|Нордика|logo12.png"});
    f[QStringLiteral("sections.txt")] = TestSupport::Rows({"1|1", "2|2", "3|3"});
    f[QStringLiteral("patterns.csv")] = "\xEF\xBB\xBF"
                                        "Код;Производитель;Рисунок;Снят;Бренд;Картинка;Описание\r\n"
                                        "1;1;A-100;;12;a100.png;Тяговая шина\r\n"
                                        "2;1;A-200;;0;;\"Без рисунка; с заменителем\"\r\n"
                                        "3;2;\"B \"\"Lift\"\"; 300\";;0;b300.jpg;Погрузочная\r\n"
                                        "4;3;G-400;1;0;;Снята с производства\r\n"
                                        "5;3;G-500;;2;;;\r\n";
    f[QStringLiteral("sizes.txt")] = TestSupport::Rows({
        "1|1|420/85R28|16.9R28|420|28|139A8||TL||A1|1",
        "2|2|11.5/80-15.3|11.5/80-15.3|11.5|15.3||12PR|TT||A2|1",
        "3|3|405/70R24|405/70-24|405|24|152A8||TL||A3|2",
        "4|4|700/50-26.5|700/50-26.5|700|26.5||16PR|TL||A4|3",
        "5|5|17.5R25|17.5-25|17.5|25|||TL||A5|3",
    });
    f[QStringLiteral("links.txt")] = TestSupport::Rows(
        {"1|1|Для поля", "2|1|Для прицепов", "3|2|Для склада", "4|3|Старая", "5|3|Для порта"});
    f[QStringLiteral("hints.ini")] = "[main]\r\n"
                                     "ToolButton10=Шины «Альфа»=!нажмите, чтобы скрыть\r\n"
                                     "ToolButton16=Поле: сельхозтехника\r\n";
    f[QStringLiteral("images/btn-alpha.png")] = Artwork::Encode(Noise(60, 60), QStringLiteral("x.png"));
    f[QStringLiteral("images/btn-beta.png")] = Png(Qt::blue, 60, 60);
    f[QStringLiteral("images/app-field.png")] = Png(Qt::green, 60, 60);
    f[QStringLiteral("images/app-store.png")] = Png(Qt::yellow, 60, 60);
    f[QStringLiteral("images/logo12.png")] = Png(QColor(10, 120, 200), 90, 30);
    f[QStringLiteral("images/a100.png")] = Png(Qt::darkGreen);
    f[QStringLiteral("images/b300.jpg")] = Jpg(Qt::darkBlue);
    f[QStringLiteral("picture/no_pic_alpha.jpg")] = Jpg(Qt::magenta);
    f[QStringLiteral("picture/no_pic_beta.jpg")] = Jpg(Qt::cyan);
    f[QStringLiteral("picture/ph/gamma.jpg")] = Jpg(Qt::darkYellow);
    for (const char* maker : {"Alpha", "Beta", "Gamma"})
        f[QStringLiteral("picture/%1/side.jpg").arg(QLatin1String(maker))] = Jpg(Qt::gray);
    f[QStringLiteral("buttons/u1-txt.png")] = Png(Qt::darkRed, 72, 72);
    f[QStringLiteral("buttons/u7-txt.png")] = Png(Qt::darkCyan, 72, 72);
    return f;
}

struct Built {
    int exitCode = -1;
    QString err;
};

// The real builder program, as a dealer runs it.
Built RunBuilder(const QString& source, const QString& out, const QStringList& extra = {}) {
    QProcess p;
    QStringList args = extra;
    if (::geteuid() == 0)
        args << QStringLiteral("--allow-root");
    p.start(QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalogBuilder"), args << source << out);
    Built b;
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        return b;
    }
    b.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    b.err = QString::fromUtf8(p.readAllStandardError());
    return b;
}

// Sends the tool-tip event Qt sends when the mouse rests on w; returns the hint shown.
QString HintOver(QWidget* w) {
    const QPoint local = w->rect().center();
    QHelpEvent e(QEvent::ToolTip, local, w->mapToGlobal(local));
    QCoreApplication::sendEvent(w, &e);
    THintWindow* hint = fMain->cxHintStyleController1->hintWindow();
    return hint && hint->isVisible() ? hint->text() : QString();
}

QStringList Captions(const QVector<QToolButton*>& buttons, bool shown) {
    QStringList captions;
    for (const QToolButton* b : buttons)
        if (b->isHidden() != shown)
            captions << b->text();
    return captions;
}

QImage Picture(const QLabel* label) {
    return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// JPEG keeps a plain colour within a few steps.
bool Near(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

} // namespace

class TestDealerCatalogue final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        TestSupport::WriteFiles(m_dir.filePath(QStringLiteral("dealer")), DealerSource());
    }

    void dealerCatalogueShowsTheDealer() {
        const QString out = m_dir.filePath(QStringLiteral("dealer-catalog"));
        const Built built = RunBuilder(m_dir.filePath(QStringLiteral("dealer")), out);
        QVERIFY2(built.exitCode == 0, qPrintable(built.err));
        QVERIFY2(!built.err.contains(QStringLiteral("warning")), qPrintable(built.err));

        MainWindowFixture windows(out + QLatin1Char('/'));
        fMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fMain));
        QVERIFY2(windows.errors.isEmpty(), qPrintable(windows.errors.join(QLatin1Char('\n'))));
        const TfMainControls& c = fMain->Controls();

        // Title, banner, consultation line and the start page are the dealer's.
        QCOMPARE(fMain->windowTitle(), QStringLiteral("Агро-Шина Плюс: шины для техники"));
        QCOMPARE(c.Panel4->text(), QStringLiteral("\"АГРО-ШИНА ПЛЮС\" Каталог 2024"));
        QCOMPARE(c.Panel28->text(), QStringLiteral("Подбор шин по телефону: +7 (7142) 55-66-77"));
        QCOMPARE(c.Image4->accessibleName(), QStringLiteral("Логотип «Агро-Шина Плюс»"));
        QVERIFY(fMain->AboutPanelShown());
        QCOMPARE(fAbout->Controls().Label2->text(), QStringLiteral("Казахстан, г. Костанай, пр. Абая, 12"));
        QCOMPARE(fAbout->Controls().Label1->text(), QStringLiteral("тел.: +7 (7142) 55-66-77"));
        QCOMPARE(fAbout->Controls().abcURLLabel6->accessibleName(),
                 QStringLiteral("orders@agroplus.example"));
        QCOMPARE(fAbout->Controls().abcURLLabel5->accessibleName(), QStringLiteral("www.agroplus.example"));
        QCOMPARE(fAbout->Controls().Label3->text(),
                 QStringLiteral("Выберите шины.\nОтправьте заказ в «Агро-Шина Плюс»."));
        QCOMPARE(fAbout->Controls().Label6->text(), QStringLiteral("Альфа: шины для тракторов со склада."));
        QCOMPARE(fAbout->Controls().Label7->text(), QStringLiteral("Бета: погрузчики."));
        QCOMPARE(fAbout->Controls().Label8->text(), QStringLiteral("Гамма под заказ."));
        QCOMPARE(fAbout->Controls().abcURLLabel1->accessibleName(), QStringLiteral("alpha.agroplus.example"));
        // Longer contacts than the design's widen their labels; none covers the next.
        for (QLabel* l :
             {fAbout->Controls().Label1, fAbout->Controls().abcURLLabel6, fAbout->Controls().abcURLLabel5})
            QVERIFY2(l->width() >= l->fontMetrics().horizontalAdvance(
                                       l->accessibleName().isEmpty() ? l->text() : l->accessibleName()),
                     qPrintable(l->objectName()));
        QVERIFY(fAbout->Controls().Label1->geometry().right() < fAbout->Controls().abcURLLabel6->x());
        QVERIFY(fAbout->Controls().abcURLLabel6->geometry().right() < fAbout->Controls().abcURLLabel5->x());
        // The third cell has a blurb but no page; the fourth and fifth hold nothing and are hidden.
        QVERIFY(!fAbout->Controls().Shape3->isHidden() && fAbout->Controls().abcURLLabel3->isHidden());
        for (QWidget* w : std::initializer_list<QWidget*>{
                 fAbout->Controls().Shape4, fAbout->Controls().Label4, fAbout->Controls().abcURLLabel7,
                 fAbout->Controls().Shape5, fAbout->Controls().Label9, fAbout->Controls().abcURLLabel4})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));

        // The bars: the dealer's three makers and two groups, the other buttons and their labels hidden.
        const QVector<QToolButton*> makers{c.ToolButton10, c.ToolButton12, c.ToolButton13, c.ToolButton14,
                                           c.ToolButton15};
        const QVector<QToolButton*> applications{c.ToolButton16, c.ToolButton17, c.ToolButton18,
                                                 c.ToolButton19, c.ToolButton20};
        QCOMPARE(Captions(makers, true), (QStringList{"Альфа", "Бета", "Гамма"}));
        QCOMPARE(Captions(applications, true), (QStringList{"Поле", "Склад"}));
        for (QLabel* label : {c.lblOn14, c.lblOn15, c.lblOn18, c.lblOn19, c.lblOn20})
            QVERIFY2(label->isHidden(), qPrintable(label->objectName()));
        QVERIFY(!c.lblOn13->isHidden());
        // A button picture of the source is the button's hot picture, read whole however long.
        QCOMPARE(fMain->ImageList_On1.at(0).toImage().convertToFormat(QImage::Format_RGB32), Noise(60, 60));
        QCOMPARE(fMain->ImageList_On1.at(5).toImage().pixelColor(30, 30), QColor(Qt::green));
        // The value lists came with the profile: the boxes list what the catalogue stores.
        const SizeListsEntries lists = BothSizeListsEntries(*pDB);
        for (const auto& [box, entries] :
             {std::pair{c.sComboBox1, lists.widths}, {c.sComboBox2, lists.diameters}}) {
            QStringList shown;
            for (int i = 0; i < box->count(); ++i)
                shown << box->itemText(i);
            QCOMPARE(shown, entries);
            QVERIFY(entries.size() > 2);
        }

        // The list asks for the dealer's makers and categories, and every pattern of the source is listed.
        c.cbDismissed->setChecked(true);
        RunRequestedRefresh();
        QCOMPARE(MakerFilterSql(fMain->Browser()->Filter()),
                 QStringLiteral(" and p_makers.nid_site in (0,1,2,3)"));
        QCOMPARE(CategoryFilterSql(fMain->Browser()->Filter()),
                 QStringLiteral(" and p_partscat.nid_category in (0,1,2,3)"));
        QStringList listed = MainWindowFixture::ListedPatterns();
        listed.sort();
        QCOMPARE(listed, (QStringList{"Alpha|A-100", "Alpha|A-200", "Beta|B \"Lift\"; 300", "Gamma|*G-400",
                                      "Gamma|G-500"}));
        // Beta's button up: Beta's pattern goes.
        c.ToolButton12->click();
        RunRequestedRefresh();
        QVERIFY(!MainWindowFixture::ListedPatterns().contains(QStringLiteral("Beta|B \"Lift\"; 300")));
        QCOMPARE(MainWindowFixture::ListedPatterns().size(), 4);
        c.ToolButton12->click();
        RunRequestedRefresh();

        // The new brand shows its own logo; a built-in brand keeps the built-in one.
        QVERIFY(ChoosePattern(QStringLiteral("A-100")));
        QLabel* logo = nullptr;
        for (QLabel* l : fMain->BrandLogos())
            if (!l->isHidden()) {
                QVERIFY2(!logo, "two logos shown");
                logo = l;
            }
        QVERIFY(logo);
        QCOMPARE(logo->objectName(), QStringLiteral("imgBrand12"));
        QCOMPARE(logo->accessibleName(), QStringLiteral("Нордика"));
        QCOMPARE(Picture(logo).size(), QSize(90, 30));
        QCOMPARE(Picture(logo).pixelColor(45, 15), QColor(10, 120, 200));
        // The group icon of the dealer's group 7 stands beside the description of a pattern it shows.
        QVERIFY(ChoosePattern(QStringLiteral("B \"Lift\"; 300")));
        const QPixmap icon = c.cxGridTableView1->index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
        QCOMPARE(icon.toImage().pixelColor(36, 36), QColor(Qt::darkCyan));
        QVERIFY(ChoosePattern(QStringLiteral("G-500")));
        for (QLabel* l : fMain->BrandLogos())
            QCOMPARE(l->isHidden(), l->objectName() != QLatin1String("imgFulda"));

        // A pattern without a picture shows its maker's placeholder, also one in a folder below picture/.
        QVERIFY(ChoosePattern(QStringLiteral("A-200")));
        QVERIFY(Near(Picture(c.imgPict).pixelColor(32, 24), Qt::magenta));
        QVERIFY(ChoosePattern(QStringLiteral("*G-400")));
        QVERIFY(Near(Picture(c.imgPict).pixelColor(32, 24), Qt::darkYellow));
        QVERIFY2(windows.errors.isEmpty(), qPrintable(windows.errors.join(QLatin1Char('\n'))));

        // The hints the dealer wrote in UTF-8, shown as written.
        QCOMPARE(HintOver(c.ToolButton10), QStringLiteral("Шины «Альфа»\nнажмите, чтобы скрыть"));
        QCOMPARE(HintOver(c.ToolButton16), QStringLiteral("Поле: сельхозтехника"));
    }

    // The demo brings no dealer, bars or brands of its own: the catalogue shows what it always showed.
    void demoCatalogueShowsItsTexts() {
        const QString source = QStringLiteral(KALVERO_SOURCE_DIR "/demo");
        const QString out = m_dir.filePath(QStringLiteral("demo-catalog"));
        const Built built = RunBuilder(source, out, {QStringLiteral("--draw-artwork")});
        QVERIFY2(built.exitCode == 0, qPrintable(built.err));
        // Its three links to sections of the categories the built-in buttons leave out are told, not refused.
        QVERIFY2(built.err.contains(QStringLiteral("3 warning(s): 3 link to a category without a button")),
                 qPrintable(built.err));

        MainWindowFixture windows(out + QLatin1Char('/'));
        fMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fMain));
        const TfMainControls& c = fMain->Controls();
        QCOMPARE(fMain->windowTitle(), QStringLiteral("Кальверо - Каталог продукции 2011"));
        QCOMPARE(c.Panel4->text(), QStringLiteral("\"КАЛЬВЕРО\" Каталог продукции 2011"));
        QCOMPARE(c.Panel28->text(),
                 QStringLiteral("Консультации по подбору шин: (473) 200-41-70, 200-41-71"));
        QCOMPARE(c.Image5->pixmap().toImage(), FormArtwork::TitlePicture().toImage());
        QCOMPARE(c.Image4->accessibleName(), QStringLiteral("Логотип «Кальверо»"));
        const QVector<QToolButton*> makers{c.ToolButton10, c.ToolButton12, c.ToolButton13, c.ToolButton14,
                                           c.ToolButton15};
        const QVector<QToolButton*> applications{c.ToolButton16, c.ToolButton17, c.ToolButton18,
                                                 c.ToolButton19, c.ToolButton20};
        QCOMPARE(Captions(makers, true),
                 (QStringList{"Trelleborg", "Goodyear", "Michelin", "Nokian", "Belshina"}));
        QCOMPARE(Captions(applications, true), (QStringList{"Сельхоз", "Пром", "Грузовые", "Лесные", "КГШ"}));
        const QVector<QPixmap> builtin = FormArtwork::FilterImages(60, true);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(fMain->ImageList_On1.at(i).toImage(), builtin.at(i).toImage());
        QCOMPARE(MakerFilterSql(fMain->Browser()->Filter()),
                 QStringLiteral(" and p_makers.nid_site in (0,2,3,4,6,5)"));
        QCOMPARE(CategoryFilterSql(fMain->Browser()->Filter()),
                 QStringLiteral(
                     " and p_partscat.nid_category in (0,1,9,13,16,2,5,20,4,10,14,17,21,11,3,19,12,15,18)"));

        QCOMPARE(
            fAbout->Controls().Label3->text(),
            QStringLiteral("Подберите шины по марке производителя, области применения и параметрам "
                           "протектора.\nОтметьте нужный типоразмер шины галочкой. \nОтправьте Ваш заказ "
                           "и/или сообщение в «Кальверо», нажав кнопку \"Заказ\""));
        QCOMPARE(fAbout->Controls().Label2->text(),
                 QStringLiteral("Россия, 394036, г. Воронеж, ул. Шинная, д. 17, офис 204"));
        QCOMPARE(fAbout->Controls().Label1->text(), QStringLiteral("тел.: (473) 200-41-70, 200-41-71"));
        QCOMPARE(fAbout->Controls().abcURLLabel6->accessibleName(), QStringLiteral("zakaz@kalvero.ru"));
        QCOMPARE(fAbout->Controls().abcURLLabel5->accessibleName(), QStringLiteral("www.kalvero.ru"));
        QCOMPARE(
            fAbout->Controls().Label6->text(),
            QStringLiteral("Компания «Кальверо» — официальный дилер Trelleborg: шины для сельхозтехники, "
                           "погрузчиков и прицепов со склада в Воронеже и под заказ."));
        QCOMPARE(fAbout->Controls().Label9->text(),
                 QStringLiteral("Компания «Кальверо» — официальный представитель ОАО «Белшина»: шины для "
                                "сельхозтехники, грузовиков и карьерных самосвалов."));
        // The contacts' line in its designed places.
        QCOMPARE(fAbout->Controls().Label1->geometry(), QRect(24, 43, 300, 22));
        QCOMPARE(fAbout->Controls().abcURLLabel6->geometry(), QRect(329, 43, 152, 20));
        QCOMPARE(fAbout->Controls().abcURLLabel5->geometry(), QRect(497, 43, 152, 22));
        const QStringList hosts{"trelleborg.kalvero.ru", "goodyear.kalvero.ru", "michelin.kalvero.ru",
                                "nokian.kalvero.ru", "belshina.kalvero.ru"};
        const QVector<QLabel*> links{fAbout->Controls().abcURLLabel1, fAbout->Controls().abcURLLabel2,
                                     fAbout->Controls().abcURLLabel3, fAbout->Controls().abcURLLabel7,
                                     fAbout->Controls().abcURLLabel4};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(links[i]->accessibleName(), hosts[i]);
            QVERIFY(!links[i]->isHidden());
        }
        QCOMPARE(HintOver(c.ToolButton10),
                 QStringLiteral("Шины Trelleborg\nнажмите, чтобы скрыть или показать"));
        QVERIFY2(windows.errors.isEmpty(), qPrintable(windows.errors.join(QLatin1Char('\n'))));
    }
};

KALVERO_WINDOW_TEST_MAIN(TestDealerCatalogue)
#include "tst_dealer_catalogue.moc"
