/*
 * Checks RegionFromBitmap against PixelByPixel, a slow reference built one pixel at a time. Small
 * pictures are drawn from rows of '#' and '.', and the region returned for a colour must cover
 * exactly the reference's pixels with rectangles that do not overlap. Further cases check that no
 * exact match, or a null image, gives no region at all, that other colours and image formats work,
 * and that alpha is ignored. The last case checks the splash mask after a BMP round trip against
 * the artwork outline.
 */
#include "RegionFromBitmap.h"
#include "SplashArtwork.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Rows of '#' (the wanted colour) and '.' (white) as an image.
QImage Picture(const QStringList& rows, QRgb mark = qRgb(0, 0, 0), QRgb other = qRgb(255, 255, 255)) {
    // Width comes from the first row, and rows.value(0) is empty for an empty list, so no rows
    // give a null image; every row must be at least as long as the first, since at() reads each
    // row up to that width.
    QImage image(int(rows.value(0).size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows.at(y).at(x) == QLatin1Char('#') ? mark : other);
    return image;
}

// The pixels of exactly the given colour, one by one: the meaning of the region, written the slow way.
QRegion PixelByPixel(const QImage& image, QRgb colour) {
    QRegion region;
    // Converting to RGB32 gives every format the same 0xffRRGGBB values, and RGB_MASK drops alpha
    // on both sides, so only exact red, green and blue match: qRgb(0, 0, 1) never counts as black.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if ((rgb.pixel(x, y) & RGB_MASK) == (colour & RGB_MASK))
                region += QRect(x, y, 1, 1);
    return region;
}

// The symmetric difference is empty exactly when both cover the same pixels, however each region
// is split into rectangles.
bool SameArea(const QRegion& a, const QRegion& b) {
    return a.xored(b).isEmpty();
}

} // namespace

class TestRegionFromBitmap final : public QObject {
    Q_OBJECT
private slots:
    void shapes_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one pixel") << QStringList{"...", ".#.", "..."};
        QTest::newRow("whole picture") << QStringList{"###", "###"};
        QTest::newRow("runs at both row ends") << QStringList{"#..#", "#..#"};
        QTest::newRow("several runs in a row") << QStringList{"#.##.###.#"};
        QTest::newRow("bands that change") << QStringList{"##..", "##..", ".##.", "..##", "..##", "#..#"};
        QTest::newRow("hole in the middle") << QStringList{"#####", "#...#", "#...#", "#####"};
        QTest::newRow("blank rows between") << QStringList{"#..", "...", "...", "..#"};
        QTest::newRow("diagonal") << QStringList{"#...", ".#..", "..#.", "...#"};
    }
    void shapes() {
        QFETCH(QStringList, rows);
        const QImage image = Picture(rows);
        const std::optional<QRegion> region = RegionFromBitmap(image, Qt::black);
        QVERIFY(region);
        QVERIFY2(SameArea(*region, PixelByPixel(image, qRgb(0, 0, 0))), qPrintable(rows.join(u'|')));
        // Rectangles may not overlap: the window system takes them as they are.
        const QList<QRect> rects(region->begin(), region->end());
        // Each pair is checked once, with j starting after i.
        for (qsizetype i = 0; i < rects.size(); ++i)
            for (qsizetype j = i + 1; j < rects.size(); ++j)
                QVERIFY(!rects[i].intersects(rects[j]));
    }

    void noMatchGivesNoRegion_data() {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("all white") << Picture({"...", "..."}) << QColor(Qt::black);
        // A blue of 1 is enough to miss black, so matching is exact and a picture with no match
        // yields std::nullopt rather than an empty region.
        QTest::newRow("almost black is not black")
            << Picture({"#.", ".#"}, qRgb(0, 0, 1)) << QColor(Qt::black);
        QTest::newRow("dark grey is not black") << Picture({"##"}, qRgb(1, 1, 1)) << QColor(Qt::black);
        QTest::newRow("empty image") << QImage() << QColor(Qt::black);
    }
    void noMatchGivesNoRegion() {
        QFETCH(QImage, image);
        QFETCH(QColor, colour);
        QVERIFY(!RegionFromBitmap(image, colour));
    }

    void otherColourAndFormats_data() {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QRgb>("mark");
        QTest::newRow("RGB32 red") << QImage::Format_RGB32 << qRgb(255, 0, 0);
        QTest::newRow("RGB888 black") << QImage::Format_RGB888 << qRgb(0, 0, 0);
        QTest::newRow("indexed black") << QImage::Format_Indexed8 << qRgb(0, 0, 0);
        QTest::newRow("one bit black") << QImage::Format_Mono << qRgb(0, 0, 0);
        QTest::newRow("ARGB32 premultiplied black") << QImage::Format_ARGB32_Premultiplied << qRgb(0, 0, 0);
    }
    void otherColourAndFormats() {
        QFETCH(QImage::Format, format);
        QFETCH(QRgb, mark);
        const QImage source = Picture({"#..#", ".##.", "...."}, mark);
        // The reference is taken from the RGB32 source, so each conversion, including the
        // two-colour Mono one, must keep the marked pixels' colour for the regions to agree.
        const QImage image = source.convertToFormat(format);
        const std::optional<QRegion> region = RegionFromBitmap(image, QColor(mark));
        QVERIFY(region);
        QVERIFY(SameArea(*region, PixelByPixel(source, mark)));
    }

    void alphaIsIgnored() {
        QImage image(2, 1, QImage::Format_ARGB32);
        // Both pixels are fully transparent, yet the black one alone still forms the region, so
        // only colour decides.
        image.setPixel(0, 0, qRgba(0, 0, 0, 0));
        image.setPixel(1, 0, qRgba(255, 255, 255, 0));
        const std::optional<QRegion> region = RegionFromBitmap(image, Qt::black);
        QVERIFY(region);
        QCOMPARE(*region, QRegion(0, 0, 1, 1));
    }

    // The mask that the build writes: read back from BMP bytes as the launcher reads it, its black pixels
    // are the region, and the region is the outline of the artwork.
    void splashMaskRoundTrip() {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The mask is saved and read back as BMP bytes in memory, the same format the launcher
        // reads from disc.
        QVERIFY(DrawSplashMask().save(&buffer, "BMP"));
        const QImage mask = QImage::fromData(bytes, "BMP");
        QCOMPARE(mask.size(), QSize(SplashSize, SplashSize));
        const std::optional<QRegion> region = RegionFromBitmap(mask, Qt::black);
        QVERIFY(region);
        QVERIFY(SameArea(*region, PixelByPixel(mask, qRgb(0, 0, 0))));
        QVERIFY(QRect(0, 0, SplashSize, SplashSize).contains(region->boundingRect()));
        // The shape must span more than nine tenths of the width: at 500 pixels, more than 450.
        QVERIFY(region->boundingRect().width() > SplashSize * 9 / 10);
        const QRectF outline = SplashOutline().boundingRect();
        QVERIFY(qAbs(region->boundingRect().top() - outline.top()) <= 1);
        // QRect::bottom() is top + height - 1, so adding 1 gives the outer edge that the QRectF
        // outline's bottom() measures; one pixel is allowed for rounding.
        QVERIFY(qAbs(region->boundingRect().bottom() + 1 - outline.bottom()) <= 1);
        QVERIFY(!region->contains(QPoint(0, 0))); // corners are cut away
        QVERIFY(region->contains(QPoint(SplashSize / 2, SplashSize / 2)));
    }
};

QTEST_GUILESS_MAIN(TestRegionFromBitmap)
#include "tst_region_from_bitmap.moc"
