/*
 * Draws a TyreModel as a shaded 3D view inside a box, using a fixed yaw-and-pitch orthographic
 * camera with the wheel axis along x. renderTyre first projects the tyre's outer circles at unit
 * scale to fit it to the box. It then paints back to front: floor shadow, groove floor, the
 * sidewall facing the viewer (with lettering and rim), and finally the lugs, far ones first. Each
 * layer hides what it covers, so the order of these steps is what makes hidden surfaces disappear.
 * The generator is consulted only for the rim face's two counts.
 */
#include "TreadRenderer.h"

#include "Paint.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <QVector>
#include <algorithm>
#include <cmath>

namespace Artwork::Internal {

namespace {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 normalized(Vec3 a) {
    const double l = std::sqrt(dot(a, a));
    return l > 1e-12 ? a * (1.0 / l) : a;
}

// Rotates by yaw about the vertical y axis, then by pitch about x. Camera-space z points towards
// the viewer, so a normal with positive z faces the camera and a larger z means nearer.
class TyreCamera {
public:
    TyreCamera(double yaw, double pitch)
        : m_cy(std::cos(yaw)), m_sy(std::sin(yaw)), m_cp(std::cos(pitch)), m_sp(std::sin(pitch)) {}

    Vec3 rotate(Vec3 v) const {
        const double x = v.x * m_cy + v.z * m_sy;
        const double z = -v.x * m_sy + v.z * m_cy;
        return {x, v.y * m_cp - z * m_sp, v.y * m_sp + z * m_cp};
    }
    // Orthographic: depth is dropped, and y is negated because screen y grows downwards.
    QPointF project(Vec3 local) const {
        const Vec3 v = rotate(local);
        return QPointF(m_origin.x() + v.x * m_scale, m_origin.y() - v.y * m_scale);
    }
    // Must be called before project gives pixel positions; until then the scale is 1 and the
    // origin is (0, 0).
    void setView(QPointF origin, double scale) {
        m_origin = origin;
        m_scale = scale;
    }
    double scale() const { return m_scale; }
    QPointF origin() const { return m_origin; }

private:
    double m_cy, m_sy, m_cp, m_sp;
    QPointF m_origin;
    double m_scale = 1;
};

const Vec3 kLight = normalized({-0.55, 0.6, 0.65});

// Ambient plus diffuse plus a Blinn specular term, using the half vector between the light and the
// view direction (0, 0, 1). Example: base 44 with diffuse 0.5 and no gloss gives k = 0.845, so the
// channel becomes 37.
QColor lit(const QColor& base, Vec3 viewNormal, double gloss) {
    const double diffuse = std::max(0.0, dot(viewNormal, kLight));
    const Vec3 half = normalized(kLight + Vec3{0, 0, 1});
    const double specular = gloss * std::pow(std::max(0.0, dot(viewNormal, half)), 24);
    // With full diffuse light, k reaches 1.27, so lit faces can exceed the base colour; the clamp
    // keeps every channel within 0..255.
    const double k = 0.42 + 0.85 * diffuse;
    auto ch = [&](int v) { return std::clamp(int(std::lround(v * k + 255 * specular)), 0, 255); };
    return QColor(ch(base.red()), ch(base.green()), ch(base.blue()));
}

// Surface coordinates become 3D: s/radius is the angle round the x axis, and h lifts the point
// above the crowned profile at x.
Vec3 surfacePoint(const TyreModel& m, double x, double s, double h) {
    const double theta = s / m.radius;
    const double r = m.profile(x) + h;
    return {x, r * std::sin(theta), r * std::cos(theta)};
}

// Combines the radial direction with a tilt of minus the profile slope, so the shoulders lean
// outwards where the crown drops.
Vec3 surfaceNormal(const TyreModel& m, double x, double s) {
    const double theta = s / m.radius;
    return normalized({-m.slope(x), std::sin(theta), std::cos(theta)});
}

QVector<QPointF> densified(const QVector<QPointF>& outline, double maxStep) {
    QVector<QPointF> out;
    for (int i = 0; i < outline.size(); ++i) {
        const QPointF a = outline.at(i), b = outline.at((i + 1) % outline.size());
        const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        const int n = std::max(1, int(std::ceil(len / maxStep)));
        for (int k = 0; k < n; ++k)
            out.append(a + (b - a) * (double(k) / n));
    }
    return out;
}

// Places each character at its own angle on a circle, centred so that the middle of the string
// sits at the top (upper) or the bottom. The bottom text runs the other way round so that it still
// reads left to right.
void drawArcText(QPainter& p, const QString& text, double radius, bool upper, const QColor& colour) {
    const QFontMetricsF fm(p.font());
    const double total = fm.horizontalAdvance(text);
    if (total <= 0 || radius <= 0)
        return;
    double advance = 0;
    for (const QChar ch : text) {
        const double w = fm.horizontalAdvance(ch);
        // The arc length from the string's midpoint to the centre of this glyph, divided by the
        // radius, gives the glyph's angular offset.
        const double along = (advance + w / 2 - total / 2) / radius;
        const double a = upper ? -kPi / 2 + along : kPi / 2 - along;
        p.save();
        p.translate(radius * std::cos(a), radius * std::sin(a));
        p.rotate((upper ? a + kPi / 2 : a - kPi / 2) * 180 / kPi);
        const double base = upper ? fm.ascent() * 0.35 : fm.ascent() * 0.35;
        // A darker copy drawn 0.6 pixels down and to the right gives the moulded, raised look.
        p.setPen(scaled(colour, 0.55));
        p.drawText(QPointF(-w / 2 + 0.6, base + 0.6), QString(ch));
        p.setPen(colour);
        p.drawText(QPointF(-w / 2, base), QString(ch));
        p.restore();
        advance += w;
    }
}

} // namespace

void renderTyre(QPainter& p, const TyreModel& m, const QRectF& box, const QString& sidewallTop,
                const QString& sidewallBottom, QRandomGenerator& rng) {
    const double yaw = 0.4;
    const double pitch = 0.2;
    TyreCamera cam(yaw, pitch);
    double maxH = 0;
    for (const Lug& l : m.lugs)
        maxH = std::max(maxH, l.height);

    // Fit the whole tyre, lugs included, into the box.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    cam.setView(QPointF(0, 0), 1);
    // Samples the rim of both shoulders, slightly outside the tread width and raised by the
    // tallest lug, at 180 angles. These two circles bound everything drawn later.
    for (int i = 0; i < 180; ++i) {
        const double a = 2 * kPi * i / 180;
        for (double x : {-m.width * 0.53, m.width * 0.53}) {
            const double r = m.profile(x) + maxH;
            const QPointF q = cam.project({x, r * std::sin(a), r * std::cos(a)});
            minX = std::min(minX, q.x());
            maxX = std::max(maxX, q.x());
            minY = std::min(minY, q.y());
            maxY = std::max(maxY, q.y());
        }
    }
    // Keeps the aspect ratio by choosing the smaller of the two fits, so the tyre fills the box
    // along one axis only.
    const double scale = std::min(box.width() / (maxX - minX), box.height() / (maxY - minY));
    // Centres the tyre horizontally; the lowest projected point (maxY) lands exactly on
    // box.bottom, which then serves as the contact line.
    const QPointF origin(box.center().x() - (minX + maxX) / 2 * scale, box.bottom() - maxY * scale);
    cam.setView(origin, scale);

    // Floor shadow under the contact patch.
    const double contactY = origin.y() + maxY * scale;
    const double footprint = (maxX - minX) * scale;
    QRadialGradient shadow(QPointF(origin.x(), contactY), footprint * 0.6);
    shadow.setColorAt(0, QColor(0, 0, 0, 120));
    shadow.setColorAt(0.6, QColor(0, 0, 0, 40));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.save();
    p.translate(origin.x(), contactY);
    // Squashes the round gradient vertically to 12% about the contact point, giving a flat ellipse
    // on the floor.
    p.scale(1.0, 0.12);
    p.translate(-origin.x(), -contactY);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(origin.x(), contactY), footprint * 0.62, footprint * 0.62);
    p.restore();

