// The detail area of a real main window: sizes table, logos, note, pictures and descriptions of the chosen
// pattern, on a fixture catalogue with every kind of picture.
#include "MainWindowFixture.h"
#include "WindowTestMain.h"
#include "browser/PatternDetailsView.h"
#include "widgets/GridColumns.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QStyle>
#include <QtTest>

using namespace TestSupport;

namespace {

// Fixture tables for the catalogue, one pipe-separated row per record. The patterns cover a JPG,
// BMP, PNG and GIF picture, no picture, an upper-case ".JPG", an empty GIF, undecodable bytes and
// a heading too long for its strip.
QMap<QString, QByteArray> DetailsSource() {
    QMap<QString, QByteArray> f;
    f[QStringLiteral("makers.txt")] =
        Rows({"2|Trelleborg", "3|Goodyear", "4|M&M Tyres", "5|Belshina", "6|Nokian"});
    f[QStringLiteral("sections.txt")] = Rows({"1|1", "2|2", "3|3", "4|5", "5|11"});
    f[QStringLiteral("patterns.txt")] = Rows({
        "1|2|TM900||2|tm900.jpg|",
        "2|3|DT812||9|dt812.bmp|",
        "3|3|XM47|1|0|xm47.png|",
        "4|6|Nokian's TRI||0|tri.gif|",
        "5|5|Бел-89||0||",
        "6|4|Hauler||0|hauler.JPG|",
        "7|2|Empty GIF||0|empty.gif|",
        "8|2|Broken||0|broken.jpg|",
        "9|2|TM2000 Extra Wide Flotation Radial Pattern||0||",
    });
    f[QStringLiteral("sizes.txt")] = Rows({
        "1|1|600/65R28|600/65-28|600|28|154D||TL||A1|1",
        "2|1|16.9R28|16.9-28|16.9|28||12PR|TT||A2|1",
        "3|1|540/65R24|540/65-24|540|24|140D||TL||A3|1",
        "4|2|480/70R34|480/70-34|480|34|||||A4|1",
        "5|3|10.0/80-12|10.0-12 old|10.0|12|||||A5|1",
        "6|4|315/80R22.5|315/80-22.5|315|22.5|||||A6|5",
        "7|5|66x43.00-25|66x43-25|66|25|||||A7|1",
        "8|6|28x9-15|28x9-15|28|15|||||A8|1",
        "9|7|7.00-12|7.00-12|7|12|||||A9|1",
        "10|8|13.6R24|13.6-24|13.6|24|||||A10|1",
        "11|9|710/45R26.5|710/45-26.5|710|26.5|||||A11|1",
    });
    // Pattern 4's only text links through the fifth section row, which the view expects under the
    // "u3-txt" group icon. Pattern 5's empty text gives no description row at all.
    f[QStringLiteral("links.txt")] = Rows({
        "1|1|Тяговая шина",
        "1|2|Тяговая шина", // the same text again in the same group
        "1|3|Для лесных работ",
        "1|4|Для уборки урожая", // category 5: agricultural again, after forestry
        "2|1|Первый текст",
        "2|2|Второй текст",
        "3|1|Старая",
        "4|5|Грузовая",
        "5|1|",
        "6|1|Погрузчик",
        "7|1|Пустая картинка",
        "8|1|Повреждённая картинка",
        "9|1|Широкий профиль",
    });
    // An empty stored GIF and bytes that no decoder accepts, used for the empty-picture and
    // undecodable-picture cases.
    f[QStringLiteral("images/empty.gif")] = QByteArray();
    f[QStringLiteral("images/broken.jpg")] = QByteArray("this is not a picture");
    return f;
}

// Reads one column's texts from the sizes table, row by row, as the user sees them.
QStringList Column(int column) {
    QStringList values;
    const QStandardItemModel* m = fMain->Controls().cxGrid1TableView1;
    for (int r = 0; r < m->rowCount(); ++r)
        values << m->item(r, column)->text();
    return values;
}

// Returns the visible size columns by their "ColumnN" suffix; `right(7)` fits because all eight
// columns have single-digit numbers.
QStringList VisibleSizeColumns() {
    QStringList names;
    for (TGridColumn* c :
         {fMain->Controls().cxGrid1TableView1Column1, fMain->Controls().cxGrid1TableView1Column2,
          fMain->Controls().cxGrid1TableView1Column3, fMain->Controls().cxGrid1TableView1Column4,
          fMain->Controls().cxGrid1TableView1Column5, fMain->Controls().cxGrid1TableView1Column6,
          fMain->Controls().cxGrid1TableView1Column7, fMain->Controls().cxGrid1TableView1Column8})
        if (c->isVisible())
            names << c->objectName().right(7);
    return names;
}

// Each description row is returned as "icon|text" or "none|text", so tests can check whether the
// group icon was loaded.
QStringList Descriptions() {
    QStringList rows;
    const QStandardItemModel* m = fMain->Controls().cxGridTableView1;
    for (int r = 0; r < m->rowCount(); ++r) {
        const bool icon = !m->item(r, 0)->data(Qt::DecorationRole).value<QPixmap>().isNull();
        rows << (icon ? QStringLiteral("icon|") : QStringLiteral("none|")) + m->item(r, 1)->text();
    }
    return rows;
}

// Lists the logo labels that are not hidden, by object name.
QStringList VisibleLogos() {
    QStringList names;
    for (QLabel* l : fMain->BrandLogos())
        if (!l->isHidden())
            names << l->objectName();
    return names;
}

QImage Shown(const QLabel* label) {
    return label->pixmap().toImage();
}

} // namespace

