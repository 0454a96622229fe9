/*
 * Tests the pure helpers behind a tyre pattern's detail view: SQL fragments and statements,
 * display texts, grouping of description rows, logo and picture lookups, picture decoding,
 * choosing a side picture and fitting the maker picture. Data-driven slots pair a `_data` table
 * with a slot that fetches one row, so each case reports under its own row name. The equality
 * operator and `QTest::toString` specialisation below let `QCOMPARE` compare group lists and print
 * them readably when a case fails.
 */
#include "common/Errors.h"
#include "tyres/PatternDetails.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Rows = QVector<DescriptionRow>;
using Groups = QVector<DescriptionGroupRow>;
// Registering both vector types lets them be used as `QTest` data columns and fetched with
// `QFETCH`.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(Groups)

bool operator==(const DescriptionGroupRow& a, const DescriptionGroupRow& b) {
    // Only key and text are compared, which is all `QCOMPARE` needs to check `GroupDescriptions`
    // output.
    return a.key == b.key && a.text == b.text;
}

namespace QTest {
// Prints groups as "key:text" joined by " / ", with each CRLF shown as "|", so a failing case
// stays on one line of test output.
template <> char* toString(const Groups& groups) {
    QStringList parts;
    for (const auto& g : groups)
        parts << g.key + QLatin1Char(':') +
                     QString(g.text).replace(QLatin1String("\r\n"), QLatin1String("|"));
    // `QTest` frees the returned string with `delete[]`, which is why it is copied with `qstrdup`
    // rather than returned from a temporary.
    return qstrdup(parts.join(QLatin1String(" / ")).toUtf8().constData());
}
} // namespace QTest

class TestPatternDetails final : public QObject {
    Q_OBJECT
private slots:
    void keysAndArchive() {
        // An apostrophe survives unchanged in the key, and a null variant gives an empty key.
        QCOMPARE(PatternKey(QStringLiteral("Nokian's TRI 2")), QStringLiteral("Nokian's TRI 2"));
        QCOMPARE(PatternKey(QVariant()), QString());
        // A null archive value must become "is null", because "= null" never matches a row in SQL.
        QCOMPARE(ArchiveMatchSql(QVariant()), QStringLiteral(" and narchive is null"));
        QCOMPARE(ArchiveMatchSql(1), QStringLiteral(" and narchive=1"));
        // Only a leading asterisk marks a discontinued name; an empty name or an asterisk
        // elsewhere does not.
        QVERIFY(IsDiscontinuedName(QStringLiteral("*XM108")));
        QVERIFY(!IsDiscontinuedName(QString()));
        QVERIFY(!IsDiscontinuedName(QStringLiteral("XM*")));
    }

    void rowTexts() {
        // The parts are joined with single spaces and the trailing spaces of the markings are
        // kept, not trimmed.
        QCOMPARE(SizeOrderText(QStringLiteral("Nokian"), QStringLiteral("TRI 2"),
                               QStringLiteral("315/80R22.5"), QStringLiteral("156L   M+S ")),
                 QStringLiteral("Nokian TRI 2 315/80R22.5 156L   M+S "));
        // Ampersands pass through as they are, with no doubling or removal.
        QCOMPARE(PatternHeading(QStringLiteral("A&B"), QStringLiteral("X&&Y")), QStringLiteral("A&B X&&Y"));
        const QLocale comma(QLocale::Russian, QLocale::Russia);
        const QLocale point(QLocale::English, QLocale::UnitedStates);
        // One decimal, with the separator taken from the given locale.
        QCOMPARE(DiameterDisplay(24.0, comma), QStringLiteral("24,0"));
        QCOMPARE(DiameterDisplay(24.0, point), QStringLiteral("24.0"));
        // 15.3f widened to double is slightly off 15.3; the one-decimal format must still give
        // "15,3".
        QCOMPARE(DiameterDisplay(double(15.3f), comma), QStringLiteral("15,3"));
        QCOMPARE(DiameterDisplay(QVariant(), comma), QString());
    }

