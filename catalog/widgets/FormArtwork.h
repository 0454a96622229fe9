#pragma once

#include <QPixmap>
#include <QString>
#include <QVector>

// The pictures of the catalogue's windows, drawn by our own code.
namespace FormArtwork {

// Image5: the title banner with the dealer's name (61 high).
QPixmap TitlePicture(int width = 1000, int height = 61, const QString& dealer = QStringLiteral("Кальверо"));
// Image4: the dealer's emblem at the right of the title bar (61 × 61): the initial of its name on a tyre.
QPixmap TitleLogo(int size = 61, const QString& dealer = QStringLiteral("Кальверо"));
// Image6: the tyre drawing of the size filters; its lettering names the rim diameter (above) and the tread
// width (below), and the two lists sit at SizeListPlaces().
QPixmap SizesPicture();
struct SizeListPlaces {
    QPoint diameter; // top-left of the rim-diameter list within the picture
    QPoint width;    // top-left of the tread-width list within the picture
};
SizeListPlaces SizeListPositions();

// The filter bars' pictures: indices 0–4 maker logos on a tyre (Trelleborg, Goodyear, Michelin, Nokian,
// Belshina), 5–9 machine pictograms (agricultural, industrial, truck, forestry, off-the-road). hot: in
// colour.
QVector<QPixmap> FilterImages(int size, bool hot);
// The legacy bars' nine pictures (80 × 80): four makers, then the five applications.
QVector<QPixmap> LegacyImages(bool hot);
// The order button's picture: a basket.
QPixmap OrderPicture(int size = 80);
// The dealer's emblem of the about panel (90 × 90).
QPixmap AboutEmblem(int size = 90, const QString& dealer = QStringLiteral("Кальверо"));

// A filter button's picture from a picture the catalogue brings, fitted into size × size: as it is when
// hot, in pale grey otherwise (as the built-in pictures are).
QPixmap FilterPicture(const QImage& picture, int size, bool hot);
// The picture of a maker or application button the program has no drawing of: its caption on a tyre.
QPixmap CaptionPicture(const QString& caption, int size, bool hot);
// Index into FilterImages() of a built-in maker id (2, 3, 4, 6, 5) or application group (1..5); -1 for any
// other.
int BuiltinMakerImageIndex(int makerId);
int BuiltinApplicationImageIndex(int group);
// A brand logo by brand code (2 Fulda, 3 SAVA, 4 MasterSolid, 5 Rota, 7 Elite, 8 Orca, 9 Dunlop, 10 Maximo)
// at its design size; a null pixmap for any other code.
QPixmap BrandLogo(int brandCode);
QString BrandName(int brandCode);

} // namespace FormArtwork
