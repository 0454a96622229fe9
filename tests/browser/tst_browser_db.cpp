// The browser's statements run against a real catalogue built by the catalogue builder.
#include "ReferenceStatements.h"
#include "TestSupport.h"
#include "data/uPDB.h"
#include "query/PatternQuery.h"
#include "tyres/PatternDetails.h"
#include "tyres/SizeLists.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Two locales so every entry is tried with a decimal comma (Russian) and a decimal point (US
// English).
const QLocale kComma(QLocale::Russian, QLocale::Russia);
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);

// A 5 by 4 PNG; patternPicture expects exactly that size back after a stored picture is decoded.
QByteArray pngBytes() {
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class TestBrowserDb final : public QObject {
    Q_OBJECT
private:
    // Holds the catalogue built in initTestCase for the whole run; it must outlive m_db, which
    // cleanupTestCase resets first.
    QTemporaryDir m_dir;
    std::unique_ptr<TpDB> m_db;

    // Runs the program's own list statement for the bar and writes each row as "maker|shown name",
    // using cnm_protector0 so discontinued names carry their star; a null dataset gives an empty
    // list.
    QStringList listed(const FilterBar& bar, const QLocale& locale) {
        auto ds = m_db->OpenQuery(PatternListSql(FilterOf(bar, locale)));
        QStringList rows;
        for (; ds && !ds->eof(); ds->next())
            rows << ds->asString(QStringLiteral("cnm_maker")) + QLatin1Char('|') +
                        ds->asString(QStringLiteral("cnm_protector0"));
        return rows;
    }
    // The sizes of a pattern under a chosen width and diameter entry ("" for "Все").
    QStringList sizeIds(const QString& name, const QString& width, const QString& diameter,
                        const QVariant& narchive) {
        PatternFilter filter;
        filter.treadWidth = ChosenTreadWidth(width.isEmpty() ? 0 : 1, width, kComma);
        filter.rimDiameter = ChosenRimDiameter(diameter.isEmpty() ? 0 : 1, diameter, kComma);
        auto ds = m_db->OpenQuery(ShownPatternSizesSql(PatternKey(name), filter, ArchiveMatchSql(narchive)));
        QStringList ids;
        for (; ds && !ds->eof(); ds->next())
            ids << ds->asString(QStringLiteral("nid_size"));
        return ids;
    }
    // Category and text per description row, in the order the statement returns them, for
    // GroupDescriptions to group.
    QVector<DescriptionRow> descriptions(const QString& name, const QVariant& narchive) {
        auto ds = m_db->OpenQuery(DescriptionsSql(PatternKey(name), ArchiveMatchSql(narchive)));
        QVector<DescriptionRow> rows;
        for (; ds && !ds->eof(); ds->next())
            rows.append({ds->fieldByName(QStringLiteral("nid_category")).toInt(),
                         ds->asString(QStringLiteral("cDescr"))});
        return rows;
    }

private slots:
    // Adds to the small catalogue a pattern with an apostrophe in both its name and picture file,
    // one whose picture file is an upper-case JPG, their sizes and links, PNG bytes for three
    // pictures and an empty tri2.gif.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QMap<QString, QByteArray> files = TestSupport::SmallCatalogSource();
        files[QStringLiteral("patterns.txt")] +=
            TestSupport::Rows({"11|3|O'Neil||0|o'neil.png|", "12|2|Upper||0|UP.JPG|"});
        files[QStringLiteral("sizes.txt")] += TestSupport::Rows({
            "11|11|9.5R20|9.5-20|9.5|20|120A8|8PR|TL|X|A11|2",
            "12|12|7.50-16|7.50-16|7.50|16|||||A12|6",
            "13|12|14\"1/2-16|14-16|14\"1/2|16|||||A13|6",
        });
        files[QStringLiteral("links.txt")] += TestSupport::Rows({"11|2|Для самосвалов", "12|6|Upper"});
        files[QStringLiteral("images/dt812.png")] = pngBytes();
        files[QStringLiteral("images/o'neil.png")] = pngBytes();
        files[QStringLiteral("images/UP.JPG")] = pngBytes();
        files[QStringLiteral("images/tri2.gif")] = QByteArray();
        const QString catalog = TestSupport::BuildFixture(m_dir.path(), files);
        m_db = TestSupport::OpenCatalog(catalog);
    }
    void cleanupTestCase() { m_db.reset(); }

    // Every row lists the expected patterns in order; the "typical" list is the full result with
    // all buttons down, no size chosen and no discontinued patterns.
    void patternList_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QVector<bool>>("makers");
        QTest::addColumn<QVector<bool>>("applications");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("diameter");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QStringList>("rows");
        const QVector<bool> all{true, true, true, true, true};
        const QStringList typical{"Trelleborg|TM900 High Power",
                                  "Goodyear|O'Neil",
                                  "Goodyear|Optitrac DT812",
                                  "Michelin|Twin",
                                  "Belshina|Бел-89",
                                  "Nokian|Nokian's TRI 2",
                                  "Nokian|Twin"};
        QTest::newRow("typical: one name under two makers is two rows; no sizes or no link is not listed")
            << kComma << all << all << QString() << QString() << false << typical;
        // With the box on, the one discontinued pattern is appended after all current ones and
        // shown as *XM108.
        QTest::newRow("discontinued last, with a star")
            << kComma << all << all << QString() << QString() << true
            << (QStringList(typical) << QStringLiteral("Michelin|*XM108"));
        // Putting up the fourth maker button drops the last two rows, the Nokian ones, leaving
        // typical.mid(0, 5).
        QTest::newRow("Nokian up") << kComma << QVector<bool>{true, true, true, false, true} << all
                                   << QString() << QString() << false << typical.mid(0, 5);
        QTest::newRow("only Грузовые")
            << kComma << all << QVector<bool>{false, false, true, false, false} << QString() << QString()
            << false << QStringList{"Goodyear|O'Neil", "Nokian|Nokian's TRI 2"};
        // With no maker down the IN list holds only 0 and nothing is listed.
        QTest::newRow("nothing down")
            << kComma << QVector<bool>(5, false) << all << QString() << QString() << false << QStringList{};
        // Each size case runs in both locales, with the entry written in that locale's decimal
        // mark.
        for (const QLocale& l : {kComma, kPoint}) {
            const bool comma = l.decimalPoint() == QLatin1String(",");
            const QByteArray tag = comma ? "comma: " : "point: ";
            QTest::newRow(tag + "16.9 found through 42.93")
                << l << all << all << (comma ? "16,9\"" : "16.9\"") << QString() << false
                << QStringList{"Trelleborg|TM900 High Power"};
            QTest::newRow(tag + "diameter 15.3")
                << l << all << all << QString() << (comma ? "15,3\"" : "15.3\"") << false
                << QStringList{"Michelin|Twin", "Nokian|Twin"};
            QTest::newRow(tag + "diameter 15.3 with discontinued")
                << l << all << all << QString() << (comma ? "15,3\"" : "15.3\"") << true
                << QStringList{"Michelin|Twin", "Nokian|Twin", "Michelin|*XM108"};
            QTest::newRow(tag + "diameter 24.5")
                << l << all << all << QString() << (comma ? "24,5\"" : "24.5\"") << false
                << QStringList{"Goodyear|Optitrac DT812"};
        }
        // 600 мм and 24,5" each match some size, but not the same one, so the list is empty; with
        // 28" the same width finds TM900 High Power.
        QTest::newRow("width and diameter must meet in one size") << kComma << all << all << "600 мм"
                                                                  << "24,5\"" << false << QStringList{};
        QTest::newRow("millimetre width") << kComma << all << all << "600 мм"
                                          << "28\"" << false << QStringList{"Trelleborg|TM900 High Power"};
    }
    // Fills a bar from the row: five Down states per group, index 1 for a non-empty entry, then
    // compares the program's list with the expected rows.
    void patternList() {
        QFETCH(QLocale, locale);
        QFETCH(QVector<bool>, makers);
        QFETCH(QVector<bool>, applications);
        QFETCH(QString, width);
        QFETCH(QString, diameter);
        QFETCH(bool, archive);
        QFETCH(QStringList, rows);
        FilterBar s;
        for (int i = 0; i < 5; ++i) {
            s.makerDown[i] = makers[i];
            s.applicationDown[i] = applications[i];
        }
        s.widthIndex = width.isEmpty() ? 0 : 1;
        s.widthEntry = width;
        s.diameterIndex = diameter.isEmpty() ? 0 : 1;
        s.diameterEntry = diameter;
        s.includeDiscontinued = archive;
        QCOMPARE(listed(s, locale), rows);
    }

    // An empty filter lists TM900 High Power first: maker 2, brand 2, narchive null.
    void patternListFields() {
        auto ds = m_db->OpenQuery(PatternListSql(PatternFilter{}));
        QVERIFY(ds && !ds->eof());
        // Field names as the details read them, without regard to case.
        QCOMPARE(ds->asString(QStringLiteral("cnm_protector")), QStringLiteral("TM900 High Power"));
        // Names are looked up in lower case although the statement writes nID_maker.
        QCOMPARE(ds->fieldByName(QStringLiteral("nid_maker")).toInt(), 2);
        QCOMPARE(ds->fieldByName(QStringLiteral("nid_brand")).toInt(), 2);
        QVERIFY(ds->isNull(QStringLiteral("narchive")));
    }

    // Each list starts with "Все", then inch entries with the locale's mark, then millimetre
    // entries; the two rows differ only in that mark.
    void sizeLists_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("widths");
        QTest::addColumn<QStringList>("diameters");
        QTest::newRow("comma") << kComma << QStringList{"Все",    "9,5\"",  "11,5\"", "12,4\"", "16,9\"",
                                                        "29,5\"", "100 мм", "315 мм", "405 мм", "600 мм"}
                               << QStringList{"Все",    "10\"",   "15,3\"", "16\"", "20\"",
                                              "22,5\"", "24,5\"", "25\"",   "28\""};
        QTest::newRow("point") << kPoint << QStringList{"Все",    "9.5\"",  "11.5\"", "12.4\"", "16.9\"",
                                                        "29.5\"", "100 мм", "315 мм", "405 мм", "600 мм"}
                               << QStringList{"Все",    "10\"",   "15.3\"", "16\"", "20\"",
                                              "22.5\"", "24.5\"", "25\"",   "28\""};
    }
    // Every width the width list can offer finds the sizes that carry it: the filter's number is the one the
    // builder stored (quarter inches such as 7.25" land on a rounding tie: 18.415 mm, stored 18.42).
    void everyListedWidthFindsItsSizes() {
        // A catalogue of its own, so that each width below occurs in exactly one size row.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QMap<QString, QByteArray> f = TestSupport::SmallCatalogSource();
        QByteArray sizes;
        int id = 100;
        QStringList widths;
        // Quarter inches from 1 to 99: quarters=29 writes 7.25 with two decimals, quarters=28
        // writes 7 with none, quarters=30 writes 7.50.
        for (int quarters = 4; quarters <= 99 * 4; ++quarters)
            widths << QString::number(quarters / 4.0, 'f', quarters % 4 == 0 ? 0 : 2);
        // Millimetre widths and fractional forms beyond the inch range join the list.
        widths << QStringLiteral("100") << QStringLiteral("405") << QStringLiteral("710.5")
               << QStringLiteral("1000.125");
        // Each width gets one size row with its own id from 100 up and rim 28.
        for (const QString& w : std::as_const(widths))
            sizes += TestSupport::Rows(
                         {qPrintable(QStringLiteral("%1|1|%2R28|%2-28|%2|28|||||X%1|1").arg(id++).arg(w))}) +
                     '\n';
        // The fixture's size rows are replaced, not added to, so only these widths exist.
        f[QStringLiteral("sizes.txt")] = sizes;
        const QString catalog = TestSupport::BuildFixture(dir.path(), f);
        auto db = TestSupport::OpenCatalog(catalog);
        for (const QLocale& locale : {kComma, kPoint}) {
            // Entries are loaded with the locale under test, so the filter parses them with the
            // same decimal mark.
            const QStringList entries = LoadWidthEntries(*db, locale);
            // The list leaves some written forms out by its own rule; the quarter inches are offered.
            for (const char* quarter : {"7.25", "14.75", "26.75", "64.25"})
                QVERIFY2(entries.contains(
                             QString::fromLatin1(quarter).replace(QLatin1Char('.'), locale.decimalPoint()) +
                             QLatin1Char('"')),
                         quarter);
            QStringList missed;
            // Starts at 1 to skip "Все".
            for (int i = 1; i < entries.size(); ++i) {
                PatternFilter filter;
                filter.treadWidth = ChosenTreadWidth(i, entries.at(i), locale);
                const QString clause = WidthFilterSql(filter);
                // Each width has exactly one row, so any count but 1 means the filter's number
                // differs from the stored one; the entry and its clause go into the failure
                // message.
                if (db->QueryInt(QStringLiteral("select count(*) from p_size where 1=1") + clause) != 1)
                    missed << entries.at(i) + clause;
            }
            QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QLatin1Char('\n'))));
        }
    }

    // Both lists are compared whole, order included, against the rows of sizeLists_data.
    void sizeLists() {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, widths);
        QFETCH(QStringList, diameters);
        QCOMPARE(LoadWidthEntries(*m_db, locale), widths);
        QCOMPARE(LoadDiameterEntries(*m_db, locale), diameters);
    }

    // Widths and diameters are in comma form because sizeIds reads them with kComma.
    void sizesStatement_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("diameter");
        QTest::addColumn<QVariant>("narchive");
        QTest::addColumn<QStringList>("ids");
        const QString w115 = QStringLiteral("11,5\"");
        const QString w169 = QStringLiteral("16,9\"");
        const QString d153 = QStringLiteral("15,3\"");
        // Twin exists under two makers; the statement matches by name, so sizes 8 and 9 of both
        // come back.
        QTest::newRow("one name, both makers' sizes")
            << "Twin" << QString() << QString() << QVariant() << QStringList{"8", "9"};
        QTest::newRow("width and diameter match")
            << "Twin" << w115 << d153 << QVariant() << QStringList{"8", "9"};
        QTest::newRow("width excludes") << "Twin" << w169 << QString() << QVariant() << QStringList{};
        QTest::newRow("width picks one size")
            << "TM900 High Power" << w169 << QString() << QVariant() << QStringList{"2"};
        // A discontinued pattern's sizes appear only with narchive=1, and a current pattern's only
        // without it.
        QTest::newRow("discontinued needs narchive=1")
            << "XM108" << QString() << QString() << QVariant() << QStringList{};
        QTest::newRow("discontinued") << "XM108" << QString() << QString() << QVariant(1) << QStringList{"4"};
        QTest::newRow("current pattern under narchive=1")
            << "Twin" << QString() << QString() << QVariant(1) << QStringList{};
        // The apostrophe in the key must survive quoting to find size 11 from initTestCase.
        QTest::newRow("apostrophe") << "O'Neil" << QString() << QString() << QVariant() << QStringList{"11"};
    }
    void sizesStatement() {
        QFETCH(QString, name);
        QFETCH(QString, width);
        QFETCH(QString, diameter);
        QFETCH(QVariant, narchive);
        QFETCH(QStringList, ids);
        // Rows come ordered by rim diameter only, so ties have no fixed order; sorting compares
        // them as a set, in string order.
        QStringList got = sizeIds(name, width, diameter, narchive);
        got.sort();
        QCOMPARE(got, ids);
    }

    // The first size of Nokian's TRI 2 under an empty filter and no archive match.
    void sizesRowValues() {
        auto ds = m_db->OpenQuery(ShownPatternSizesSql(PatternKey(QStringLiteral("Nokian's TRI 2")),
                                                       PatternFilter{}, ArchiveMatchSql({})));
        QVERIFY(ds && !ds->eof());
        // NULL markings give empty parts; every part is followed by a blank.
        QCOMPARE(ds->asString(QStringLiteral("prop")), QStringLiteral("156L   M+S "));
        // DiameterDisplay writes the stored 22.5 with the locale's comma.
        QCOMPARE(ds->asString(QStringLiteral("cnm_size")), QStringLiteral("315/80R22.5"));
        QCOMPARE(DiameterDisplay(ds->fieldByName(QStringLiteral("ndisksize")), kComma),
                 QStringLiteral("22,5"));
        // check1 is a constant 0 column in the statement.
        QCOMPARE(ds->fieldByName(QStringLiteral("check1")).toInt(), 0);
    }

    void descriptionsStatement() {
        using G = QVector<DescriptionGroupRow>;
        // Each group as "key:text" so one comparison covers both.
        auto texts = [](const G& groups) {
            QStringList out;
            for (const auto& g : groups)
                out << g.key + QLatin1Char(':') + g.text;
            return out;
        };
        QCOMPARE(texts(GroupDescriptions(descriptions(QStringLiteral("TM900 High Power"), QVariant()))),
                 (QStringList{"u1-txt:Тяговая шина для тракторов", "u4-txt:Для лесных работ"}));
        QCOMPARE(texts(GroupDescriptions(descriptions(QStringLiteral("O'Neil"), QVariant()))),
                 QStringList{"u3-txt:Для самосвалов"});
        QVERIFY(descriptions(QStringLiteral("Twin"), QVariant()).isEmpty()); // empty texts are left out
        // XM108's text is found only with narchive=1, matching the sizes rule.
        QVERIFY(descriptions(QStringLiteral("XM108"), QVariant()).isEmpty());
        QCOMPARE(texts(GroupDescriptions(descriptions(QStringLiteral("XM108"), 1))),
                 QStringList{"u1-txt:Старая шина"});
    }

    // Maker numbers decide the placeholder picture when the pattern has no picture of its own.
    void patternPicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maker");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QSize>("size");
        using K = PatternPicture::Kind;
        QTest::newRow("stored png") << "Optitrac DT812" << 3 << int(K::Stored) << QString() << QSize(5, 4);
        QTest::newRow("apostrophe in pattern and picture name")
            << "O'Neil" << 3 << int(K::Stored) << QString() << QSize(5, 4);
        // The empty gif still counts as stored, and decodes to an empty image.
        QTest::newRow("empty gif") << "Nokian's TRI 2" << 6 << int(K::Stored) << QString() << QSize();
        QTest::newRow("upper-case JPG keeps previous")
            << "Upper" << 2 << int(K::KeepPrevious) << QString() << QSize();
        // A picture name with no p_images row falls back to the T placeholder for maker 2.
        QTest::newRow("name without p_images row")
            << "TM900 High Power" << 2 << int(K::Placeholder) << "picture/no_pic_T.jpg" << QSize();
        QTest::newRow("no name, Michelin")
            << "XM108" << 4 << int(K::Placeholder) << "picture/no_pic_M.jpg" << QSize();
        QTest::newRow("no name, Belshina")
            << "Бел-89" << 5 << int(K::Placeholder) << "picture/no_pic_B.jpg" << QSize();
        // A pattern absent from the catalogue also gets a placeholder, chosen by maker 7 alone.
        QTest::newRow("no pattern row, maker 7")
            << "Nothing" << 7 << int(K::Placeholder) << "picture/no_pic_T.jpg" << QSize();
    }
    // Kind and placeholder file are always compared; decoded size only for stored pictures.
    void patternPicture() {
        QFETCH(QString, name);
        QFETCH(int, maker);
        QFETCH(int, kind);
        QFETCH(QString, placeholder);
        QFETCH(QSize, size);
        const PatternPicture p = ResolvePatternPicture(*m_db, PatternKey(name), maker);
        QCOMPARE(int(p.kind), kind);
        QCOMPARE(p.placeholderFile, placeholder);
        // A null QImage has size 0 by 0 while QSize() is invalid, so an invalid expected size
        // becomes QSize(0, 0).
        if (p.kind == PatternPicture::Kind::Stored)
            QCOMPARE(DecodePatternPicture(p.bytes, p.format, p.name).size(),
                     size.isValid() ? size : QSize(0, 0));
    }
};

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestBrowserDb)
#include "tst_browser_db.moc"