    void groupKey_data() {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("key");
        // Each loop lists the categories the tests expect to share one group key.
        for (int c : {1, 2, 5, 9, 13, 16, 20})
            QTest::addRow("%d", c) << c << "u1-txt";
        for (int c : {4, 10, 14, 17, 21})
            QTest::addRow("%d", c) << c << "u2-txt";
        QTest::addRow("11") << 11 << "u3-txt";
        for (int c : {3, 19})
            QTest::addRow("%d", c) << c << "u4-txt";
        for (int c : {12, 15, 18})
            QTest::addRow("%d", c) << c << "u5-txt";
        // These categories have no group and must give an empty key.
        for (int c : {0, 6, 7, 8, 22})
            QTest::addRow("%d outside", c) << c << QString();
    }
    void groupKey() {
        QFETCH(int, category);
        QFETCH(QString, key);
        QCOMPARE(DescrGroupKey(category), key);
    }

    void grouping_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Groups>("groups");
        const QString gap = QStringLiteral("\r\n\r\n");
        QTest::newRow("empty") << Rows{} << Groups{};
        // Texts are trimmed and joined in one group with a blank line, as CRLF CRLF, between them.
        QTest::newRow("two texts in one group, trimmed")
            << Rows{{1, QStringLiteral("  A ")}, {2, QStringLiteral("B")}}
            << Groups{{QStringLiteral("u1-txt"), QStringLiteral("A") + gap + QStringLiteral("B")}};
        // The second text trims to the same "A" as the first, so it is dropped.
        QTest::newRow("same text twice in a row shown once")
            << Rows{{1, QStringLiteral("A")}, {2, QStringLiteral("A ")}}
            << Groups{{QStringLiteral("u1-txt"), QStringLiteral("A")}};
        // The third "A" differs from the "B" just before it, so it is kept even though "A" already
        // appeared in the group.
        QTest::newRow("repeat compared with the text just before only")
            << Rows{{1, QStringLiteral("A")}, {1, QStringLiteral("B")}, {2, QStringLiteral("A")}}
            << Groups{{QStringLiteral("u1-txt"),
                       QStringLiteral("A") + gap + QStringLiteral("B") + gap + QStringLiteral("A")}};
        // Categories 1 and 5 share a key but are split by category 3, so their key yields two
        // separate groups.
        QTest::newRow("interleaved categories give a group twice")
            << Rows{{1, QStringLiteral("A")}, {3, QStringLiteral("F")}, {5, QStringLiteral("A")}}
            << Groups{{QStringLiteral("u1-txt"), QStringLiteral("A")},
                      {QStringLiteral("u4-txt"), QStringLiteral("F")},
                      {QStringLiteral("u1-txt"), QStringLiteral("A")}};
        // Category 6 has no key: its text is dropped and does not split the group, so the texts of
        // categories 1 and 9 merge.
        QTest::newRow("category without group left out")
            << Rows{{1, QStringLiteral("A")}, {6, QStringLiteral("X")}, {9, QStringLiteral("B")}}
            << Groups{{QStringLiteral("u1-txt"), QStringLiteral("A") + gap + QStringLiteral("B")}};
    }
    void grouping() {
        QFETCH(Rows, rows);
        QFETCH(Groups, groups);
        QCOMPARE(GroupDescriptions(rows), groups);
    }

    void brandLogo_data() {
        QTest::addColumn<QVariant>("brand");
        QTest::addColumn<QString>("logo");
        QTest::newRow("2") << QVariant(2) << "imgFulda";
        QTest::newRow("3") << QVariant(3) << "imgSAVA";
        QTest::newRow("4") << QVariant(4) << "imgMasterSolid";
        QTest::newRow("5") << QVariant(5) << "imgRota";
        QTest::newRow("7") << QVariant(7) << "imgElite";
        QTest::newRow("8") << QVariant(8) << "imgOrca";
        QTest::newRow("9") << QVariant(9) << "imgDunlop";
        QTest::newRow("10") << QVariant(10) << "imgMaximo";
        QTest::newRow("0") << QVariant(0) << QString();
        QTest::newRow("1") << QVariant(1) << QString();
        QTest::newRow("6") << QVariant(6) << QString();
        QTest::newRow("11") << QVariant(11) << QString();
        QTest::newRow("null") << QVariant() << QString();
    }
    void brandLogo() {
        QFETCH(QVariant, brand);
        QFETCH(QString, logo);
        QCOMPARE(BrandLogoName(brand), logo);
        // A non-empty logo name must also appear in `BrandLogoNames`, so the two lookups cannot
        // drift apart.
        QVERIFY(logo.isEmpty() || BrandLogoNames().contains(logo));
    }

    // A name reaches the engine as the statement's value, never as its text.
    void pictureStatementsBindTheName() {
        const QString pattern = QStringLiteral("O'Neil"), picture = QStringLiteral("o'neil.jpg");
        // Both pattern-name statements must carry the name only as a bound value with a single
        // placeholder.
        for (const SqlStatement& s : {PictureFileNameSql(pattern), StoredPictureSql(pattern)}) {
            QCOMPARE(s.values, QVariantList{pattern});
            // Checking for "Neil" rules out the name being embedded in the text, whether quoted or
            // escaped.
            QVERIFY(!s.text.contains(QLatin1String("Neil")) && s.text.count(QLatin1Char('?')) == 1);
        }
        for (const SqlStatement& s : {PictureCountSql(picture), PictureBytesSql(picture)}) {
            QCOMPARE(s.values, QVariantList{picture});
            // The picture name is lower case, so "neil" is the part that must not appear in the
            // text.
            QVERIFY(!s.text.contains(QLatin1String("neil")) && s.text.count(QLatin1Char('?')) == 1);
        }
    }

    void pictureFormat_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::newRow("bmp") << "a.bmp" << int(PictureFormat::Bmp);
        QTest::newRow("gif") << "a.gif" << int(PictureFormat::Gif);
        QTest::newRow("png") << "a.b.png" << int(PictureFormat::Png);
        QTest::newRow("jpg") << "dir/a.jpg" << int(PictureFormat::Jpg);
        // The extension is matched case-sensitively, and "jpeg" is not "jpg", so both fall back to
        // `KeepPrevious`.
        QTest::newRow("upper JPG") << "a.JPG" << int(PictureFormat::KeepPrevious);
        QTest::newRow("jpeg") << "a.jpeg" << int(PictureFormat::KeepPrevious);
        QTest::newRow("no extension") << "a" << int(PictureFormat::KeepPrevious);
        // Only the last path component's extension counts; a dot inside a folder name gives
        // nothing.
        QTest::newRow("dot only in folder") << "a.jpg/b" << int(PictureFormat::KeepPrevious);
        // A name made only of an extension still counts as that format.
        QTest::newRow("bare extension") << ".png" << int(PictureFormat::Png);
    }
    void pictureFormat() {
        QFETCH(QString, name);
        QFETCH(int, format);
        QCOMPARE(int(PictureFormatOf(name)), format);
    }

    void placeholder_data() {
        QTest::addColumn<int>("maker");
        QTest::addColumn<QString>("file");
        QTest::newRow("Trelleborg") << 2 << "picture/no_pic_T.jpg";
        QTest::newRow("Goodyear") << 3 << "picture/no_pic_G.jpg";
        QTest::newRow("Michelin") << 4 << "picture/no_pic_M.jpg";
        QTest::newRow("Belshina") << 5 << "picture/no_pic_B.jpg";
        QTest::newRow("Nokian") << 6 << "picture/no_pic_N.jpg";
        // Makers not listed map to the same placeholder as maker 2, as 7 and 0 show.
        QTest::newRow("7") << 7 << "picture/no_pic_T.jpg";
        QTest::newRow("0") << 0 << "picture/no_pic_T.jpg";
    }
    void placeholder() {
        QFETCH(int, maker);
        QFETCH(QString, file);
        QCOMPARE(PlaceholderFile(maker), file);
    }

    void decodePicture() {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        // Each format is written with Qt's own encoder and must decode back to the 4x3 size.
        for (auto [format, name] :
             {std::pair{PictureFormat::Png, "PNG"}, std::pair{PictureFormat::Bmp, "BMP"},
              std::pair{PictureFormat::Jpg, "JPG"}}) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(image.save(&buffer, name));
            QCOMPARE(DecodePatternPicture(bytes, format, QStringLiteral("x")).size(), QSize(4, 3));
        }
        // Empty bytes give a null image rather than an error.
        QVERIFY(DecodePatternPicture(QByteArray(), PictureFormat::Gif, QStringLiteral("empty.gif")).isNull());
        // Bytes that are not a picture throw `ECatalogError` instead of giving a null image.
        QVERIFY_THROWS_EXCEPTION(ECatalogError, DecodePatternPicture("not a picture", PictureFormat::Png,
                                                                     QStringLiteral("bad.png")));
    }

    void sidePicture() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.path() + QLatin1Char('/');
        const QString folder = program + QStringLiteral("picture/Nokian/");
        // A directory named "sub.jpg" checks that folders are not taken as candidates despite
        // their name.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("sub.jpg")));
        for (const char* name : {"a.jpg", "B.JPG", ".hidden.jpg", "c.png", "Thumbs.db", "d.jpeg"}) {
            QFile f(folder + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList candidates = SidePictureCandidates(folder);
        candidates.sort();
        // Hidden files and an upper-case ".JPG" are candidates; ".png", ".jpeg" and other files
        // are not. The default case-sensitive sort puts '.' before 'B' before 'a'.
        QCOMPARE(candidates, (QStringList{QStringLiteral(".hidden.jpg"), QStringLiteral("B.JPG"),
                                          QStringLiteral("a.jpg")}));

        // Every candidate can be chosen; nothing else is.
        QRandomGenerator random(42);
        QSet<QString> chosen;
        // With three candidates and a fixed seed, 200 draws are enough for the result to be
        // deterministic and to reach every candidate.
        for (int i = 0; i < 200; ++i)
            chosen.insert(ChooseSidePicture(program, QStringLiteral("Nokian"), &random));
        QSet<QString> expected;
        for (const QString& name : candidates)
            expected.insert(folder + name);
        QCOMPARE(chosen, expected);

        // A maker with no folder of its own gets this fixed fallback path, which is returned even
        // though the file does not exist in the temporary folder.
        QCOMPARE(ChooseSidePicture(program, QStringLiteral("Belshina"), &random),
                 program + QStringLiteral("picture/Goodyear/DT812_02.jpg"));
    }

    void fitMakerPicture_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QRect>("rect");
        // The height fills the panel: 400 * 261 / 300 = 348 wide, then x = (500 - 348) / 2 = 76.
        QTest::newRow("400x300 in 261 high") << QSize(400, 300) << QSize(500, 261) << QRect(76, 0, 348, 261);
        // The same 348 width in a 300-wide panel centres to x = (300 - 348) / 2 = -24, so the
        // picture is cropped equally on both sides rather than shrunk.
        QTest::newRow("wider than the panel")
            << QSize(400, 300) << QSize(300, 261) << QRect(-24, 0, 348, 261);
        // 3 * 5 / 2 = 7.5 -> 8; (20 - 8) / 2 = 6
        QTest::newRow("width tie to even up") << QSize(3, 2) << QSize(20, 5) << QRect(6, 0, 8, 5);
        // 5 * 5 / 2 = 12.5 -> 12; (21 - 12) / 2 = 4.5 -> 4
        QTest::newRow("ties to even down") << QSize(5, 2) << QSize(21, 5) << QRect(4, 0, 12, 5);
        // An empty picture gives a null rectangle instead of a division by zero height.
        QTest::newRow("nothing loaded") << QSize(0, 0) << QSize(200, 100) << QRect();
    }
    void fitMakerPicture() {
        QFETCH(QSize, picture);
        QFETCH(QSize, panel);
        QFETCH(QRect, rect);
        QCOMPARE(FitMakerPicture(picture, panel), rect);
    }
};

// Runs without a GUI application object, since only images and strings are used, not widgets.
QTEST_GUILESS_MAIN(TestPatternDetails)
#include "tst_pattern_details.moc"
