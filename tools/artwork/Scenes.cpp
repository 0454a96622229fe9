/*
 * Paints a side-on working vehicle over a scene backdrop on a 400 x 300 pixel canvas. sceneFor
 * picks one of five scenes from a maker name and an index. drawScene paints the sky, clouds and
 * terrain for that scene, then the vehicle over them. Every vehicle is built from the body and
 * glass fillers and drawSideWheel. All shapes use fixed pixel coordinates measured up from ground,
 * the y of the ground line. The random generator is used only for the clouds and the forwarder's
 * trees, so the same seed gives the same picture.
 */
#include "Scenes.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Artwork::Internal {

// Lugs are drawn first as quads from r·(1 − lugDepth) out to r, and the tyre body then covers
// their inner ends. Each lug spans 1.1·π/lugs of angle at its base, 55 % of the pitch, and 75 % of
// that at the tread. With lugs = 0 the tyre stays smooth.
void drawSideWheel(QPainter& p, QPointF c, double r, double rimShare, const QColor& rimColour, int lugs,
                   double lugDepth, const QColor& rubber) {
    p.save();
    p.setPen(Qt::NoPen);
    // Lugs round the circumference.
    p.setBrush(rubber.darker(115));
    for (int i = 0; i < lugs; ++i) {
        const double a = 2 * kPi * i / lugs;
        const double w = kPi / lugs * 0.55;
        QPolygonF lug;
        lug << QPointF(c.x() + std::cos(a - w) * r * (1 - lugDepth),
                       c.y() + std::sin(a - w) * r * (1 - lugDepth))
            << QPointF(c.x() + std::cos(a - w * 0.75) * r, c.y() + std::sin(a - w * 0.75) * r)
            << QPointF(c.x() + std::cos(a + w * 0.75) * r, c.y() + std::sin(a + w * 0.75) * r)
            << QPointF(c.x() + std::cos(a + w) * r * (1 - lugDepth),
                       c.y() + std::sin(a + w) * r * (1 - lugDepth));
        p.drawPolygon(lug);
    }
    QRadialGradient body(c + QPointF(-r * 0.25, -r * 0.3), r * 1.2);
    body.setColorAt(0, rubber.lighter(150));
    body.setColorAt(0.7, rubber);
    body.setColorAt(1, rubber.darker(140));
    p.setBrush(body);
    // Worked example with r = 70, lugDepth 0.1 and rimShare 0.52: the body radius is 63.7, the
    // sidewall ring sits at 70·(0.52 + 0.38·0.55) ≈ 51.0, and the rim radius is 36.4.
    p.drawEllipse(c, r * (1 - lugDepth * 0.9), r * (1 - lugDepth * 0.9));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rubber.lighter(135), std::max(0.7, r * 0.02)));
    p.drawEllipse(c, r * (rimShare + (1 - lugDepth - rimShare) * 0.55),
                  r * (rimShare + (1 - lugDepth - rimShare) * 0.55));
    // drawRimFace draws around the origin, so the painter moves to the centre here, and the
    // restore below undoes the move and the pen.
    p.translate(c);
    const double rimR = r * rimShare;
    drawRimFace(p, rimR, rimColour, 8, r > 20 ? 6 : 0);
    p.restore();
}

namespace {

// A vertical gradient over the path's bounds, light at the top and dark at the bottom, gives each
// panel a rounded look with a dark outline.
void fillBody(QPainter& p, const QPainterPath& path, const QColor& colour) {
    const QRectF b = path.boundingRect();
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(0.45, colour);
    g.setColorAt(1, colour.darker(150));
    p.setBrush(g);
    p.setPen(QPen(colour.darker(220), 1.0));
    p.drawPath(path);
}

void fillGlass(QPainter& p, const QPainterPath& path) {
    const QRectF b = path.boundingRect();
    // The glass gradient runs diagonally at alpha 235, so what lies behind shows faintly through.
    QLinearGradient g(b.topLeft(), b.bottomRight());
    g.setColorAt(0, QColor(200, 225, 240, 235));
    g.setColorAt(0.5, QColor(110, 150, 180, 235));
    g.setColorAt(1, QColor(60, 85, 110, 235));
    p.setBrush(g);
    p.setPen(QPen(QColor(30, 30, 34), 1.2));
    p.drawPath(path);
}

QPainterPath polygonPath(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QVector<QPointF>(points)));
    // Closing joins the last point back to the first, so callers list each corner once.
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(double x, double y, double w, double h, double r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

// The ellipse spans y − 5 to y + 7, and the gradient fades out at both edges, leaving a soft dark
// band along the ground line.
void groundShadow(QPainter& p, double x0, double x1, double y) {
    QLinearGradient g(0, y - 4, 0, y + 8);
    g.setColorAt(0, QColor(0, 0, 0, 0));
    g.setColorAt(0.4, QColor(0, 0, 0, 90));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(x0, y - 5, x1 - x0, 12));
}

