/*
 * Draws the catalogue windows' pictures in code with QPainter: a title banner, emblems, a
 * size-filter drawing, filter-bar pictures, an order basket and brand logos. Most of them share
 * DrawTyre, which draws a lugged tyre sized by its radius. Maker images lay a coloured band with
 * the name across the tyre, and machine pictograms are drawn on a 100-unit grid and then scaled.
 * The hot flag picks full colour; otherwise the same shapes are drawn in pale greys, and
 * FilterPicture greys pictures the catalogue brings to match. FilterImages fixes the index order
 * that the two Builtin index functions return into.
 */
#include "FormArtwork.h"

#include "FormStyles.h"
#include "common/Brands.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>

namespace FormArtwork {

namespace {

// Orange of the banner rule, the name's gradient, the emblem disc and the size arrows.
const QColor kOrange(255, 128, 0);
// The greys that stand in for colour when a picture is not hot.
const QColor kPale(200, 200, 200);
const QColor kPaleDark(150, 150, 150);

// A new QPixmap's contents are undefined, so it is cleared to transparent before drawing.
QPixmap Blank(int w, int h) {
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

// The pixel size is rounded and kept at least 1, so a tiny image never asks for zero pixels. For
// example, a size-4 maker image asks 4 × 0.15 = 0.6 and gets 1.
QFont Font(const char* family, qreal pixel, bool bold = true) {
    QFont f{QString::fromLatin1(family)};
    f.setPixelSize(qMax(1, qRound(pixel)));
    f.setBold(bold);
    return f;
}

// A tyre seen from the side: lugged rubber ring and a rim.
void DrawTyre(QPainter& p, QPointF c, qreal r, const QColor& rubber, const QColor& rim, int lugs = 18) {
    // save and restore hand the caller's pen and brush back unchanged.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(rubber);
    // Each lug is a trapezoid whose outer edge at r spans ±0.7w and whose inner edge at 0.9r spans
    // ±w, where w is 0.55 of half the angular pitch. With 18 lugs the pitch is 20° and w is 5.5°,
    // so each lug's base covers 11° of every 20°.
    QPainterPath lugPath;
    for (int i = 0; i < lugs; ++i) {
        const qreal a = 2 * M_PI * i / lugs;
        const qreal w = M_PI / lugs * 0.55;
        QPolygonF lug;
        lug << c + QPointF(qCos(a - w) * r * 0.9, qSin(a - w) * r * 0.9)
            << c + QPointF(qCos(a - w * 0.7) * r, qSin(a - w * 0.7) * r)
            << c + QPointF(qCos(a + w * 0.7) * r, qSin(a + w * 0.7) * r)
            << c + QPointF(qCos(a + w) * r * 0.9, qSin(a + w) * r * 0.9);
        lugPath.addPolygon(lug);
    }
    p.drawPath(lugPath);
    // The body at 0.92r is drawn over the lug bases (0.9r), so only the lug tips from 0.92r to r
    // stand out.
    p.drawEllipse(c, r * 0.92, r * 0.92);
    // The gradient's radius, 0.58r, lies just beyond the 0.56r rim disc, so the darkest stop falls
    // outside the rim's edge.
    QRadialGradient g(c, r * 0.58);
    g.setColorAt(0, rim.lighter(130));
    g.setColorAt(1, rim.darker(140));
    p.setBrush(g);
    p.drawEllipse(c, r * 0.56, r * 0.56);
    p.setBrush(rubber.darker(150));
    p.drawEllipse(c, r * 0.16, r * 0.16);
    p.setBrush(rim.darker(170));
    // Six bolt holes lie on a 0.34r circle, turned by 0.3 rad.
    for (int i = 0; i < 6; ++i) {
        const qreal a = 2 * M_PI * i / 6 + 0.3;
        p.drawEllipse(c + QPointF(qCos(a) * r * 0.34, qSin(a) * r * 0.34), r * 0.05, r * 0.05);
    }
    p.restore();
}

// A maker's look: name is a borrowed UTF-8 pointer, and band and text are used only when the image
// is hot.
struct MakerLook {
    const char* name;
    QColor band;
    QColor text;
};

// The entries' order is FilterImages' indices 0–4 and the targets of BuiltinMakerImageIndex.
const MakerLook kMakers[5] = {
    {"Trelleborg", QColor(0, 74, 152), Qt::white},
    {"Goodyear", QColor(12, 45, 110), QColor(255, 213, 0)},
    {"Michelin", QColor(39, 80, 155), QColor(252, 229, 0)},
    {"Nokian", QColor(0, 140, 70), Qt::white},
    {"Belshina", QColor(190, 20, 40), Qt::white},
};

// The tyre's radius is 0.47 of the size, and the band spans 38–62 % of the height with text at
// 0.15 of the size. At size 80 this gives radius 37.6, a band from y 30.4 that is 19.2 high, and
// 12 px text.
QPixmap MakerImage(const MakerLook& m, int size, bool hot) {
    QPixmap pm = Blank(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    DrawTyre(p, QPointF(s / 2, s / 2), s * 0.47, hot ? QColor(35, 35, 35) : kPaleDark,
             hot ? QColor(190, 190, 195) : kPale);
    const QRectF band(s * 0.02, s * 0.38, s * 0.96, s * 0.24);
    p.setPen(hot ? m.band.darker(130) : QColor(120, 120, 120));
    p.setBrush(hot ? m.band : QColor(175, 175, 175));
    p.drawRoundedRect(band, s * 0.05, s * 0.05);
    p.setPen(hot ? m.text : QColor(240, 240, 240));
    QFont f = Font("DejaVu Sans", s * 0.15);
    f.setStretch(QFont::SemiCondensed);
    p.setFont(f);
    p.drawText(band, Qt::AlignCenter, QString::fromUtf8(m.name));
    return pm;
}

QPixmap MakerImage(int index, int size, bool hot) {
    // The index picks a kMakers entry. FilterImages passes 0–4 and LegacyImages passes 0, 1, 2 and
    // 4.
    return MakerImage(kMakers[index], size, hot);
}

// The initial of the dealer's name, as the emblems show it.
QString Initial(const QString& dealer) {
    // Trimming keeps leading spaces from becoming the initial. An empty dealer gives an empty
    // string, so no letter is drawn.
    return dealer.trimmed().left(1).toUpper();
}

// Machine pictograms on a 100 × 100 grid, scaled to the image.
void Wheel(QPainter& p, QPointF c, qreal r, const QColor& tyre, const QColor& hub) {
    // The hub is 0.45 of the wheel's radius.
    p.setBrush(tyre);
    p.drawEllipse(c, r, r);
    p.setBrush(hub);
    p.drawEllipse(c, r * 0.45, r * 0.45);
}

// Coordinates are on a 100 × 100 grid that the caller scales. Kinds 0–3 are matched explicitly,
// and any other value draws the dump truck. In each case the wheels are drawn last, so they sit
// over the body.
void DrawMachine(QPainter& p, int kind, const QColor& body, const QColor& tyre, const QColor& hub) {
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    switch (kind) {
    case 0: {                               // tractor
        p.drawRect(QRectF(30, 48, 44, 16)); // body
        p.drawRect(QRectF(52, 22, 22, 28)); // cab frame
        p.setBrush(hub.lighter(150));
        p.drawRect(QRectF(56, 26, 14, 14)); // window
        p.setBrush(body);
        p.drawRect(QRectF(26, 36, 4, 14)); // exhaust
        Wheel(p, QPointF(67, 70), 20, tyre, hub);
        Wheel(p, QPointF(28, 76), 13, tyre, hub);
        break;
    }
    case 1: {                               // forklift
        p.drawRect(QRectF(12, 14, 6, 64));  // mast
        p.drawRect(QRectF(4, 70, 22, 4));   // forks
        p.drawRect(QRectF(20, 46, 56, 22)); // body
        p.drawRect(QRectF(40, 22, 4, 26));
        p.drawRect(QRectF(40, 20, 32, 4)); // overhead guard
        p.drawRect(QRectF(68, 22, 4, 26));
        p.drawRect(QRectF(72, 40, 16, 28)); // counterweight
        Wheel(p, QPointF(30, 74), 10, tyre, hub);
        Wheel(p, QPointF(72, 74), 10, tyre, hub);
        break;
    }
    case 2: {                              // truck
        p.drawRect(QRectF(6, 28, 58, 38)); // box
        QPainterPath cab;
        cab.moveTo(66, 66);
        cab.lineTo(66, 34);
        cab.lineTo(84, 34);
        cab.lineTo(94, 50);
        cab.lineTo(94, 66);
        cab.closeSubpath();
        p.drawPath(cab);
        p.setBrush(hub.lighter(150));
        p.drawRect(QRectF(72, 38, 12, 11));
        Wheel(p, QPointF(20, 72), 10, tyre, hub);
        Wheel(p, QPointF(42, 72), 10, tyre, hub);
        Wheel(p, QPointF(80, 72), 10, tyre, hub);
        break;
    }
    case 3: { // forestry: forwarder with logs
        p.drawRect(QRectF(50, 46, 42, 16));
        p.drawRect(QRectF(70, 26, 20, 22)); // cab
        p.drawRect(QRectF(8, 54, 44, 8));   // bunk
        // The logs are a darker shade of the body. The bottom row has four logs at y 47, 11 apart;
        // the row above has three at y 37, moved by half a spacing (5.5) so they rest in the gaps.
        p.setBrush(QColor(body).darker(115));
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 4 - row; ++i)
                p.drawEllipse(QPointF(14 + i * 11 + row * 5.5, 47 - row * 10), 5.5, 5.5);
        p.setBrush(body);
        p.drawRect(QRectF(56, 16, 4, 30)); // crane
        p.drawRect(QRectF(30, 14, 30, 4));
        Wheel(p, QPointF(20, 72), 11, tyre, hub);
        Wheel(p, QPointF(44, 72), 11, tyre, hub);
        Wheel(p, QPointF(78, 72), 12, tyre, hub);
        break;
    }
    default: { // off-the-road dump truck
        QPainterPath bed;
        bed.moveTo(4, 30);
        bed.lineTo(66, 26);
        bed.lineTo(66, 56);
        bed.lineTo(14, 56);
        bed.closeSubpath();
        p.drawPath(bed);
        p.drawRect(QRectF(66, 30, 26, 26)); // cab
        p.drawRect(QRectF(10, 54, 84, 8));  // frame
        p.setBrush(hub.lighter(150));
        p.drawRect(QRectF(72, 34, 14, 10));
        Wheel(p, QPointF(26, 72), 17, tyre, hub);
        Wheel(p, QPointF(76, 72), 17, tyre, hub);
        break;
    }
    }
}

// Hot body colours, indexed by kind, so MachineImage takes kinds 0–4, as FilterImages and
// LegacyImages pass.
const QColor kMachineColours[5] = {QColor(120, 190, 40), QColor(255, 170, 0), QColor(230, 60, 40),
                                   QColor(60, 150, 90), QColor(255, 200, 0)};

QPixmap MachineImage(int kind, int size, bool hot) {
    QPixmap pm = Blank(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale maps the 100-unit grid onto size pixels; for example, at size 80 one unit is 0.8
    // px.
    p.scale(size / 100.0, size / 100.0);
    if (hot)
        DrawMachine(p, kind, kMachineColours[kind], QColor(30, 30, 30), QColor(170, 170, 170));
    else
        DrawMachine(p, kind, kPale, kPaleDark, QColor(225, 225, 225));
    return pm;
}

// Draws a line with a filled head at both ends. Each head points away from the other end, with
// sides 6 px long at ±0.4 rad.
void DrawArrow(QPainter& p, QPointF a, QPointF b, const QColor& c) {
    p.save();
    p.setPen(QPen(c, 1.4));
    p.drawLine(a, b);
    const QLineF line(a, b);
    for (const QPointF& tip : {a, b}) {
        const QPointF other = tip == a ? b : a;
        const qreal angle = qAtan2(other.y() - tip.y(), other.x() - tip.x());
        QPolygonF head;
        head << tip << tip + QPointF(qCos(angle + 0.4) * 6, qSin(angle + 0.4) * 6)
             << tip + QPointF(qCos(angle - 0.4) * 6, qSin(angle - 0.4) * 6);
        p.setBrush(c);
        p.drawPolygon(head);
    }
    p.restore();
}

} // namespace

QPixmap TitlePicture(int width, int height, const QString& dealer) {
    QPixmap pm(width, height);
    // The black fill is drawn under the gradient, which then covers the whole pixmap.
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, height);
    bg.setColorAt(0, QColor(58, 58, 58));
    bg.setColorAt(0.5, QColor(28, 28, 28));
    bg.setColorAt(1, QColor(10, 10, 10));
    p.fillRect(pm.rect(), bg);
    // Tread chevrons along both ends of the banner.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 16));
    // Chevrons are spaced 26 px apart, starting at −20 so the first one enters from the left edge.
    // Those between x 230 and width − 250 are skipped; at width 1000 the last left chevron starts
    // at 214 and the first right one at 760.
    for (int x = -20; x < width + 20; x += 26) {
        if (x > 230 && x < width - 250)
            continue;
        QPolygonF lug;
        lug << QPointF(x, 6) << QPointF(x + 14, 6) << QPointF(x + 26, height / 2.0)
            << QPointF(x + 14, height - 6) << QPointF(x, height - 6) << QPointF(x + 12, height / 2.0);
        p.drawPolygon(lug);
    }
    // Fade the ends into the black title bar.
    QLinearGradient fade(0, 0, width, 0);
    fade.setColorAt(0, QColor(0, 0, 0, 255));
    fade.setColorAt(0.12, QColor(0, 0, 0, 0));
    fade.setColorAt(0.88, QColor(0, 0, 0, 0));
    fade.setColorAt(1, QColor(0, 0, 0, 255));
    p.fillRect(pm.rect(), fade);
    // Orange rule under the name.
    QLinearGradient rule(0, 0, width, 0);
    rule.setColorAt(0.2, QColor(255, 128, 0, 0));
    rule.setColorAt(0.5, kOrange);
    rule.setColorAt(0.8, QColor(255, 128, 0, 0));
    p.fillRect(QRectF(0, height - 4, width, 2), rule);

    // The tyre sits 205 px left of centre with radius 0.40 of the height (24.4 at height 61), to
    // the left of the name's box.
    DrawTyre(p, QPointF(width / 2.0 - 205, height / 2.0 - 1), height * 0.40, QColor(20, 20, 20),
             QColor(255, 140, 20), 16);
    const QString dealerName = dealer.toUpper();
    // The name is 0.52 of the height (about 32 px at 61) with 3 px of extra letter spacing.
    QFont name = Font("DejaVu Sans", height * 0.52);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    // A longer name than the built-in one is set smaller, so it stays between the tyre and the chevrons.
    const qreal room = 360;
    const qreal advance = QFontMetricsF(name).horizontalAdvance(dealerName);
    if (advance > room)
        name.setPixelSize(std::max(8, int(name.pixelSize() * room / advance)));
    p.setFont(name);
    // A translucent black copy is drawn 2 px down and right first, so the gradient text on top
    // gets a shadow.
    p.setPen(QColor(0, 0, 0, 160));
    const QRectF nameRect(width / 2.0 - 180, 2, 360, height * 0.66);
    p.drawText(nameRect.translated(2, 2), Qt::AlignCenter, dealerName);
    QLinearGradient gold(0, nameRect.top(), 0, nameRect.bottom());
    gold.setColorAt(0, QColor(255, 190, 90));
    gold.setColorAt(0.55, kOrange);
    gold.setColorAt(1, QColor(200, 90, 0));
    // A pen made from the gradient brush gives the glyphs the gradient's colours from top to
    // bottom.
    p.setPen(QPen(QBrush(gold), 1));
    p.drawText(nameRect, Qt::AlignCenter, dealerName);
    p.setFont(Font("DejaVu Sans", 11, false));
    p.setPen(QColor(210, 210, 210));
    // The line of smaller text fills the band from 64 % of the height down.
    p.drawText(QRectF(0, height * 0.64, width, height * 0.3), Qt::AlignCenter,
               QStringLiteral("шины для сельскохозяйственной, промышленной, грузовой и лесной техники"));
    return pm;
}

QPixmap TitleLogo(int size, const QString& dealer) {
    // The tyre's radius is 0.46 of the size, the orange disc's is 0.24 and the initial is 0.32 of
    // the size.
    QPixmap pm = Blank(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    DrawTyre(p, QPointF(size / 2.0, size / 2.0), size * 0.46, QColor(15, 15, 15), QColor(90, 90, 90), 14);
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    p.drawEllipse(QPointF(size / 2.0, size / 2.0), size * 0.24, size * 0.24);
    p.setPen(Qt::white);
    p.setFont(Font("DejaVu Sans", size * 0.32));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, Initial(dealer));
    return pm;
}

SizeListPlaces SizeListPositions() {
    // SizesPicture places its two captions 6 px above these points, so moving a point moves its
    // caption with the list.
    return {QPoint(168, 30), QPoint(168, 88)};
}

QPixmap SizesPicture() {
    const int w = 300, h = 130;
    QPixmap pm(w, h);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Side view: the rim diameter across the rim.
    const QPointF c(62, 64);
    // The tyre's radius is 56, so the rim's is 0.56 × 56 ≈ 31.4, and the ±31 arrow spans the rim
    // from edge to edge.
    DrawTyre(p, c, 56, QColor(45, 45, 45), QColor(170, 170, 175), 22);
    DrawArrow(p, c + QPointF(-31, 0), c + QPointF(31, 0), kOrange);
    // Tread face: the tread width across the face.
    const QRectF face(128, 12, 26, 100);
    QLinearGradient shade(face.left(), 0, face.right(), 0);
    shade.setColorAt(0, QColor(30, 30, 30));
    shade.setColorAt(0.5, QColor(70, 70, 70));
    shade.setColorAt(1, QColor(30, 30, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(face, 8, 8);
    p.setBrush(QColor(20, 20, 20));
    // Lugs are placed every 10 px from y 16 to 106. The right lugs sit 5 px lower than the left
    // ones, so the two sides alternate.
    for (int y = 16; y < 108; y += 10) {
        QPolygonF lugL, lugR;
        lugL << QPointF(face.left() + 2, y) << QPointF(face.center().x() - 1, y + 4)
             << QPointF(face.center().x() - 1, y + 7) << QPointF(face.left() + 2, y + 3);
        lugR << QPointF(face.right() - 2, y + 5) << QPointF(face.center().x() + 1, y + 9)
             << QPointF(face.center().x() + 1, y + 12) << QPointF(face.right() - 2, y + 8);
        p.drawPolygon(lugL);
        p.drawPolygon(lugR);
    }
    // The arrow lies under the face at y 121, across its 26 px width.
    DrawArrow(p, QPointF(face.left(), 121), QPointF(face.right(), 121), kOrange);
    // Leader lines to the lettering beside the two lists.
    p.setPen(QPen(QColor(255, 128, 0, 150), 1, Qt::DotLine));
    p.drawLine(QPointF(c.x(), c.y() - 2), QPointF(c.x() + 20, 22));
    p.drawLine(QPointF(c.x() + 20, 22), QPointF(164, 22));
    p.drawLine(QPointF(face.right() + 2, 121), QPointF(164, 121));
    p.drawLine(QPointF(164, 121), QPointF(164, 80));
    p.setPen(Qt::white);
    p.setFont(Font("DejaVu Sans", 11));
    const SizeListPlaces places = SizeListPositions();
    p.drawText(QPointF(places.diameter.x(), places.diameter.y() - 6), QStringLiteral("Диаметр диска"));
    p.drawText(QPointF(places.width.x(), places.width.y() - 6), QStringLiteral("Ширина протектора"));
    return pm;
}

QVector<QPixmap> FilterImages(int size, bool hot) {
    // The order is maker images 0–4, then machine images 5–9. BuiltinMakerImageIndex and
    // BuiltinApplicationImageIndex return positions in this list.
    QVector<QPixmap> list;
    for (int i = 0; i < 5; ++i)
        list.append(MakerImage(i, size, hot));
    for (int i = 0; i < 5; ++i)
        list.append(MachineImage(i, size, hot));
    return list;
}

QVector<QPixmap> LegacyImages(bool hot) {
    // Makers of the legacy bar: Trelleborg, Goodyear, Michelin, Belshina.
    QVector<QPixmap> list{MakerImage(0, 80, hot), MakerImage(1, 80, hot), MakerImage(2, 80, hot),
                          MakerImage(4, 80, hot)};
    for (int i = 0; i < 5; ++i)
        list.append(MachineImage(i, 80, hot));
    return list;
}

QPixmap OrderPicture(int size) {
    QPixmap pm = Blank(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The basket is drawn on an 80-unit grid scaled to size.
    p.scale(size / 80.0, size / 80.0);
    // Handle.
    p.setPen(QPen(QColor(230, 230, 230), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Qt gives arc angles in sixteenths of a degree, so this is the arc from 0° to 180°, the
    // handle's upper half.
    p.drawArc(QRectF(22, 8, 36, 40), 0, 180 * 16);
    // Basket.
    QPainterPath basket;
    basket.moveTo(8, 30);
    basket.lineTo(72, 30);
    basket.lineTo(64, 66);
    basket.lineTo(16, 66);
    basket.closeSubpath();
    QLinearGradient g(0, 30, 0, 66);
    g.setColorAt(0, QColor(255, 160, 40));
    g.setColorAt(1, QColor(210, 95, 0));
    p.setPen(QPen(QColor(120, 50, 0), 1.5));
    p.setBrush(g);
    p.drawPath(basket);
    p.setPen(QPen(QColor(255, 230, 200, 200), 2));
    // The slats are at x 22, 34, 46 and 58. Those left of 40 lean 2 units right at the bottom and
    // the others lean left, following the basket's narrowing sides.
    for (int x = 22; x <= 58; x += 12)
        p.drawLine(QPointF(x, 36), QPointF(x + (x < 40 ? 1 : -1) * 2, 60));
    p.drawLine(QPointF(13, 44), QPointF(67, 44));
    // A tyre in the basket.
    DrawTyre(p, QPointF(40, 24), 12, QColor(25, 25, 25), QColor(170, 170, 170), 12);
    return pm;
}

QPixmap AboutEmblem(int size, const QString& dealer) {
    QPixmap pm = Blank(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    // The tyre's radius is 0.48 of the size, the gradient disc's is 0.3 and the initial is 0.36 of
    // the size.
    DrawTyre(p, c, size * 0.48, QColor(20, 20, 20), QColor(110, 110, 115), 20);
    QRadialGradient g(c, size * 0.3);
    g.setColorAt(0, QColor(255, 170, 60));
    g.setColorAt(1, QColor(220, 100, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, size * 0.3, size * 0.3);
    p.setPen(Qt::white);
    p.setFont(Font("DejaVu Sans", size * 0.36));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, Initial(dealer));
    return pm;
}

QPixmap FilterPicture(const QImage& picture, int size, bool hot) {
    QPixmap pm = Blank(size, size);
    // A null picture gives a transparent pixmap of the full size.
    if (picture.isNull())
        return pm;
    // Keeping the aspect ratio can leave one side shorter than size; it is centred below. The
    // ARGB32 conversion lets each scan line be read as QRgb values.
    QImage fitted = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32);
    if (!hot) {
        // Pale grey, as the built-in pictures are until the mouse is over them.
        for (int y = 0; y < fitted.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(fitted.scanLine(y));
            for (int x = 0; x < fitted.width(); ++x) {
                // The grey level is mapped into 110–230, keeping alpha: black gives 110, white
                // 230, and grey 128 gives 110 + 15360 / 255 = 170.
                const int grey = 110 + qGray(line[x]) * 120 / 255;
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
            }
        }
    }
    QPainter p(&pm);
    p.drawImage(QPoint((size - fitted.width()) / 2, (size - fitted.height()) / 2), fitted);
    return pm;
}

QPixmap CaptionPicture(const QString& caption, int size, bool hot) {
    // look borrows name's bytes, which live until the function returns, past MakerImage's use of
    // them.
    const QByteArray name = caption.toUtf8();
    const MakerLook look{name.constData(), QColor(90, 90, 90), Qt::white};
    return MakerImage(look, size, hot);
}

// Maps maker ids to kMakers positions. Note that id 6 gives 3 and id 5 gives 4; any other id gives
// −1.
int BuiltinMakerImageIndex(int makerId) {
    switch (makerId) {
    case 2:
        return 0;
    case 3:
        return 1;
    case 4:
        return 2;
    case 6:
        return 3;
    case 5:
        return 4;
    default:
        return -1;
    }
}

int BuiltinApplicationImageIndex(int group) {
    // Groups 1–5 map to the machine pictures 5–9, so group 1 gives 5, the kind-0 drawing. Any
    // other group gives −1.
    return group >= 1 && group <= 5 ? 4 + group : -1;
}

QString BrandName(int brandCode) {
    const Brand* brand = FindBrand(brandCode);
    // An unknown code gives an empty string.
    return brand ? QLatin1String(brand->name) : QString();
}

// The pixmap has the brand's logo size, filled with its background colour. An unknown code gives a
// null pixmap.
QPixmap BrandLogo(int brandCode) {
    const Brand* brand = FindBrand(brandCode);
    if (!brand)
        return QPixmap();
    struct Look {
        QSize size;
        QColor background, text, accent;
    };
    const Look look{QSize(brand->logoWidth, brand->logoHeight), QColor(brand->background),
                    QColor(brand->text), QColor(brand->accent)};
    QPixmap pm(look.size);
    pm.fill(look.background);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(pm.rect());
    // Logos taller than 30 px get a 3 px accent frame inset by 3 and a 3 px bar 17 px above the
    // bottom, between 10 px margins. Smaller logos get only a 2 px accent line along the bottom.
    const bool large = look.size.height() > 30;
    if (large) {
        p.setPen(QPen(look.accent, 3));
        p.drawRect(r.adjusted(3, 3, -3, -3));
        p.setPen(Qt::NoPen);
        p.setBrush(look.accent);
        p.drawRect(QRectF(10, r.height() - 17, r.width() - 20, 3));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(look.accent);
        p.drawRect(QRectF(0, r.height() - 2, r.width(), 2));
    }
    // The font is 24 px or 12 px unless the brand's fontPixels is positive, which overrides it.
    QFont f = Font("DejaVu Sans", large ? 24 : 12);
    f.setItalic(brand->italic);
    if (brand->fontPixels > 0)
        f.setPixelSize(brand->fontPixels);
    p.setFont(f);
    p.setPen(look.text);
    // A large logo's text stays above its accent bar. The name is always shown in upper case.
    p.drawText(large ? r.adjusted(6, 4, -6, -16) : r.adjusted(2, -1, -2, -1), Qt::AlignCenter,
               QString::fromLatin1(brand->name).toUpper());
    return pm;
}

} // namespace FormArtwork