class TestPatternDetailsView final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_catalog;

private slots:
    // The Russian locale gives the decimal comma expected in the diameter column and the Cyrillic
    // wording of error messages.
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_dir.isValid());
        // Builds a fixture catalogue from the tables above inside the temporary directory, which
        // lives as long as the test object.
        m_catalog = BuildFixture(m_dir.path(), DetailsSource(), {true, true});
        // One maker without side pictures of its own.
        QVERIFY(QDir(m_catalog + QStringLiteral("picture/M&M Tyres")).removeRecursively());
    }

    // Checks the full detail area for a current pattern with several sizes and texts.
    void currentPattern() {
        MainWindowFixture w(m_catalog);
        QVERIFY(w.ChoosePattern(QStringLiteral("TM900")));
        QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
        QVERIFY(!fMain->Controls().Panel19->isHidden());
        QCOMPARE(fMain->Controls().pnlPictName->text(), QStringLiteral("Trelleborg TM900"));
        QCOMPARE(VisibleLogos(), QStringList{"imgFulda"});
        QVERIFY(fMain->Controls().pnlMessArhive->isHidden());
        // Ascending rim diameter, shown with one decimal and the locale's comma.
        QCOMPARE(Column(0), (QStringList{"24,0", "28,0", "28,0"}));
        QCOMPARE(Column(2).first(), QStringLiteral("540/65R24"));
        QCOMPARE(Column(4).first(), QStringLiteral("140D  TL"));
        QCOMPARE(Column(6).first(), QStringLiteral("3"));
        // The order text keeps the markings untrimmed.
        QCOMPARE(Column(7).first(), QStringLiteral("Trelleborg TM900 540/65R24 140D  TL  "));
        // For a current pattern only these four of the eight columns are visible.
        QCOMPARE(VisibleSizeColumns(), (QStringList{"Column1", "Column3", "Column5", "Column6"}));
        // The order column starts unchecked but can be ticked, while the size text cannot be
        // edited.
        QCOMPARE(fMain->Controls().cxGrid1TableView1->item(0, 5)->checkState(), Qt::Unchecked);
        QVERIFY(fMain->Controls().cxGrid1TableView1->item(0, 5)->flags() & Qt::ItemIsUserCheckable);
        QVERIFY(!(fMain->Controls().cxGrid1TableView1->item(0, 2)->flags() & Qt::ItemIsEditable));
        QCOMPARE(fMain->Details()->FocusedSizeRow(), 0);
        // Categories 1, 2 (same text), 3 and 5 give an agricultural, a forestry and a second agricultural
        // row.
        QVERIFY(!fMain->Controls().cxGrid2->isHidden());
        QCOMPARE(Descriptions(),
                 (QStringList{"icon|Тяговая шина", "icon|Для лесных работ", "icon|Для уборки урожая"}));
        // The main picture is always shown at 201x215, whatever size the source file has.
        QCOMPARE(Shown(fMain->Controls().imgPict).size(), QSize(201, 215));
        // The side picture is one of the maker's own.
        QVERIFY(!fMain->Controls().Image2->pixmap().isNull());
        QCOMPARE(fMain->Controls().Image2->height(), fMain->Controls().Panel8->height());
    }

    void twoTextsOfAGroupShareACell() {
        MainWindowFixture w(m_catalog);
        QVERIFY(w.ChoosePattern(QStringLiteral("DT812")));
        // The cell shows the group's texts separated by "\n\n", where the grouping itself joins
        // them with CRLF pairs.
        QCOMPARE(Descriptions(), QStringList{"icon|Первый текст\n\nВторой текст"});
        QCOMPARE(VisibleLogos(), QStringList{"imgDunlop"});
        QCOMPARE(Shown(fMain->Controls().imgPict).size(), QSize(201, 215)); // decoded from BMP bytes
    }

    void discontinuedPattern() {
        MainWindowFixture w(m_catalog);
        // Ticking the box and running the refresh it requests lists discontinued patterns, which
        // show with a leading "*".
        fMain->Controls().cbDismissed->click();
        RunRequestedRefresh();
        QVERIFY(w.ChoosePattern(QStringLiteral("*XM47")));
        QVERIFY(!fMain->Controls().pnlMessArhive->isHidden());
        // A discontinued pattern shows a different column set, including the old designation
        // column.
        QCOMPARE(VisibleSizeColumns(), (QStringList{"Column1", "Column4"}));
        QCOMPARE(Column(3), QStringList{"10.0-12 old"});
        QVERIFY(w.errors.isEmpty());

        // No size matches: the table is empty and keeps the column set the last pattern left.
        fMain->Browser()->Filter().treadWidth = 100; // 1.00 mm: no size is that narrow
        QVERIFY(w.ChoosePattern(QStringLiteral("TM900")));
        QCOMPARE(fMain->Controls().cxGrid1TableView1->rowCount(), 0);
        QVERIFY(fMain->Controls().pnlMessArhive->isHidden());
        // The empty table keeps the discontinued column set left by the previous pattern, not the
        // current pattern's set.
        QCOMPARE(VisibleSizeColumns(), (QStringList{"Column1", "Column4"}));
    }

    void apostropheAndGif() {
        MainWindowFixture w(m_catalog);
        // An apostrophe in the name must not break any of the queries that load sizes, texts and
        // picture.
        QVERIFY(w.ChoosePattern(QStringLiteral("Nokian's TRI")));
        QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
        QCOMPARE(fMain->Controls().pnlPictName->text(), QStringLiteral("Nokian Nokian's TRI"));
        QCOMPARE(Column(2), QStringList{"315/80R22.5"});
        QCOMPARE(Descriptions(), QStringList{"icon|Грузовая"});
        QCOMPARE(Shown(fMain->Controls().imgPict).size(), QSize(201, 215));
    }

    void placeholderKeepAndEmptyPictures() {
        MainWindowFixture w(m_catalog);
        // No picture name: the maker's placeholder, Belshina's "B"; no descriptions hide the grid.
        QVERIFY(w.ChoosePattern(QStringLiteral("Бел-89")));
        QCOMPARE(Shown(fMain->Controls().imgPict),
                 QImage(m_catalog + "picture/no_pic_B.jpg")
                     .convertToFormat(Shown(fMain->Controls().imgPict).format()));
        QVERIFY(fMain->Controls().cxGrid2->isHidden());
        // The pixmap's cache key identifies the pixmap shown, so an unchanged key proves the next
        // choice left it in place.
        const qint64 before = fMain->Controls().imgPict->pixmap().cacheKey();
        // An upper-case ".JPG" keeps the previous picture; "&" in the maker's name is shown as it is; a maker
        // without a side-picture folder shows the fallback.
        QVERIFY(w.ChoosePattern(QStringLiteral("Hauler")));
        QCOMPARE(fMain->Controls().imgPict->pixmap().cacheKey(), before);
        QCOMPARE(fMain->Controls().pnlPictName->text(), QStringLiteral("M&M Tyres Hauler"));
        QCOMPARE(fMain->Controls().Image2->pixmap().toImage(),
                 QImage(m_catalog + "picture/Goodyear/DT812_02.jpg")
                     .convertToFormat(fMain->Controls().Image2->pixmap().toImage().format()));
        // A GIF stored with an empty value gives an empty picture, no error.
        QVERIFY(w.ChoosePattern(QStringLiteral("Empty GIF")));
        QVERIFY(fMain->Controls().imgPict->pixmap().isNull());
        QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    }

    // A picture file that cannot be shown never leaves the previous pattern on screen: the load finishes
    // (also when chosen from the about panel), the file is named once in Russian, and the sizes can be
    // ordered.
    void badFileNeverLeavesThePreviousPattern_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("movedAway"); // files or folders of the catalogue, moved away meanwhile
        QTest::addColumn<QString>("named");         // the file the message names
        QTest::addColumn<QString>("size");          // the pattern's first size
        QTest::newRow("undecodable picture") << "Broken" << QStringList{} << "broken.jpg"
                                             << "13.6R24";
        QTest::newRow("missing group icon")
            << "Nokian's TRI" << QStringList{"buttons/u3-txt.png"} << "u3-txt.png"
            << "315/80R22.5";
        QTest::newRow("missing side picture")
            << "Бел-89" << QStringList{"picture/Belshina", "picture/Goodyear/DT812_02.jpg"} << "DT812_02.jpg"
            << "66x43.00-25";
    }
    void badFileNeverLeavesThePreviousPattern() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, movedAway);
        QFETCH(QString, named);
        QFETCH(QString, size);
        for (const QString& name : movedAway)
            QVERIFY(QFile::rename(m_catalog + name, m_catalog + name + ".away"));
        // Restoring through a scope guard keeps the shared fixture catalogue whole for later rows
        // and slots.
        auto restore = qScopeGuard([&] {
            for (const QString& name : movedAway)
                QFile::rename(m_catalog + name + ".away", m_catalog + name);
        });
        MainWindowFixture w(m_catalog);
        // A shown window is needed so the choice runs with real widget geometry.
        fMain->show();
        QVERIFY(w.ChoosePattern(QStringLiteral("TM900")));
        QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
        // TM900's picture, kept to prove the later pattern replaced it.
        const QImage firstPicture = Shown(fMain->Controls().imgPict);
        // Back to the about panel, then the next pattern, as a click does.
        fMain->Browser()->Image4Click();
        QVERIFY(fMain->AboutPanelShown());
        // The choice runs through `TKalveroApplication::RunHandler`, not as a direct call.
        TKalveroApplication::RunHandler([&] { QVERIFY(w.ChoosePattern(pattern)); });

        // Exactly one message, naming the file once, in Cyrillic, with no English system text such
        // as Qt's "Cannot …".
        QCOMPARE(w.errors.size(), 1);
        const QString message = w.errors.first();
        QCOMPARE(message.count(named), 1);
        QVERIFY2(message.contains(QRegularExpression(QStringLiteral("\\p{Cyrillic}"))), qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("Cannot")), qPrintable(message));

        // The load finished: the pattern panel is back in place of the about panel, headed by the
        // new pattern.
        QVERIFY(fMain->Browser()->PatternShown());
        QVERIFY(!fMain->AboutPanelShown());
        QVERIFY(!fMain->Controls().Panel19->isHidden());
        QVERIFY(fMain->Controls().pnlPictName->text().endsWith(pattern));
        QVERIFY(Shown(fMain->Controls().imgPict) != firstPicture);
        // No text of TM900 may remain in the descriptions.
        for (const QString& row : Descriptions())
            QVERIFY2(!row.contains(QLatin1String("Тяговая шина")), qPrintable(row));
        // The new pattern's first size is listed and can be ticked for ordering.
        QCOMPARE(Column(2).value(0), size);
        QVERIFY(fMain->Controls().cxGrid1TableView1Column6->isVisible());
        QVERIFY(fMain->Controls().cxGrid1TableView1->item(0, 5)->flags() & Qt::ItemIsUserCheckable);
        // An undecodable picture is replaced by the placeholder for maker 2.
        if (named == QLatin1String("broken.jpg"))
            QCOMPARE(Shown(fMain->Controls().imgPict),
                     QImage(m_catalog + "picture/no_pic_T.jpg")
                         .convertToFormat(Shown(fMain->Controls().imgPict).format()));
        // A missing group icon leaves the text in place, without an icon.
        if (named == QLatin1String("u3-txt.png"))
            QVERIFY(Descriptions().contains(QStringLiteral("none|Грузовая")));
        // A missing side picture with no fallback leaves the side picture empty.
        if (named == QLatin1String("DT812_02.jpg"))
            QVERIFY(fMain->Controls().Image2->pixmap().isNull());
    }

    // Every caption of the sizes table shows whole, for a current and a discontinued pattern.
    void sizesHeaderCaptionsAreWhole_data() {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("current") << "TM900";
        QTest::newRow("discontinued") << "*XM47";
    }
    // For each visible section, every word must fit the section width minus the header margin on
    // both sides, and the wrapped caption plus margins must fit the header height.
    void sizesHeaderCaptionsAreWhole() {
        QFETCH(QString, pattern);
        MainWindowFixture w(m_catalog);
        fMain->show();
        // Toggling the box and refreshing lists discontinued patterns, so "*XM47" can be chosen.
        fMain->Controls().cbDismissed->toggle();
        RunRequestedRefresh();
        QVERIFY(w.ChoosePattern(pattern));
        QHeaderView* header = fMain->Controls().cxGrid1->horizontalHeader();
        const QFontMetrics fm(header->font());
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        int checked = 0;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString caption =
                fMain->Controls().cxGrid1->model()->headerData(section, Qt::Horizontal).toString();
            const int room = header->sectionSize(section) - 2 * margin;
            for (const QString& word : caption.split(QLatin1Char(' ')))
                QVERIFY2(fm.horizontalAdvance(word) <= room, qPrintable(caption));
            const QRect needed =
                fm.boundingRect(QRect(0, 0, room, 10000), Qt::AlignCenter | Qt::TextWordWrap, caption);
            QVERIFY2(needed.height() + 2 * margin <= header->height(), qPrintable(caption));
            ++checked;
        }
        // At least two sections must have been measured, so that the checks above cannot pass on
        // an empty or fully hidden header.
        QVERIFY(checked >= 2);
        QVERIFY(header->defaultAlignment() & Qt::TextWordWrap);
    }

    // A heading wider than its strip keeps its start and ends in "…"; a screen reader gets it whole.
    void longHeadingEndsInAnEllipsis() {
        MainWindowFixture w(m_catalog);
        fMain->show();
        QVERIFY(w.ChoosePattern(QStringLiteral("TM2000 Extra Wide Flotation Radial Pattern")));
        const QString shown = fMain->Controls().pnlPictName->text();
        QVERIFY2(shown.startsWith(QLatin1String("Trelleborg TM2000")), qPrintable(shown));
        // U+2026 is the single-character ellipsis; the shortened text must also fit the label's
        // width.
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(fMain->Controls().pnlPictName->fontMetrics().horizontalAdvance(shown) <=
                fMain->Controls().pnlPictName->width());
        // The accessible name keeps the full heading even though the visible text is shortened.
        QCOMPARE(fMain->Controls().pnlPictName->accessibleName(),
                 QStringLiteral("Trelleborg TM2000 Extra Wide Flotation Radial Pattern"));
        // A short heading that follows is shown whole, with no ellipsis left over.
        QVERIFY(w.ChoosePattern(QStringLiteral("TM900")));
        QCOMPARE(fMain->Controls().pnlPictName->text(), QStringLiteral("Trelleborg TM900"));
    }

    void sidePictureFitsItsPanel() {
        MainWindowFixture w(m_catalog);
        fMain->show();
        QVERIFY(w.ChoosePattern(QStringLiteral("TM900")));
        // Resizing and processing events lets the layout settle before the side picture is
        // measured.
        fMain->resize(1300, 800);
        QCoreApplication::processEvents();
        const QSize picture = fMain->Details()->SidePicture().size();
        QCOMPARE(fMain->Controls().Image2->height(), fMain->Controls().Panel8->height());
        // The width keeps the picture's aspect ratio at the panel's height, rounded like `qRound`.
        QCOMPARE(fMain->Controls().Image2->width(),
                 qRound(double(picture.width()) * fMain->Controls().Panel8->height() / picture.height()));
        // The picture is centred: twice its x plus its width equals the panel width, within one
        // pixel of rounding.
        QVERIFY(qAbs(fMain->Controls().Image2->x() * 2 + fMain->Controls().Image2->width() -
                     fMain->Controls().Panel8->width()) <= 1);
    }

    // The last measured description cell decides what the hints show over a grid.
    void overflowingDescriptionCell_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("overflow");
        QTest::newRow("taller than the grid") << 1 << 500 << 500;
        QTest::newRow("fits") << 1 << 20 << 0;
        QTest::newRow("icon cell clears") << 0 << 500 << 0;
    }
    // The grid is 100 high. A 500-high text cell overflows by its full height, a 20-high cell does
    // not, and the icon column always clears the overflow.
    void overflowingDescriptionCell() {
        QFETCH(int, column);
        QFETCH(int, height);
        QFETCH(int, overflow);
        MainWindowFixture w(m_catalog);
        fMain->Controls().cxGrid2->resize(300, 100);
        // Seeding 77 proves that a case expecting 0 really cleared the overflow, rather than
        // merely never setting it.
        fMain->Details()->SetDescrOverflow(77, QString());
        fMain->Details()->cxGridTableView1GetCellHeight(column, QStringLiteral("long text"), height);
        QCOMPARE(fMain->Details()->DescrOverflowHeight(), overflow);
        if (overflow)
            QCOMPARE(fMain->Details()->DescrOverflowText(), QStringLiteral("long text"));
    }
};

// Builds the test's main function around a window test application.
KALVERO_WINDOW_TEST_MAIN(TestPatternDetailsView)

#include "tst_pattern_details_view.moc"