// Later shapes cover earlier ones. The rear wheel is drawn before the fender so the fender
// overlaps its top, and the front wheel comes last.
void drawTractor(QPainter& p, double ground, const MakerStyle& s, const QColor& rim) {
    groundShadow(p, 80, 350, ground);
    const QColor paint = s.primary;
    // Chassis and engine hood.
    fillBody(p, roundedRect(150, ground - 92, 176, 44, 8), paint.darker(110));
    fillBody(p,
             polygonPath({{170, ground - 118},
                          {322, ground - 110},
                          {334, ground - 92},
                          {334, ground - 64},
                          {170, ground - 64}}),
             paint);
    // Radiator grille and stripe.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 34));
    p.drawRoundedRect(QRectF(322, ground - 104, 10, 34), 2, 2);
    p.setBrush(s.accent);
    p.drawRect(QRectF(172, ground - 100, 148, 5));
    // Exhaust.
    p.setBrush(QColor(60, 60, 64));
    p.drawRect(QRectF(270, ground - 150, 6, 34));
    // Cab.
    fillBody(p,
             polygonPath({{100, ground - 92}, {112, ground - 196}, {196, ground - 196}, {206, ground - 92}}),
             QColor(40, 42, 46));
    fillGlass(
        p, polygonPath({{112, ground - 102}, {121, ground - 184}, {156, ground - 184}, {156, ground - 102}}));
    fillGlass(
        p, polygonPath({{162, ground - 102}, {162, ground - 184}, {189, ground - 184}, {197, ground - 102}}));
    fillBody(p, roundedRect(94, ground - 206, 120, 14, 5), paint);
    // Rear fender and wheels.
    drawSideWheel(p, QPointF(140, ground - 70), 70, 0.52, rim, 26, 0.1);
    QPainterPath fender;
    fender.moveTo(62, ground - 76);
    // The outer arc runs from the left over the top to the right, and the inner arc runs back.
    // Together they close a half-ring band over the rear wheel centred near x 140.
    fender.arcTo(QRectF(62, ground - 152, 156, 150), 180, -180);
    fender.lineTo(208, ground - 76);
    fender.arcTo(QRectF(72, ground - 144, 136, 136), 0, 180);
    fender.closeSubpath();
    fillBody(p, fender, paint);
    drawSideWheel(p, QPointF(296, ground - 42), 42, 0.52, rim, 20, 0.12);
}

// The trailer carries the maker's name in 30 px text, centred in its upper part and drawn in the
// brand colour.
void drawTruck(QPainter& p, double ground, const MakerStyle& s, const QColor& rim, const QString& maker) {
    groundShadow(p, 20, 385, ground);
    // Trailer box with the maker's name.
    fillBody(p, roundedRect(18, ground - 170, 250, 120, 4), QColor(236, 238, 240));
    p.setPen(Qt::NoPen);
    p.setBrush(s.primary);
    p.drawRect(QRectF(18, ground - 82, 250, 14));
    p.setPen(s.primary);
    p.setFont(uiFont(30));
    p.drawText(QRectF(18, ground - 166, 250, 80), Qt::AlignCenter, maker);
    fillBody(p, roundedRect(18, ground - 52, 262, 10, 2), QColor(50, 50, 54));
    // Cab-over tractor unit.
    fillBody(p,
             polygonPath({{282, ground - 160},
                          {360, ground - 160},
                          {376, ground - 120},
                          {378, ground - 46},
                          {282, ground - 46}}),
             s.primary);
    fillGlass(
        p, polygonPath({{330, ground - 152}, {358, ground - 152}, {370, ground - 118}, {330, ground - 118}}));
    fillGlass(
        p, polygonPath({{292, ground - 150}, {322, ground - 150}, {322, ground - 118}, {292, ground - 118}}));
    p.setPen(Qt::NoPen);
    p.setBrush(s.accent);
    p.drawRect(QRectF(282, ground - 100, 96, 6));
    p.setBrush(QColor(40, 40, 44));
    p.drawRoundedRect(QRectF(368, ground - 90, 12, 30), 2, 2);
    p.setBrush(QColor(255, 236, 170));
    p.drawRoundedRect(QRectF(370, ground - 60, 9, 8), 2, 2);
    // Five lugless wheels with a 0.02 lug depth read as road tyres.
    for (double x : {60.0, 118.0, 176.0, 300.0, 352.0})
        drawSideWheel(p, QPointF(x, ground - 26), 26, 0.58, rim, 0, 0.02);
}