    const QColor rubberBase(44, 44, 47), rubberTop(60, 60, 63), rubberSide(36, 36, 38), sidewall(50, 50, 53);

    // Tread band (the groove floor between the lugs).
    const int around = 180, across = 16;
    for (int i = 0; i < around; ++i) {
        const double s0 = 2 * kPi * m.radius * i / around, s1 = 2 * kPi * m.radius * (i + 1) / around;
        for (int j = 0; j < across; ++j) {
            const double x0 = -m.width / 2 + m.width * j / across,
                         x1 = -m.width / 2 + m.width * (j + 1) / across;
            const Vec3 n = cam.rotate(surfaceNormal(m, (x0 + x1) / 2, (s0 + s1) / 2));
            // Back-face culling: quads on the far half of the drum are skipped, since the nearer
            // ones would cover them anyway.
            if (n.z <= 0)
                continue;
            const QPointF quad[4] = {
                cam.project(surfacePoint(m, x0, s0, 0)), cam.project(surfacePoint(m, x1, s0, 0)),
                cam.project(surfacePoint(m, x1, s1, 0)), cam.project(surfacePoint(m, x0, s1, 0))};
            const QColor c = lit(rubberBase, n, 0.05);
            // An outline in the fill colour closes the hairline seams between neighbouring quads.
            p.setPen(QPen(c, 0.8));
            p.setBrush(c);
            p.drawPolygon(quad, 4);
        }
    }

