#pragma once

#include <QImage>
#include <QPainterPath>

// The splash picture and its mask share one outline: a big tyre standing on a name plate, 500 x 500.
inline constexpr int SplashSize = 500;

QPainterPath SplashOutline();

// Black inside the outline, white elsewhere, two colours only (written as the launcher's mask bitmap).
QImage DrawSplashMask();

// The splash picture; needs a QGuiApplication for its texts.
QImage DrawSplashArtwork();
