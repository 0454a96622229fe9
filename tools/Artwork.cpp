/*
 * Draws the catalogue's pictures with QPainter into fixed-size QImages and turns any QImage into
 * file bytes. The tread and maker pictures seed a QRandomGenerator from their names, and the
 * drawing helpers take their values from it in order. The icon functions paint onto transparent
 * ARGB images; the others paint opaque RGB32 images whose every pixel is covered by the first
 * fill. Encode picks the writer by file extension: GIF goes through giflib in encodeGif, which
 * flattens the image, quantises it to a palette and streams the bytes into a QByteArray; every
 * other format goes through QImage::save.
 */
#include "Artwork.h"

#include "artwork/Paint.h"
#include "artwork/Scenes.h"
#include "artwork/TreadModel.h"
#include "artwork/TreadRenderer.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <algorithm>
#include <vector>

#include <gif_lib.h>

using namespace Artwork::Internal;

namespace {

// ---------------------------------------------------------------------------------------------------------
// GIF output: Qt reads GIF but has no writer, so giflib writes it; its median-cut quantiser makes the
// palette.

int writeToByteArray(GifFileType* gif, const GifByteType* data, int length) {
    // UserData is the QByteArray that encodeGif hands to EGifOpen; returning the full length tells
    // giflib every byte was taken.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

QByteArray encodeGif(const QImage& source) {
    // RGB888 stores three bytes per pixel in R, G, B order, which the split into planes below
    // depends on.
    QImage flat(source.size(), QImage::Format_RGB888);
    flat.fill(Qt::white); // GIF has no partial transparency: flatten onto white
    {
        QPainter p(&flat);
        p.drawImage(0, 0, source);
    }
    const int w = flat.width(), h = flat.height();
    // An empty image gives empty bytes, the same result as any encoding failure.
    if (w <= 0 || h <= 0)
        return {};
    // Four parallel planes with one byte per pixel: the quantiser reads the three colour planes
    // and writes each pixel's palette index into indices.
    std::vector<GifByteType> red(size_t(w) * h), green(red.size()), blue(red.size()), indices(red.size());
    for (int y = 0; y < h; ++y) {
        const uchar* line = flat.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Pixels are laid out row by row, so in a 201-pixel-wide image pixel (3, 2) lands at 2
            // * 201 + 3 = 405.
            const size_t i = size_t(y) * w + x;
            red[i] = line[3 * x];
            green[i] = line[3 * x + 1];
            blue[i] = line[3 * x + 2];
        }
    }
    // Zero-initialised because the colour map below is always built with 256 entries, including
    // any the quantiser does not fill.
    GifColorType palette[256] = {};
    int paletteSize = 256;
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &paletteSize, red.data(), green.data(), blue.data(),
                          indices.data(), palette) == GIF_ERROR)
        return {};
    ColorMapObject* map = GifMakeMapObject(256, palette);
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, writeToByteArray, &error);
    if (!gif || !map) {
        GifFreeMapObject(map);
        return {};
    }
    // True selects the GIF89 header.
    EGifSetGifVersion(gif, true);
    // Eight bits of colour resolution, background index 0 and the quantised map as the global map;
    // the image descriptor is not interlaced and has no local map, so every line uses the global
    // one. Lines are written top to bottom and writing stops at the first failure.
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, indices.data() + size_t(y) * w, w) == GIF_OK;
    // Closed even after a failed write, so the handle is released; a failed close also makes the
    // result empty.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    GifFreeMapObject(map);
    return ok ? bytes : QByteArray();
}

} // namespace