void drawForwarder(QPainter& p, double ground, const MakerStyle& s, const QColor& rim) {
    groundShadow(p, 20, 385, ground);
    const QColor paint = s.primary;
    // Load bed with logs and stanchions.
    fillBody(p, roundedRect(24, ground - 86, 196, 20, 3), paint.darker(120));
    // Log sides are stacked in three rows 13 px apart, each a 180 px bar from x 22.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 5 - row; ++i) {
            const QPointF c(40 + i * 15 + row * 7.5 + 10, ground - 96 - row * 13);
            p.setPen(QPen(QColor(90, 60, 30), 1));
            p.setBrush(QColor(176, 132, 84));
            p.drawRect(QRectF(22, c.y() - 7, 180, 14));
        }
    // Log end faces are drawn at x 203 on the three row heights, with i % 3 cycling through them.
    for (int i = 0; i < 5; ++i) {
        p.setPen(QPen(QColor(120, 84, 46), 1));
        p.setBrush(QColor(214, 176, 120));
        p.drawEllipse(QPointF(203, ground - 96 - (i % 3) * 13), 7, 7);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(paint.darker(130));
    for (double x : {30.0, 110.0, 190.0})
        p.drawRect(QRectF(x, ground - 150, 7, 70));
    // Crane.
    p.setPen(QPen(paint.darker(140), 9, Qt::SolidLine, Qt::RoundCap));
    // The boom is two thick round-capped lines. A thin dark line hangs 20 px from its tip.
    p.drawLine(QPointF(236, ground - 90), QPointF(196, ground - 190));
    p.drawLine(QPointF(196, ground - 190), QPointF(96, ground - 170));
    p.setPen(QPen(QColor(50, 50, 54), 3));
    p.drawLine(QPointF(96, ground - 170), QPointF(96, ground - 150));
    // Front unit with cab.
    fillBody(p, roundedRect(222, ground - 96, 150, 38, 6), paint);
    fillBody(p,
             polygonPath({{262, ground - 96}, {268, ground - 178}, {336, ground - 178}, {346, ground - 96}}),
             QColor(44, 46, 50));
    fillGlass(
        p, polygonPath({{274, ground - 104}, {278, ground - 168}, {332, ground - 168}, {338, ground - 104}}));
    fillBody(p, roundedRect(258, ground - 186, 94, 12, 4), paint);
    // Four equal wheels carry the forwarder, two under the load bed and two under the front unit.
    for (double x : {62.0, 160.0, 262.0, 340.0})
        drawSideWheel(p, QPointF(x, ground - 34), 34, 0.5, rim, 18, 0.12);
}

void drawLoader(QPainter& p, double ground, const MakerStyle& s, const QColor& rim) {
    groundShadow(p, 20, 385, ground);
    const QColor paint = s.primary;
    // Rear engine section, articulated joint, lift arms and bucket.
    fillBody(p, polygonPath({{30, ground - 120}, {170, ground - 120}, {176, ground - 56}, {24, ground - 56}}),
             paint);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 34));
    // Five dark slats on the rear section, 14 px apart.
    for (int i = 0; i < 5; ++i)
        p.drawRect(QRectF(44 + i * 14, ground - 110, 8, 30));
    fillBody(p, roundedRect(168, ground - 100, 120, 40, 6), paint.darker(110));
    p.setPen(QPen(paint.darker(150), 14, Qt::SolidLine, Qt::RoundCap));
    // The lift arm is drawn before the bucket and cab, so both cover its ends.
    p.drawLine(QPointF(220, ground - 120), QPointF(330, ground - 60));
    fillBody(p,
             polygonPath({{318, ground - 120},
                          {372, ground - 100},
                          {388, ground - 24},
                          {322, ground - 30},
                          {312, ground - 70}}),
             QColor(70, 72, 78));
    p.setBrush(QColor(200, 200, 205));
    p.setPen(Qt::NoPen);
    // A light strip along the bucket's lower edge.
    p.drawRect(QRectF(324, ground - 32, 66, 5));
    // Cab.
    fillBody(
        p, polygonPath({{120, ground - 120}, {124, ground - 206}, {206, ground - 206}, {214, ground - 120}}),
        QColor(44, 46, 50));
    fillGlass(
        p, polygonPath({{130, ground - 128}, {133, ground - 196}, {200, ground - 196}, {206, ground - 128}}));
    fillBody(p, roundedRect(116, ground - 214, 104, 12, 4), paint);
    drawSideWheel(p, QPointF(92, ground - 50), 50, 0.45, rim, 18, 0.16);
    drawSideWheel(p, QPointF(262, ground - 50), 50, 0.45, rim, 18, 0.16);
}

