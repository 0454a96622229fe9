#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures of the catalogue, drawn by our own code.
namespace Artwork {

// The tread picture of a pattern, distinct per name (the name seeds the drawing).
QImage TreadPicture(const QString& patternName, const QString& makerName);
// "picture/no_pic_<letter>.jpg": the maker's placeholder shown when a pattern has no stored picture.
QImage Placeholder(QChar letter, const QString& makerName);
// Side pictures of a maker (a machine on its tyres), index selects one of several scenes.
QImage MakerPicture(const QString& makerName, int index);
// "buttons/u<group>-txt.png", group 1..5: agricultural, industrial, truck, forestry, off-the-road.
QImage GroupIcon(int group);
// A brand logo: the name in capitals on a band of the brand's colour (width × height pixels).
QImage BrandLogo(const QString& name, int width = 94, int height = 17);
// A maker's button picture for the filter bar (60 × 60): a tyre with the maker's name across it.
QImage MakerButton(const QString& makerName);
// The programs' icon for menus and window lists: a square picture of size x size pixels, transparent round
// the badge. Drawn for each size rather than scaled, so the small ones keep clear shapes.
QImage AppIcon(int size);

// The bytes of a picture in the format its file extension names (".jpg", ".gif", ".png", ".bmp", any case);
// an unknown extension gives JPEG bytes.
QByteArray Encode(const QImage& image, const QString& fileName);

} // namespace Artwork