    // The visible sidewall is a flat face: draw it in its own plane through an affine map.
    const Vec3 axis = cam.rotate({1, 0, 0});
    // Picks the tyre side whose outward axis points towards the viewer; the other side is never
    // drawn.
    const double faceX = axis.z > 0 ? m.width / 2 : -m.width / 2;
    auto planeTransform = [&](double sign) {
        const Vec3 ep = cam.rotate({0, 0, sign});
        const Vec3 eq = cam.rotate({0, -1, 0});
        const QPointF o = cam.project({faceX, 0, 0});
        // Maps flat plane coordinates onto the screen. The first axis follows the tyre's z, the
        // second its minus y, and both have screen y negated; the origin is the projected hub. The
        // axis vectors have unit length, so plane units are pixels, which is why the radii below
        // are multiplied by scale.
        return QTransform(ep.x, -ep.y, eq.x, -eq.y, o.x(), o.y());
    };
    QTransform plane = planeTransform(1);
    // A negative determinant means the map mirrors, which would make the lettering read backwards;
    // flipping the first axis keeps it unmirrored.
    if (plane.determinant() < 0)
        plane = planeTransform(-1);
    const double shoulderR = m.profile(m.width / 2) * scale;
    const double rimR = m.radius * m.rimShare * scale;
    const Vec3 faceNormal = axis.z > 0 ? axis : axis * -1;
    const QColor sideLit = lit(sidewall, faceNormal, 0.0);
    p.save();
    p.setTransform(plane, true);
    QRadialGradient wall(QPointF(0, 0), shoulderR);
    wall.setColorAt(0, sideLit);
    // The rim edge sits at rimShare / (1 - crown) of the disc. Example: 0.58 / 0.92 gives about
    // 0.63, where a lighter ring marks the bead.
    wall.setColorAt(rimR / shoulderR, sideLit.lighter(115));
    wall.setColorAt(0.86, sideLit);
    wall.setColorAt(0.95, sideLit.darker(125));
    wall.setColorAt(1, sideLit.darker(150));
    p.setPen(Qt::NoPen);
    p.setBrush(wall);
    p.drawEllipse(QPointF(0, 0), shoulderR, shoulderR);
    // Raised lettering and a bead ring, as moulded on the sidewall.
    const double band = shoulderR - rimR;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(sideLit.lighter(125), std::max(0.6, band * 0.03)));
    p.drawEllipse(QPointF(0, 0), rimR + band * 0.14, rimR + band * 0.14);
    p.setFont(uiFont(band * 0.26));
    drawArcText(p, sidewallTop.toUpper(), rimR + band * 0.5, true, sideLit.lighter(165));
    p.setFont(uiFont(band * 0.2));
    drawArcText(p, sidewallBottom, rimR + band * 0.5, false, sideLit.lighter(150));
    drawRimFace(p, rimR, m.rimColour, rng.bounded(6, 11), rng.bounded(5, 9));
    p.restore();

    // Lugs, far ones first.
    struct Placed {
        double depth;
        const Lug* lug;
    };
    QVector<Placed> order;
    for (const Lug& l : m.lugs) {
        double sx = 0, ss = 0;
        for (const QPointF& q : l.outline) {
            sx += q.x();
            ss += q.y();
        }
        // The vertex average stands in for the lug's centre on the surface, both for culling and
        // for the depth sort.
        sx /= l.outline.size();
        ss /= l.outline.size();
        const Vec3 n = cam.rotate(surfaceNormal(m, sx, ss));
        // The threshold is a little below zero, so lugs just past the silhouette are still drawn;
        // their tops and sides can still show over the edge.
        if (n.z < -0.2)
            continue;
        order.append({cam.rotate(surfacePoint(m, sx, ss, l.height)).z, &l});
    }
    // Ascending camera z puts the farthest lugs first, so nearer lugs paint over them.
    std::sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) { return a.depth < b.depth; });
    // Densifying to 4% of the radius lets lug edges follow the curve of the drum instead of
    // cutting across it as straight chords.
    const double step = m.radius * 0.04;
    for (const Placed& item : order) {
        const Lug& l = *item.lug;
        const QVector<QPointF> outline = densified(l.outline, step);
        QVector<Vec3> top, base;
        Vec3 centre;
        for (const QPointF& q : outline) {
            top.append(surfacePoint(m, q.x(), q.y(), l.height));
            // The base sits slightly below the surface, so the side faces meet the groove floor
            // with no gap.
            base.append(surfacePoint(m, q.x(), q.y(), -0.002));
            centre = centre + top.last();
        }
        centre = centre * (1.0 / outline.size());
        // Side faces, oriented outwards from the lug's middle; the back-facing ones stay hidden.
        struct Face {
            double depth;
            QPointF quad[4];
            QColor colour;
        };
        QVector<Face> faces;
        for (int i = 0; i < outline.size(); ++i) {
            const int j = (i + 1) % outline.size();
            // The cross product of the upright edge and the base edge is the face normal. Its sign
            // depends on the outline's winding, so the next step points it away from the lug's
            // centre instead.
            Vec3 n = normalized(cross(top[i] - base[i], base[j] - base[i]));
            const Vec3 mid = (base[i] + base[j]) * 0.5;
            if (dot(n, mid - centre) < 0)
                n = n * -1;
            const Vec3 vn = cam.rotate(n);
            if (vn.z <= 0)
                continue;
            Face f;
            f.depth = cam.rotate(mid).z;
            f.quad[0] = cam.project(base[i]);
            f.quad[1] = cam.project(base[j]);
            f.quad[2] = cam.project(top[j]);
            f.quad[3] = cam.project(top[i]);
            f.colour = lit(rubberSide, vn, 0.1);
            faces.append(f);
        }
        std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.depth < b.depth; });
        for (const Face& f : faces) {
            p.setPen(QPen(f.colour, 0.6));
            p.setBrush(f.colour);
            p.drawPolygon(f.quad, 4);
        }
        QPolygonF face;
        for (const Vec3& v : top)
            face.append(cam.project(v));
        double sx = 0, ss = 0;
        for (const QPointF& q : outline) {
            sx += q.x();
            ss += q.y();
        }
        // Lights the whole top face with a single normal, taken at the centroid of the densified
        // outline.
        const Vec3 n = cam.rotate(surfaceNormal(m, sx / outline.size(), ss / outline.size()));
        const QColor c = lit(rubberTop, n, 0.35);
        p.setPen(QPen(c.darker(130), 0.5));
        p.setBrush(c);
        p.drawPolygon(face);
    }
}
} // namespace Artwork::Internal