void drawDumper(QPainter& p, double ground, const MakerStyle& s, const QColor& rim) {
    groundShadow(p, 10, 395, ground);
    const QColor paint = s.primary;
    // Dump body sloping back over the rear axle, canopy over the cab.
    fillBody(p,
             polygonPath({{18, ground - 176},
                          {300, ground - 196},
                          {300, ground - 112},
                          {60, ground - 96},
                          {24, ground - 130}}),
             paint);
    p.setPen(QPen(paint.darker(160), 2));
    // Four ribs on the dump body, each set a little higher and shorter toward the cab.
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(80 + i * 55, ground - 180 - i * 4), QPointF(80 + i * 55, ground - 100 - i * 2));
    fillBody(p, roundedRect(40, ground - 100, 330, 34, 4), QColor(60, 62, 66));
    fillBody(
        p, polygonPath({{296, ground - 176}, {384, ground - 176}, {384, ground - 100}, {296, ground - 100}}),
        paint.darker(110));
    fillBody(
        p, polygonPath({{312, ground - 172}, {316, ground - 226}, {370, ground - 226}, {378, ground - 172}}),
        QColor(44, 46, 50));
    fillGlass(
        p, polygonPath({{320, ground - 178}, {322, ground - 218}, {366, ground - 218}, {372, ground - 178}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 44));
    p.drawRect(QRectF(376, ground - 150, 10, 40));
    p.setBrush(s.accent);
    p.drawRect(QRectF(296, ground - 136, 88, 5));
    // Both axles use the same large wheel at 0.42 rim share.
    drawSideWheel(p, QPointF(100, ground - 62), 62, 0.42, rim, 22, 0.14);
    drawSideWheel(p, QPointF(318, ground - 62), 62, 0.42, rim, 22, 0.14);
}

void drawBackdrop(QPainter& p, Scene scene, const MakerStyle& s, double ground, QRandomGenerator& rng) {
    const QRectF all(0, 0, 400, 300);
    QLinearGradient sky(0, 0, 0, ground);
    // The sky is tinted toward the brand's colours: 35 % primary at the top and 15 % secondary at
    // the horizon.
    sky.setColorAt(0, mix(QColor(78, 128, 190), s.primary, 0.35));
    sky.setColorAt(1, mix(QColor(214, 230, 242), s.secondary, 0.15));
    p.fillRect(all, sky);
    p.setPen(Qt::NoPen);
    // Soft clouds.
    for (int i = 0; i < 4; ++i) {
        // Each cloud takes two random draws, eight in all, before any scene's own draws.
        const QPointF c(uniform(rng, 20, 380), uniform(rng, 20, ground * 0.45));
        QRadialGradient cloud(c, 60);
        cloud.setColorAt(0, QColor(255, 255, 255, 150));
        cloud.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(cloud);
        p.drawEllipse(c, 90, 26);
    }
    switch (scene) {
    case Scene::Tractor: {
        QLinearGradient field(0, ground - 30, 0, 300);
        field.setColorAt(0, QColor(150, 170, 80));
        field.setColorAt(1, QColor(96, 112, 44));
        p.setBrush(field);
        p.drawRect(QRectF(0, ground - 30, 400, 330 - ground));
        p.setPen(QPen(QColor(120, 96, 52, 140), 2));
        // Tops spaced 12 px and feet spaced 60 px apart make 30 furrows fan out toward the viewer.
        for (int i = -10; i < 20; ++i)
            p.drawLine(QPointF(200 + i * 12, ground - 30), QPointF(200 + i * 60, 300));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 110, 60));
        p.drawRect(QRectF(0, ground - 36, 400, 7));
        break;
    }
    case Scene::Truck: {
        p.setBrush(QColor(120, 150, 110));
        p.drawRect(QRectF(0, ground - 24, 400, 24));
        QLinearGradient road(0, ground - 8, 0, 300);
        road.setColorAt(0, QColor(96, 98, 104));
        road.setColorAt(1, QColor(58, 60, 64));
        p.setBrush(road);
        p.drawRect(QRectF(0, ground - 8, 400, 310 - ground));
        p.setBrush(QColor(236, 236, 230));
        // Eight lane dashes 60 px apart, starting at x −10 so the first one enters from the left
        // edge.
        for (int i = 0; i < 8; ++i)
            p.drawRect(QRectF(i * 60 - 10, ground + 30, 36, 4));
        break;
    }
    case Scene::Forwarder: {
        // The lighter back layer is drawn first. The darker front layer's trees are 20 px shorter
        // and sit 8 px lower. Each tree uses two random draws, 56 in all.
        for (int layer = 0; layer < 2; ++layer) {
            const QColor tree = layer == 0 ? QColor(52, 92, 70) : QColor(28, 62, 42);
            p.setBrush(tree);
            for (int i = 0; i < 14; ++i) {
                const double x = uniform(rng, -10, 410), h = uniform(rng, 90, 170) - layer * 20;
                const double base = ground - 20 + layer * 8;
                p.drawPolygon(QPolygonF(
                    {QPointF(x, base - h), QPointF(x - h * 0.22, base), QPointF(x + h * 0.22, base)}));
            }
        }
        QLinearGradient soil(0, ground - 16, 0, 300);
        soil.setColorAt(0, QColor(110, 92, 62));
        soil.setColorAt(1, QColor(70, 56, 36));
        p.setBrush(soil);
        p.drawRect(QRectF(0, ground - 16, 400, 320 - ground));
        break;
    }
    case Scene::Loader:
    case Scene::Dumper: {
        p.setBrush(QColor(186, 150, 110));
        // Two hill silhouettes, the nearer one lower and darker, lie behind the sand strip.
        p.drawPolygon(
            QPolygonF({QPointF(0, ground - 90), QPointF(120, ground - 120), QPointF(260, ground - 70),
                       QPointF(400, ground - 110), QPointF(400, ground), QPointF(0, ground)}));
        p.setBrush(QColor(160, 124, 88));
        p.drawPolygon(QPolygonF({QPointF(0, ground - 50), QPointF(180, ground - 66),
                                 QPointF(400, ground - 44), QPointF(400, ground), QPointF(0, ground)}));
        QLinearGradient sand(0, ground - 20, 0, 300);
        sand.setColorAt(0, QColor(176, 140, 96));
        sand.setColorAt(1, QColor(130, 98, 62));
        p.setBrush(sand);
        p.drawRect(QRectF(0, ground - 20, 400, 320 - ground));
        break;
    }
    }
}

} // namespace

