#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>

#include <optional>

// The region made of all pixels whose colour is exactly `colour` (red, green and blue; a bitmap carries no
// alpha, so alpha is ignored). Runs of matching pixels in a row are united into one region; none when no
// pixel matches.
std::optional<QRegion> RegionFromBitmap(const QImage& image, const QColor& colour);
