/*
 * Tests Artwork, which draws tread pictures, placeholders, maker pictures, group icons and the
 * application icon, and whose Encode picks an image format from a file name. Encode's bytes are
 * decoded with no format hint, so the reader must recognise the format from the content alone. The
 * decoded format, the size and the mean channel error then check the round trip. Other tests
 * compare pictures pixel by pixel, requiring that a picture depends on its inputs and that the
 * same inputs give the same pixels.
 */
#include "Artwork.h"

#include <QBuffer>
#include <QImageReader>
#include <QtTest>
#include <cmath>

namespace {

QImage decode(const QByteArray& bytes, QByteArray* format = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer); // no format hint: the bytes themselves must say what they are
    // The format is taken from the reader before read(), so it is the one the reader detected in
    // the bytes; undecodable bytes give a null image.
    if (format)
        *format = reader.format();
    return reader.read();
}

// Any kind not named here, "icon" included, gives group icon 3.
QImage source(const QString& kind) {
    if (kind == QLatin1String("tread"))
        return Artwork::TreadPicture(QStringLiteral("TM900 High Power"), QStringLiteral("Trelleborg"));
    if (kind == QLatin1String("placeholder"))
        return Artwork::Placeholder(QLatin1Char('G'), QStringLiteral("Goodyear"));
    if (kind == QLatin1String("maker"))
        return Artwork::MakerPicture(QStringLiteral("Nokian"), 0);
    return Artwork::GroupIcon(3);
}

// Mean absolute difference per colour channel over the opaque picture.
double meanDifference(const QImage& a, const QImage& b) {
    // Both are converted to RGB32 so that alpha drops out and the pixels compare as plain colour;
    // the two pictures must be the same size, which the caller checks first.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // The sum is divided by three channels times the pixel count. On a 201 x 215 picture where one
    // channel is off by 255 at every pixel, the result is 85.
    return sum / (3.0 * x.width() * x.height());
}

// Counts a pixel as differing on any change, alpha included, with no tolerance. It walks a's size,
// so b must be at least as large.
double differingShare(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int r = 0; r < a.height(); ++r)
        for (int c = 0; c < a.width(); ++c)
            differing += a.pixel(c, r) != b.pixel(c, r);
    return double(differing) / (a.width() * a.height());
}

} // namespace