// Makers whose lower-cased name starts with a listed prefix get their own order of the five
// scenes, and all others get anyMaker.
Scene sceneFor(const QString& makerName, int index) {
    static const struct {
        const char* makerStart;
        Scene order[5];
    } leads[] = {
        {"goodyear", {Scene::Tractor, Scene::Truck, Scene::Dumper, Scene::Loader, Scene::Forwarder}},
        {"michelin", {Scene::Tractor, Scene::Loader, Scene::Dumper, Scene::Truck, Scene::Forwarder}},
        {"belshina", {Scene::Truck, Scene::Tractor, Scene::Dumper, Scene::Loader, Scene::Forwarder}},
        {"nokian", {Scene::Forwarder, Scene::Tractor, Scene::Truck, Scene::Loader, Scene::Dumper}},
        {"trelleborg", {Scene::Tractor, Scene::Forwarder, Scene::Loader, Scene::Truck, Scene::Dumper}},
    };
    static const Scene anyMaker[5] = {Scene::Tractor, Scene::Truck, Scene::Forwarder, Scene::Loader,
                                      Scene::Dumper};
    const QString m = makerName.toLower();
    const Scene* order = anyMaker;
    for (const auto& lead : leads)
        if (m.startsWith(QLatin1String(lead.makerStart))) {
            order = lead.order;
            break;
        }
    // The double modulo keeps negative indexes in 0..4: index −1 gives 4, the last scene, and
    // index 7 gives 2.
    return order[((index % 5) + 5) % 5];
}

void drawScene(QPainter& p, Scene scene, const MakerStyle& style, double ground, const QString& makerName,
               QRandomGenerator& rng) {
    // The backdrop goes first so the vehicle is painted over it.
    drawBackdrop(p, scene, style, ground, rng);
    // Trucks get silver rims and every other scene gets yellow ones.
    const QColor rim = scene == Scene::Truck ? QColor(205, 208, 214) : QColor(236, 182, 28);
    switch (scene) {
    case Scene::Tractor:
        drawTractor(p, ground, style, rim);
        break;
    case Scene::Truck:
        drawTruck(p, ground, style, rim, makerName);
        break;
    case Scene::Forwarder:
        drawForwarder(p, ground, style, rim);
        break;
    case Scene::Loader:
        drawLoader(p, ground, style, rim);
        break;
    case Scene::Dumper:
        drawDumper(p, ground, style, rim);
        break;
    }
}

} // namespace Artwork::Internal
