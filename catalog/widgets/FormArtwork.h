#pragma once

#include <QPixmap>
#include <QString>
#include <QVector>

// The pictures of the catalogue's windows, drawn by our own code.
namespace FormArtwork {

// Image5: the title banner with the dealer's branding (61 high).
QPixmap TitlePicture(int width = 1000, int height = 61);
// Image4: the dealer's emblem at the right of the title bar (61 × 61).
QPixmap TitleLogo(int size = 61);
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
QPixmap AboutEmblem(int size = 90);
// A brand logo by brand code (2 Fulda, 3 SAVA, 4 MasterSolid, 5 Rota, 7 Elite, 8 Orca, 9 Dunlop, 10 Maximo)
// at its design size; a null pixmap for any other code.
QPixmap BrandLogo(int brandCode);
QString BrandName(int brandCode);

} // namespace FormArtwork