class TestArtwork final : public QObject {
    Q_OBJECT

private slots:
    void encodesByExtension_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("format");
        // Png and bmp are lossless, so their rows allow 0; jpeg and the palette-based gif allow
        // some error.
        QTest::addColumn<double>("tolerance"); // mean channel error allowed after the round trip
        for (const char* kind : {"tread", "placeholder", "maker"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::addRow("%s jpg", kind) << k << QStringLiteral("a.jpg") << QByteArray("jpeg") << 6.0;
            QTest::addRow("%s JPG", kind) << k << QStringLiteral("A.JPG") << QByteArray("jpeg") << 6.0;
            QTest::addRow("%s gif", kind) << k << QStringLiteral("a.gif") << QByteArray("gif") << 6.0;
            QTest::addRow("%s GIF", kind) << k << QStringLiteral("a.GIF") << QByteArray("gif") << 6.0;
            // The folder name holds a dot, so the format must come from the file's own extension.
            QTest::addRow("%s png", kind) << k << QStringLiteral("dir.x/a.png") << QByteArray("png") << 0.0;
            QTest::addRow("%s bmp", kind) << k << QStringLiteral("a.bmp") << QByteArray("bmp") << 0.0;
            // An unknown extension and no extension both fall back to jpeg.
            QTest::addRow("%s unknown", kind) << k << QStringLiteral("a.tif") << QByteArray("jpeg") << 6.0;
            QTest::addRow("%s none", kind) << k << QStringLiteral("noextension") << QByteArray("jpeg") << 6.0;
        }
        QTest::addRow("icon png") << QStringLiteral("icon") << QStringLiteral("u1-txt.png")
                                  << QByteArray("png") << 0.0;
        QTest::addRow("icon gif") << QStringLiteral("icon") << QStringLiteral("u1.gif") << QByteArray("gif")
                                  << 8.0;
    }
    void encodesByExtension() {
        QFETCH(QString, kind);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, format);
        QFETCH(double, tolerance);
        const QImage image = source(kind);
        QByteArray found;
        const QImage back = decode(Artwork::Encode(image, fileName), &found);
        QVERIFY2(!back.isNull(), "the bytes do not decode");
        QCOMPARE(found, format);
        QCOMPARE(back.size(), image.size());
        // Icon rows skip this check, so their tolerance is not used.
        if (kind != QLatin1String("icon")) // an icon's transparent corners are compared on their own
            QVERIFY2(meanDifference(image, back) <= tolerance,
                     qPrintable(QStringLiteral("mean error %1").arg(meanDifference(image, back))));
    }

    void gifIsGif89a() {
        const QByteArray bytes = Artwork::Encode(source(QStringLiteral("tread")), QStringLiteral("t.gif"));
        // The first six bytes must be the GIF89a signature.
        QCOMPARE(bytes.left(6), QByteArray("GIF89a"));
    }

    void pngKeepsTransparency() {
        const QImage back = decode(Artwork::Encode(Artwork::GroupIcon(1), QStringLiteral("u1-txt.png")));
        QVERIFY(back.hasAlphaChannel());
        // On a 72 x 72 icon, the corner (0, 0) must stay fully transparent and the centre (36, 36)
        // fully opaque.
        QCOMPARE(qAlpha(back.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(back.pixel(36, 36)), 255);
    }

    void transparencyBecomesWhiteInOpaqueFormats_data() {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("jpg") << QStringLiteral("i.jpg");
        QTest::newRow("bmp") << QStringLiteral("i.bmp");
        QTest::newRow("gif") << QStringLiteral("i.gif");
    }
    void transparencyBecomesWhiteInOpaqueFormats() {
        QFETCH(QString, fileName);
        const QImage back = decode(Artwork::Encode(Artwork::GroupIcon(2), fileName));
        // The icon's corner has no colour to show in jpg, bmp or gif, so it must come out near
        // white. The threshold of 240 leaves room for jpeg's loss.
        const QRgb corner = back.pixel(0, 0);
        QVERIFY2(qRed(corner) > 240 && qGreen(corner) > 240 && qBlue(corner) > 240,
                 qPrintable(QString::number(corner, 16)));
    }

    void picturesHaveTheirPanelSizes() {
        // Tread pictures and placeholders are 201 x 215, maker pictures 400 x 300 for indices 0 to
        // 4, and group icons 1 to 5 are 72 x 72 with alpha.
        QCOMPARE(Artwork::TreadPicture(QStringLiteral("XM108"), QStringLiteral("Michelin")).size(),
                 QSize(201, 215));
        QCOMPARE(Artwork::Placeholder(QLatin1Char('T'), QStringLiteral("Trelleborg")).size(),
                 QSize(201, 215));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(Artwork::MakerPicture(QStringLiteral("Goodyear"), i).size(), QSize(400, 300));
        for (int g = 1; g <= 5; ++g) {
            const QImage icon = Artwork::GroupIcon(g);
            QCOMPARE(icon.size(), QSize(72, 72));
            QVERIFY(icon.hasAlphaChannel());
        }
    }

    void treadPictureIsTheSameForTheSameName() {
        const QString name = QStringLiteral("Nokian's Forest Rider");
        // QImage equality compares pixels, so drawing the same name twice must give identical
        // pictures.
        QCOMPARE(Artwork::TreadPicture(name, QStringLiteral("Nokian")),
                 Artwork::TreadPicture(name, QStringLiteral("Nokian")));
    }

    void treadPicturesDifferBetweenNames_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // Each row changes a name only a little, the last one only in letter case, and the picture
        // must still change.
        QTest::newRow("related names") << QStringLiteral("TM800") << QStringLiteral("TM900 High Power");
        QTest::newRow("one character") << QStringLiteral("Бел-89") << QStringLiteral("Бел-90");
        QTest::newRow("same family") << QStringLiteral("KMAX S") << QStringLiteral("KMAX D");
        QTest::newRow("case") << QStringLiteral("xmcl") << QStringLiteral("XMCL");
    }
    void treadPicturesDifferBetweenNames() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        const QImage a = Artwork::TreadPicture(first, QStringLiteral("Goodyear"));
        const QImage b = Artwork::TreadPicture(second, QStringLiteral("Goodyear"));
        // More than the lettering: the tyre itself must change.
        QVERIFY2(differingShare(a, b) > 0.1, qPrintable(QString::number(differingShare(a, b))));
    }

    void placeholdersDifferByMaker() {
        const QImage t = Artwork::Placeholder(QLatin1Char('T'), QStringLiteral("Trelleborg"));
        const QImage b = Artwork::Placeholder(QLatin1Char('B'), QStringLiteral("Belshina"));
        // Different makers and letters must change more than 30 % of the pixels.
        QVERIFY(differingShare(t, b) > 0.3);
    }

    void makerPicturesVaryWithIndex() {
        const QImage first = Artwork::MakerPicture(QStringLiteral("Michelin"), 0);
        for (int i = 1; i < 5; ++i)
            QVERIFY2(differingShare(first, Artwork::MakerPicture(QStringLiteral("Michelin"), i)) > 0.2,
                     qPrintable(QString::number(i)));
    }

    void appIconFillsItsSize_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d", size) << size;
    }
    void appIconFillsItsSize() {
        QFETCH(int, size);
        const QImage icon = Artwork::AppIcon(size);
        QCOMPARE(icon.size(), QSize(size, size));
        // Rounded badge: the corners stay see-through, the wheel in the middle is solid.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(size - 1, size - 1)), 0);
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
        // The point a quarter of the way above the centre must be opaque, e.g. (8, 2) at size 16,
        // so the wheel reaches near the top edge.
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 8)), 255);
    }

    void groupIconsDiffer() {
        // Every pair of the five icons is compared once, ten pairs in all.
        for (int a = 1; a <= 5; ++a)
            for (int b = a + 1; b <= 5; ++b)
                QVERIFY2(Artwork::GroupIcon(a) != Artwork::GroupIcon(b),
                         qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
    }
};

// Runs every private slot; each _data slot first feeds rows to the test of the same name.
QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