namespace Artwork {

// The same generator feeds makeTyre and then renderTyre, so swapping or adding calls that draw
// from it changes the picture drawn for a name.
QImage TreadPicture(const QString& patternName, const QString& makerName) {
    QRandomGenerator rng(seedOf(patternName));
    const MakerStyle style = styleFor(makerName);
    QImage img(201, 215, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Studio backdrop with a hint of the maker's colour towards the floor.
    QLinearGradient back(0, 0, 0, img.height());
    // Opaque RGB32 with undefined initial contents: this gradient must cover the whole image
    // before anything else is drawn.
    back.setColorAt(0, QColor(248, 249, 250));
    back.setColorAt(0.72, mix(QColor(222, 225, 230), style.secondary, 0.08));
    back.setColorAt(1, mix(QColor(196, 200, 206), style.primary, 0.12));
    p.fillRect(img.rect(), back);
    // A white highlight near the upper left, alpha 120 at its centre fading to zero at radius 160.
    QRadialGradient glow(QPointF(70, 60), 160);
    glow.setColorAt(0, QColor(255, 255, 255, 120));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);

    const TyreModel model = makeTyre(rng, patternName);
    renderTyre(p, model, QRectF(12, 10, 177, 188), makerName, patternName, rng);
    p.setPen(Qt::NoPen);
    p.setBrush(style.primary);
    // A three-pixel strip in the maker's colour along the bottom edge, rows 212 to 214 of 215.
    p.drawRect(QRectF(0, img.height() - 3, img.width(), 3));
    return img;
}

QImage Placeholder(QChar letter, const QString& makerName) {
    // The letter goes to styleFor as well, so the colours come from the letter as well as the
    // maker name.
    const MakerStyle style = styleFor(makerName, letter);
    QImage img(201, 215, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient back(0, 0, 0, img.height());
    back.setColorAt(0, style.primary.lighter(125));
    back.setColorAt(1, style.primary.darker(160));
    p.fillRect(img.rect(), back);
    // The maker's name on a band at the top, the letter as a large watermark.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRect(QRectF(0, 0, img.width(), 30));
    p.setBrush(style.accent);
    p.drawRect(QRectF(0, 30, img.width(), 2));
    p.setPen(style.accent);
    p.setFont(uiFont(15));
    p.drawText(QRectF(0, 0, img.width(), 30), Qt::AlignCenter,
               makerName.isEmpty() ? QString(letter) : makerName);
    p.setPen(QColor(255, 255, 255, 28));
    p.setFont(uiFont(150));
    p.drawText(QRectF(0, 20, img.width(), 190), Qt::AlignCenter, QString(letter));
    // A grey tyre silhouette.
    drawSideWheel(p, QPointF(100.5, 110), 56, 0.5, QColor(150, 152, 156), 22, 0.12, QColor(120, 122, 126));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(QRectF(30, 176, 141, 26), 13, 13);
    p.setPen(Qt::white);
    p.setFont(uiFont(14));
    p.drawText(QRectF(30, 176, 141, 26), Qt::AlignCenter, QStringLiteral("Фото нет"));
    return img;
}

QImage MakerPicture(const QString& makerName, int index) {
    const MakerStyle style = styleFor(makerName);
    const Scene scene = sceneFor(makerName, index);
    // The index enters the seed, so each of a maker's scenes gets its own sequence, for example
    // "Goodyear#3" for index 3.
    QRandomGenerator rng(seedOf(makerName + QLatin1Char('#') + QString::number(index)));

    QImage img(400, 300, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawScene(p, scene, style, 262, makerName, rng);
    // The maker's badge in the corner.
    p.setFont(uiFont(16));
    // The badge grows with the name: its text advance plus 12 pixels of padding on each side; the
    // accent line below is inset 6 pixels at each end.
    const double w = QFontMetricsF(p.font()).horizontalAdvance(makerName) + 24;
    p.setPen(Qt::NoPen);
    p.setBrush(style.primary);
    p.drawRoundedRect(QRectF(10, 10, w, 30), 6, 6);
    p.setBrush(style.accent);
    p.drawRect(QRectF(16, 35, w - 12, 2));
    p.setPen(style.accent);
    p.drawText(QRectF(10, 8, w, 30), Qt::AlignCenter, makerName);
    return img;
}

QImage BrandLogo(const QString& name, int width, int height) {
    const MakerStyle style = styleFor(name);
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(style.primary);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(style.accent);
    p.drawRect(QRectF(0, height - 2, width, 2));
    // The text height follows the logo height, so the default 17 pixels gives an 11.9 font.
    QFont f = uiFont(height * 0.7);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // Inset 2 pixels on each side and raised by 1, so the capitals sit above the 2-pixel accent
    // line at the bottom.
    p.drawText(QRectF(2, -1, width - 4, height), Qt::AlignCenter, name.toUpper());
    return img;
}

QImage MakerButton(const QString& makerName) {
    const MakerStyle style = styleFor(makerName);
    QImage img(60, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawSideWheel(p, QPointF(30, 30), 28, 0.5, QColor(190, 190, 195), 18, 0.14);
    const QRectF band(1, 23, 58, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(style.primary);
    p.drawRoundedRect(band, 3, 3);
    p.setPen(style.accent);
    p.setFont(uiFont(9));
    p.drawText(band, Qt::AlignCenter, makerName);
    return img;
}

QImage AppIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is drawn in a 256-by-256 space and scaled, so a 32-pixel icon uses a factor
    // of 0.125.
    p.scale(size / 256.0, size / 256.0);
    // The catalogue's panel grey as the badge, a drive wheel of an agricultural tyre on it.
    const QColor grey(72, 72, 72);
    QLinearGradient badge(0, 0, 0, 256);
    badge.setColorAt(0, grey.lighter(135));
    badge.setColorAt(1, grey.darker(125));
    p.setPen(QPen(QColor(255, 255, 255, 90), 6));
    p.setBrush(badge);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    // Small icons get fewer, deeper lugs: at 16 pixels twenty lugs blur into a grey ring.
    const int lugs = size <= 24 ? 10 : size <= 48 ? 16 : 22;
    const double depth = size <= 24 ? 0.2 : 0.13;
    drawSideWheel(p, QPointF(128, 128), 104, 0.5, QColor(226, 170, 30), lugs, depth);
    return img;
}

QImage GroupIcon(int group) {
    QImage img(72, 72, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(78, 150, 52), QColor(226, 128, 26), QColor(40, 104, 186),
                              QColor(26, 100, 62), QColor(196, 150, 20)};
    // The clamp keeps the colour index inside the five entries: 0 or below takes the first colour,
    // 6 or above the fifth. The switch below draws any group other than 1 to 4 as the dumper.
    const QColor badge = colours[std::clamp(group, 1, 5) - 1];
    QRadialGradient g(QPointF(28, 24), 46);
    g.setColorAt(0, badge.lighter(140));
    g.setColorAt(1, badge.darker(130));
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.drawEllipse(QPointF(36, 36), 33, 33);

    const QColor ink(255, 255, 255);
    const QColor hole = badge.darker(160);
    // Dark tyre, white hub at half the radius and a hole at 0.18 of it; the brush is left on the
    // hole colour, so callers set the ink again before drawing more shapes.
    auto wheel = [&](double x, double y, double r) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 32));
        p.drawEllipse(QPointF(x, y), r, r);
        p.setBrush(ink);
        p.drawEllipse(QPointF(x, y), r * 0.5, r * 0.5);
        p.setBrush(hole);
        p.drawEllipse(QPointF(x, y), r * 0.18, r * 0.18);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    switch (group) {
    case 1: // tractor
        p.drawPolygon(QPolygonF({QPointF(22, 44), QPointF(24, 18), QPointF(40, 18), QPointF(42, 32),
                                 QPointF(58, 34), QPointF(58, 48), QPointF(22, 48)}));
        p.setBrush(hole);
        p.drawRect(QRectF(27, 22, 10, 10));
        p.setBrush(ink);
        p.drawRect(QRectF(50, 24, 3, 10));
        wheel(28, 46, 13);
        wheel(52, 51, 8);
        break;
    case 2: // forklift
        p.drawRect(QRectF(50, 12, 4, 40));
        p.drawRect(QRectF(54, 44, 12, 3));
        p.drawPolygon(QPolygonF({QPointF(14, 50), QPointF(14, 36), QPointF(22, 36), QPointF(24, 20),
                                 QPointF(40, 20), QPointF(46, 34), QPointF(50, 34), QPointF(50, 50)}));
        p.setBrush(hole);
        p.drawPolygon(QPolygonF({QPointF(27, 24), QPointF(37, 24), QPointF(41, 34), QPointF(27, 34)}));
        wheel(23, 52, 8);
        wheel(44, 52, 8);
        break;
    case 3: // truck
        p.drawRect(QRectF(8, 22, 38, 24));
        p.drawPolygon(
            QPolygonF({QPointF(48, 28), QPointF(58, 28), QPointF(64, 38), QPointF(64, 48), QPointF(48, 48)}));
        p.setBrush(hole);
        p.drawPolygon(QPolygonF({QPointF(51, 31), QPointF(57, 31), QPointF(61, 38), QPointF(51, 38)}));
        wheel(18, 50, 7);
        wheel(34, 50, 7);
        wheel(56, 50, 7);
        break;
    case 4: { // forestry: a fir and a stack of logs
        p.drawPolygon(QPolygonF({QPointF(26, 8), QPointF(40, 26), QPointF(34, 26), QPointF(44, 40),
                                 QPointF(36, 40), QPointF(46, 54), QPointF(6, 54), QPointF(16, 40),
                                 QPointF(8, 40), QPointF(18, 26), QPointF(12, 26)}));
        p.drawRect(QRectF(23, 54, 6, 8));
        const QPointF logs[] = {QPointF(46, 58), QPointF(58, 58), QPointF(52, 48)};
        for (const QPointF& c : logs) {
            p.setBrush(ink);
            p.drawEllipse(c, 6, 6);
            p.setBrush(hole);
            p.drawEllipse(c, 3, 3);
            p.setBrush(ink);
            p.drawEllipse(c, 1.2, 1.2);
        }
        break;
    }
    default: // off-the-road dumper
        p.drawPolygon(QPolygonF({QPointF(6, 22), QPointF(46, 18), QPointF(46, 38), QPointF(14, 40)}));
        p.drawRect(QRectF(12, 38, 50, 8));
        p.drawPolygon(QPolygonF({QPointF(48, 20), QPointF(64, 20), QPointF(64, 38), QPointF(48, 38)}));
        p.setBrush(hole);
        p.drawRect(QRectF(52, 23, 9, 7));
        wheel(22, 48, 11);
        wheel(52, 48, 11);
        break;
    }
    // The painter is ended before the conversion, so the image is no longer being painted; the
    // result is non-premultiplied ARGB32.
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QByteArray Encode(const QImage& image, const QString& fileName) {
    // Matched in lower case, so ".GIF" and ".gif" pick the same writer.
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".gif")))
        return encodeGif(image);
    // Any extension not matched below falls to JPEG at quality 90; PNG and BMP pass -1, which
    // selects Qt's default.
    const char* format = "JPG";
    int quality = 90;
    if (lower.endsWith(QLatin1String(".png"))) {
        format = "PNG";
        quality = -1;
    } else if (lower.endsWith(QLatin1String(".bmp"))) {
        format = "BMP";
        quality = -1;
    }
    // JPEG and BMP hold no alpha channel: a transparent picture goes onto white, not black.
    QImage out = image;
    // Only PNG keeps alpha here: a JPEG or BMP target with an alpha channel is first painted onto
    // a white RGB32 copy.
    if (format[0] != 'P' && image.hasAlphaChannel()) {
        out = QImage(image.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        p.drawImage(0, 0, image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    out.save(&buffer, format, quality);
    return bytes;
}

} // namespace Artwork
