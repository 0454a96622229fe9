#include "RegionFromBitmap.h"

#include <QList>
#include <QRect>

namespace {

struct Run {
    int left;
    int right; // one past the last pixel
    bool operator==(const Run&) const = default;
};

void RunsOfRow(const QRgb* row, int width, QRgb wanted, QList<Run>& runs) {
    runs.clear();
    int x = 0;
    while (x < width) {
        while (x < width && (row[x] & RGB_MASK) != wanted)
            ++x;
        if (x == width)
            break;
        const int left = x;
        while (x < width && (row[x] & RGB_MASK) == wanted)
            ++x;
        runs.append({left, x});
    }
}

} // namespace

std::optional<QRegion> RegionFromBitmap(const QImage& image, const QColor& colour) {
    // Whole scan lines of one 32-bit format (a shallow copy when the image already has it); a format with
    // alpha keeps its colours unpremultiplied so that the alpha can be ignored.
    const QImage pixels =
        image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QRgb wanted = colour.rgb() & RGB_MASK;
    const int width = pixels.width();

    // Rows with the same runs share one band of rectangles. The bands come out sorted top to bottom and left
    // to right without overlaps, which is the form QRegion::setRects takes as it is, so the region is built
    // in one step instead of one union per run.
    QList<QRect> rects;
    QList<Run> band;
    QList<Run> runs;
    int bandTop = 0;
    const auto closeBand = [&](int bottom) {
        for (const Run& r : band)
            rects.append(QRect(r.left, bandTop, r.right - r.left, bottom - bandTop));
    };
    for (int y = 0; y < pixels.height(); ++y) {
        RunsOfRow(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), width, wanted, runs);
        if (runs == band)
            continue;
        closeBand(y);
        band.swap(runs);
        bandTop = y;
    }
    closeBand(pixels.height());

    if (rects.isEmpty())
        return std::nullopt;
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}
