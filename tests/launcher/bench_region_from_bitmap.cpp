// Times RegionFromBitmap on 500 x 500 masks; not a test. Target: under 5 ms for the splash mask.
#include "RegionFromBitmap.h"
#include "SplashArtwork.h"

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double MedianMs(const QImage& image) {
    std::vector<double> times;
    for (int i = 0; i < 51; ++i) {
        QElapsedTimer clock;
        clock.start();
        const std::optional<QRegion> region = RegionFromBitmap(image, Qt::black);
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (!region)
            return -1;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    const QImage mask = DrawSplashMask();
    // The worst case: every row differs and holds the most runs.
    QImage stripes(SplashSize, SplashSize, QImage::Format_RGB32);
    for (int y = 0; y < SplashSize; ++y)
        for (int x = 0; x < SplashSize; ++x)
            stripes.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    std::printf("splash mask 500x500 (1 bit): %.3f ms median\n", MedianMs(mask));
    std::printf("checkerboard 500x500:        %.3f ms median\n", MedianMs(stripes));
    return 0;
}
