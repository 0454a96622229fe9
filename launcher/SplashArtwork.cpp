/*
 * Paints the launcher's 500 x 500 splash: a grey name plate with three lines of text, then a tyre
 * with lugs, a sidewall marking and a yellow rim. The mask is a separate black-on-white fill of
 * the outline that joins the tyre circle and the plate, so picture and window shape rest on the
 * same constants.
 */
#include "SplashArtwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>

namespace {

// The tyre spans x 84 to 416 and y 10 to 342; the plate spans y 332 to 488, so the two overlap by
// 10 px and their union is one piece.
const QPointF TyreCentre(250, 176);
constexpr qreal TyreRadius = 166;
const QRectF Plate(12, 332, 476, 156);
constexpr qreal PlateRadius = 26;

QPainterPath TyrePath() {
    QPainterPath path;
    path.addEllipse(TyreCentre, TyreRadius, TyreRadius);
    return path;
}

QPainterPath PlatePath() {
    QPainterPath path;
    path.addRoundedRect(Plate, PlateRadius, PlateRadius);
    return path;
}

// Chevron lugs of a drive tyre, seen from the side: blocks at the tread edge, alternately offset.
void DrawTread(QPainter& p) {
    // 40 lugs, 9 degrees apart; even ones reach in to radius 139 (166 - 27), odd ones to 145, each
    // 16 px wide at the tread edge and 8 px at its inner end.
    constexpr int Lugs = 40;
    p.save();
    p.translate(TyreCentre);
    for (int i = 0; i < Lugs; ++i) {
        p.save();
        p.rotate(360.0 * i / Lugs);
        const bool outer = i % 2 == 0;
        QPolygonF lug;
        const qreal r0 = outer ? TyreRadius - 27 : TyreRadius - 21;
        lug << QPointF(-7, -TyreRadius + 1) << QPointF(9, -TyreRadius + 1) << QPointF(5, -r0)
            << QPointF(-3, -r0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(58, 58, 58));
        p.drawPolygon(lug);
        p.restore();
    }
    p.restore();
}

void DrawWheel(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    // Rubber, a little larger than the outline so that no white seam shows at the cut edge.
    p.setPen(QPen(QColor(24, 24, 24), 4));
    p.setBrush(QColor(24, 24, 24));
    p.drawEllipse(TyreCentre, TyreRadius, TyreRadius);
    DrawTread(p);

    // A gradient of radius 139 filled into a circle of 137, so the inner ends of the lugs at 139
    // and 145 stay outside it and show.
    QRadialGradient side(TyreCentre, TyreRadius - 27);
    side.setColorAt(0.55, QColor(20, 20, 20));
    side.setColorAt(0.85, QColor(52, 52, 52));
    side.setColorAt(1.0, QColor(30, 30, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(side);
    p.drawEllipse(TyreCentre, TyreRadius - 29, TyreRadius - 29);

    // Sidewall marking on the lower arc.
    p.save();
    QFont marking(QStringLiteral("DejaVu Sans"));
    marking.setPixelSize(12);
    marking.setBold(true);
    p.setFont(marking);
    p.setPen(QColor(120, 120, 120));
    const QString text = QStringLiteral("710/70R42 · 173D · TUBELESS");
    const qreal radius = TyreRadius - 46;
    const qreal spread = 110.0; // degrees the text occupies
    for (int i = 0; i < text.size(); ++i) {
        // Centred on 90 degrees, straight below the centre since y grows downwards: the first
        // character sits near 145 degrees and the last near 35, so the text runs left to right
        // along the lower arc.
        const qreal angle = 90.0 + spread / 2 - spread * (i + 0.5) / text.size();
        const qreal rad = qDegreesToRadians(angle);
        p.save();
        p.translate(TyreCentre + QPointF(radius * qCos(rad), radius * qSin(rad)));
        // No turn at 90 degrees; elsewhere each character's top faces the centre.
        p.rotate(angle - 90.0);
        p.drawText(QRectF(-8, -8, 16, 16), Qt::AlignCenter, text.mid(i, 1));
        p.restore();
    }
    p.restore();

    // Rim: the yellow of farm wheels, with a bolt circle.
    QRadialGradient rim(TyreCentre - QPointF(22, 22), 96);
    rim.setColorAt(0.0, QColor(255, 214, 70));
    rim.setColorAt(1.0, QColor(214, 150, 0));
    p.setPen(QPen(QColor(120, 84, 0), 3));
    p.setBrush(rim);
    p.drawEllipse(TyreCentre, 84, 84);
    p.setPen(QPen(QColor(150, 105, 0), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(TyreCentre, 67, 67);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    p.drawEllipse(TyreCentre, 34, 34);
    p.setBrush(QColor(150, 150, 150));
    p.drawEllipse(TyreCentre, 15, 15);
    for (int i = 0; i < 10; ++i) {
        // Ten small bolts on radius 26 and ten larger ones on radius 53, the outer ring turned
        // 0.31 rad so it falls between the inner bolts.
        const qreal rad = 2 * M_PI * i / 10;
        p.setBrush(QColor(50, 50, 50));
        p.drawEllipse(TyreCentre + QPointF(26 * qCos(rad), 26 * qSin(rad)), 3.5, 3.5);
        p.setBrush(QColor(110, 78, 0));
        p.drawEllipse(TyreCentre + QPointF(53 * qCos(rad + 0.31), 53 * qSin(rad + 0.31)), 7, 7);
    }

    // A soft sheen across the upper left.
    QRadialGradient sheen(TyreCentre - QPointF(80, 95), 180);
    // Drawn last with the pen still off, so a fading white lightens everything inside the tyre.
    sheen.setColorAt(0.0, QColor(255, 255, 255, 40));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(sheen);
    p.drawEllipse(TyreCentre, TyreRadius, TyreRadius);
}

void DrawPlate(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(Plate.topLeft(), Plate.bottomLeft());
    fill.setColorAt(0.0, QColor(88, 88, 88));
    fill.setColorAt(1.0, QColor(52, 52, 52));
    p.setPen(QPen(QColor(60, 60, 60), 4));
    p.setBrush(fill);
    p.drawRoundedRect(Plate, PlateRadius, PlateRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(242, 183, 5));
    // A 3 px yellow rule 110 px below the plate's top, inset 30 px on each side, between the title
    // and the line of kinds.
    p.drawRect(QRectF(Plate.left() + 30, Plate.top() + 110, Plate.width() - 60, 3));

    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(56);
    name.setBold(true);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(QRectF(Plate.left(), Plate.top() + 22, Plate.width(), 64), Qt::AlignCenter,
               QStringLiteral("Кальверо"));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(20);
    p.setFont(title);
    p.setPen(QColor(242, 183, 5));
    p.drawText(QRectF(Plate.left(), Plate.top() + 80, Plate.width(), 26), Qt::AlignCenter,
               QStringLiteral("Каталог продукции"));

    QFont kinds(QStringLiteral("DejaVu Sans"));
    kinds.setPixelSize(11);
    p.setFont(kinds);
    p.setPen(QColor(210, 210, 210));
    p.drawText(QRectF(Plate.left(), Plate.top() + 118, Plate.width(), 24), Qt::AlignCenter,
               QStringLiteral("шины сельскохозяйственные · индустриальные · грузовые · лесные · OTR"));
}

} // namespace

QPainterPath SplashOutline() {
    return TyrePath().united(PlatePath());
}

QImage DrawSplashMask() {
    QImage image(SplashSize, SplashSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false); // only pure black and pure white
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(SplashOutline());
    }
    // ThresholdDither maps each pixel to pure black or white in the one-bit image.
    return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

QImage DrawSplashArtwork() {
    QImage image(SplashSize, SplashSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Plate first: the tyre, painted after it, covers the 10 px where they overlap.
    DrawPlate(p);
    DrawWheel(p);
    return image;
}
