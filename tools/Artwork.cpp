#include "Artwork.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTransform>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gif_lib.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------------------
// Colours

struct MakerStyle {
    QColor primary;   // main brand colour: backgrounds, machine paint
    QColor secondary; // lighter companion
    QColor accent;    // text and stripes on the primary colour
};

MakerStyle styleForLetter(QChar letter) {
    switch (letter.toUpper().unicode()) {
    case 'T':
        return {QColor(0, 61, 125), QColor(92, 148, 206), QColor(255, 255, 255)};
    case 'G':
        return {QColor(12, 42, 104), QColor(40, 86, 164), QColor(253, 210, 14)};
    case 'M':
        return {QColor(39, 80, 155), QColor(101, 138, 204), QColor(252, 229, 0)};
    case 'B':
        return {QColor(176, 20, 42), QColor(222, 86, 96), QColor(245, 245, 245)};
    case 'N':
        return {QColor(34, 112, 58), QColor(120, 190, 100), QColor(255, 255, 255)};
    default:
        return {QColor(64, 80, 106), QColor(128, 144, 168), QColor(255, 255, 255)};
    }
}

MakerStyle styleFor(const QString& maker, QChar fallbackLetter = QChar()) {
    const QString m = maker.trimmed().toLower();
    if (m.startsWith(QLatin1String("trelleborg")))
        return styleForLetter(QLatin1Char('T'));
    if (m.startsWith(QLatin1String("goodyear")))
        return styleForLetter(QLatin1Char('G'));
    if (m.startsWith(QLatin1String("michelin")))
        return styleForLetter(QLatin1Char('M'));
    if (m.startsWith(QLatin1String("belshina")) || m.startsWith(QStringLiteral("белшина")))
        return styleForLetter(QLatin1Char('B'));
    if (m.startsWith(QLatin1String("nokian")))
        return styleForLetter(QLatin1Char('N'));
    return styleForLetter(fallbackLetter);
}

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor scaled(const QColor& c, double k) {
    auto ch = [k](int v) { return std::clamp(int(std::lround(v * k)), 0, 255); };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()), c.alpha());
}

// A stable seed: qHash is randomised per process, and the same name must give the same picture in every
// build.
quint64 seedOf(const QString& text) {
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
    quint64 seed = 0;
    for (int i = 0; i < 8; ++i)
        seed = (seed << 8) | quint8(digest.at(i));
    return seed;
}

double uniform(QRandomGenerator& rng, double lo, double hi) {
    return lo + (hi - lo) * rng.generateDouble();
}

QFont uiFont(double pixelSize, bool bold = true) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// ---------------------------------------------------------------------------------------------------------
// The three-quarter tyre of a tread picture: a small orthographic renderer over the tyre's own surface
// coordinates (x across the tread, s along the circumference), so every lug wraps round the crown.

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

enum class TreadKind { Agricultural, Industrial, Truck, Forestry, OffTheRoad, Traction };

struct Lug {
    QVector<QPointF> outline; // (x, s) on the tread surface
    double height = 0;
};

struct TyreModel {
    TreadKind kind = TreadKind::Agricultural;
    double radius = 1.0;   // crown radius
    double width = 0.6;    // tread width
    double crown = 0.05;   // drop of the shoulder, as a share of the radius
    double rimShare = 0.5; // rim radius / crown radius
    QColor rimColour;
    QVector<Lug> lugs;

    double profile(double x) const {
        const double t = std::min(std::abs(2 * x / width), 1.1);
        return radius * (1 - crown * t * t * t * t);
    }
    double slope(double x) const {
        const double t = std::min(std::abs(2 * x / width), 1.1);
        const double d = -radius * crown * 4 * t * t * t * (2 / width);
        return x < 0 ? -d : d;
    }
};

class TyreCamera {
public:
    TyreCamera(double yaw, double pitch)
        : m_cy(std::cos(yaw)), m_sy(std::sin(yaw)), m_cp(std::cos(pitch)), m_sp(std::sin(pitch)) {}

    Vec3 rotate(Vec3 v) const {
        const double x = v.x * m_cy + v.z * m_sy;
        const double z = -v.x * m_sy + v.z * m_cy;
        return {x, v.y * m_cp - z * m_sp, v.y * m_sp + z * m_cp};
    }
    QPointF project(Vec3 local) const {
        const Vec3 v = rotate(local);
        return QPointF(m_origin.x() + v.x * m_scale, m_origin.y() - v.y * m_scale);
    }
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

QColor lit(const QColor& base, Vec3 viewNormal, double gloss) {
    const double diffuse = std::max(0.0, dot(viewNormal, kLight));
    const Vec3 half = normalized(kLight + Vec3{0, 0, 1});
    const double specular = gloss * std::pow(std::max(0.0, dot(viewNormal, half)), 24);
    const double k = 0.42 + 0.85 * diffuse;
    auto ch = [&](int v) { return std::clamp(int(std::lround(v * k + 255 * specular)), 0, 255); };
    return QColor(ch(base.red()), ch(base.green()), ch(base.blue()));
}

Vec3 surfacePoint(const TyreModel& m, double x, double s, double h) {
    const double theta = s / m.radius;
    const double r = m.profile(x) + h;
    return {x, r * std::sin(theta), r * std::cos(theta)};
}

Vec3 surfaceNormal(const TyreModel& m, double x, double s) {
    const double theta = s / m.radius;
    return normalized({-m.slope(x), std::sin(theta), std::cos(theta)});
}

// Repeats one pitch of the pattern round the whole circumference.
void addRound(TyreModel& m, int pitches, const std::function<void(double s0, double pitch)>& onePitch) {
    const double pitch = 2 * kPi * m.radius / pitches;
    for (int k = 0; k < pitches; ++k)
        onePitch(k * pitch, pitch);
}

Lug bar(double xOuter, double xInner, double s0, double slopePerX, double bend, double thick, double taper,
        double h) {
    // A lug running from the shoulder inwards; its leading edge follows s0 + slope*dx + bend*dx^2.
    Lug lug;
    lug.height = h;
    const int n = 7;
    const double span = xInner - xOuter;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const double dx = std::abs(span) * t;
        lug.outline.append({xOuter + span * t, s0 + slopePerX * dx + bend * dx * dx});
    }
    for (int i = n; i >= 0; --i) {
        const double t = double(i) / n;
        const double dx = std::abs(span) * t;
        const double w = thick * (1 - (1 - taper) * t);
        lug.outline.append({xOuter + span * t, s0 + slopePerX * dx + bend * dx * dx + w});
    }
    return lug;
}

Lug block(double x0, double x1, double s0, double s1, double skew) {
    Lug lug;
    lug.outline = {{x0, s0}, {x1, s0 + skew}, {x1, s1 + skew}, {x0, s1}};
    return lug;
}

// Words of well-known pattern names that tell the tread family; other names take one at random.
int familyHint(const QString& patternName) {
    static const struct {
        const char* word;
        TreadKind kind;
    } hints[] = {
        {"bibsteel", TreadKind::Industrial},
        {"forest", TreadKind::Forestry},
        {"logger", TreadKind::Forestry},
        {"skidder", TreadKind::Forestry},
        {"ls-2", TreadKind::Forestry},
        {"truck", TreadKind::Truck},
        {"kmax", TreadKind::Truck},
        {"regio", TreadKind::Truck},
        {"cargo", TreadKind::Truck},
        {"x multi", TreadKind::Truck},
        {"x line", TreadKind::Truck},
        {"xzy", TreadKind::Truck},
        {"sp 3", TreadKind::Truck},
        {"loader", TreadKind::OffTheRoad},
        {"xha", TreadKind::OffTheRoad},
        {"xld", TreadKind::OffTheRoad},
        {"xadn", TreadKind::OffTheRoad},
        {"rl-", TreadKind::OffTheRoad},
        {"gp-", TreadKind::OffTheRoad},
        {"tl-3", TreadKind::OffTheRoad},
        {"emr", TreadKind::OffTheRoad},
        {"solid", TreadKind::Industrial},
        {"elite", TreadKind::Industrial},
        {"rota", TreadKind::Industrial},
        {"xmcl", TreadKind::Industrial},
        {"armor", TreadKind::Industrial},
        {"it5", TreadKind::Industrial},
        {"tri", TreadKind::Traction},
        {"ground", TreadKind::Traction},
        {"tm", TreadKind::Agricultural},
        {"optitrac", TreadKind::Agricultural},
        {"bib", TreadKind::Agricultural},
        {"xm1", TreadKind::Agricultural},
    };
    const QString name = patternName.toLower();
    for (const auto& h : hints)
        if (name.contains(QLatin1String(h.word)))
            return int(h.kind);
    return -1;
}

TyreModel makeTyre(QRandomGenerator& rng, const QString& patternName) {
    TyreModel m;
    const int kindCount = 6;
    const int drawn = int(rng.bounded(kindCount)); // always drawn, so the rest of the sequence does not shift
    const int hint = familyHint(patternName);
    m.kind = TreadKind(hint >= 0 ? hint : drawn);
    const QColor yellow(236, 182, 28), silver(196, 200, 206), orange(222, 104, 24), red(186, 36, 32),
        white(226, 228, 230), graphite(70, 74, 80);
    switch (m.kind) {
    case TreadKind::Agricultural: {
        m.width = uniform(rng, 0.62, 0.8);
        m.crown = uniform(rng, 0.05, 0.08);
        m.rimShare = uniform(rng, 0.5, 0.58);
        const QColor rims[] = {yellow, silver, red, white};
        m.rimColour = rims[rng.bounded(4)];
        const int pitches = rng.bounded(20, 28);
        const double angle = uniform(rng, 0.75, 1.35); // s per x: the chevron's steepness
        const double bend = uniform(rng, -0.6, 0.9);
        const double thick = uniform(rng, 0.26, 0.36);
        const double overlap = uniform(rng, 0.0, 0.1) * m.width;
        const double h = uniform(rng, 0.07, 0.095) * m.radius;
        addRound(m, pitches, [&](double s0, double pitch) {
            const double half = m.width / 2 * 1.03;
            m.lugs.append(bar(half, -overlap, s0, angle, bend, thick * pitch, 0.8, h));
            m.lugs.append(bar(-half, overlap, s0 + pitch / 2, angle, bend, thick * pitch, 0.8, h));
        });
        break;
    }
    case TreadKind::Forestry: {
        m.width = uniform(rng, 0.6, 0.72);
        m.crown = uniform(rng, 0.04, 0.06);
        m.rimShare = uniform(rng, 0.5, 0.56);
        m.rimColour = rng.bounded(2) ? orange : graphite;
        const int pitches = rng.bounded(16, 22);
        const double angle = uniform(rng, 0.45, 0.7);
        const double thick = uniform(rng, 0.4, 0.5);
        const double h = uniform(rng, 0.06, 0.08) * m.radius;
        const bool ties = rng.bounded(2) == 0;
        addRound(m, pitches, [&](double s0, double pitch) {
            const double half = m.width / 2 * 1.03;
            m.lugs.append(bar(half, m.width * 0.04, s0, angle, 0.2, thick * pitch, 0.9, h));
            m.lugs.append(bar(-half, -m.width * 0.04, s0 + pitch / 2, angle, 0.2, thick * pitch, 0.9, h));
            if (ties) {
                Lug tie = block(-m.width * 0.12, m.width * 0.12, s0 + pitch * 0.55, s0 + pitch * 0.75, 0);
                tie.height = h * 0.8;
                m.lugs.append(tie);
            }
        });
        break;
    }
    case TreadKind::OffTheRoad: {
        m.width = uniform(rng, 0.62, 0.72);
        m.crown = uniform(rng, 0.03, 0.05);
        m.rimShare = uniform(rng, 0.4, 0.46);
        m.rimColour = rng.bounded(3) ? yellow : graphite;
        const int pitches = rng.bounded(14, 20);
        const double angle = uniform(rng, 0.05, 0.3);
        const double thick = uniform(rng, 0.46, 0.56);
        const double h = uniform(rng, 0.08, 0.1) * m.radius;
        const bool centreRib = rng.bounded(2) == 0;
        addRound(m, pitches, [&](double s0, double pitch) {
            const double half = m.width / 2 * 1.02;
            const double inner = centreRib ? m.width * 0.1 : -m.width * 0.08;
            m.lugs.append(bar(half, inner, s0, angle, 0, thick * pitch, 0.85, h));
            m.lugs.append(bar(-half, -inner, s0 + pitch / 2, angle, 0, thick * pitch, 0.85, h));
            if (centreRib) {
                Lug rib = block(-m.width * 0.07, m.width * 0.07, s0, s0 + pitch * 0.92, 0);
                rib.height = h * 0.85;
                m.lugs.append(rib);
            }
        });
        break;
    }
    case TreadKind::Industrial: {
        m.width = uniform(rng, 0.5, 0.62);
        m.crown = uniform(rng, 0.02, 0.04);
        m.rimShare = uniform(rng, 0.5, 0.56);
        const QColor rims[] = {red, graphite, white, yellow};
        m.rimColour = rims[rng.bounded(4)];
        const int across = rng.bounded(3, 6);
        const int pitches = rng.bounded(20, 30);
        const double skew = uniform(rng, -0.25, 0.25);
        const double fill = uniform(rng, 0.55, 0.72);
        const double gap = uniform(rng, 0.04, 0.07) * m.width;
        const double h = uniform(rng, 0.035, 0.05) * m.radius;
        addRound(m, pitches, [&](double s0, double pitch) {
            const double cell = m.width * 1.02 / across;
            for (int i = 0; i < across; ++i) {
                const double x0 = -m.width * 0.51 + i * cell + gap / 2;
                const double shift = (i % 2) * pitch / 2;
                Lug b = block(x0, x0 + cell - gap, s0 + shift, s0 + shift + pitch * fill, skew * pitch);
                b.height = h;
                m.lugs.append(b);
            }
        });
        break;
    }
    case TreadKind::Truck: {
        m.width = uniform(rng, 0.4, 0.5);
        m.crown = uniform(rng, 0.012, 0.022);
        m.rimShare = uniform(rng, 0.56, 0.62);
        m.rimColour = rng.bounded(3) ? silver : white;
        const int ribs = rng.bounded(4, 6);
        const int pitches = rng.bounded(44, 60);
        const double zig = uniform(rng, 0.01, 0.025) * m.width;
        const double groove = uniform(rng, 0.05, 0.07) * m.width;
        const bool drive = rng.bounded(2) == 0; // drive-axle shoulders have lateral grooves
        const double h = uniform(rng, 0.02, 0.028) * m.radius;
        addRound(m, pitches, [&](double s0, double pitch) {
            const double cell = m.width * 1.02 / ribs;
            for (int i = 0; i < ribs; ++i) {
                const double x0 = -m.width * 0.51 + i * cell + groove / 2;
                const double x1 = x0 + cell - groove;
                const bool shoulder = i == 0 || i == ribs - 1;
                const double len = shoulder && drive ? pitch * 0.78 : pitch * 0.94;
                Lug b;
                b.height = h;
                const int steps = 4;
                for (int k = 0; k <= steps; ++k) {
                    const double s = s0 + len * k / steps;
                    const double z = (k % 2 ? zig : -zig) * (i == 0 ? 0 : 1);
                    b.outline.append({x0 + z, s});
                }
                for (int k = steps; k >= 0; --k) {
                    const double s = s0 + len * k / steps;
                    const double z = (k % 2 ? zig : -zig) * (i == ribs - 1 ? 0 : 1);
                    b.outline.append({x1 + z, s});
                }
                m.lugs.append(b);
            }
        });
        break;
    }
    case TreadKind::Traction: {
        m.width = uniform(rng, 0.5, 0.64);
        m.crown = uniform(rng, 0.03, 0.05);
        m.rimShare = uniform(rng, 0.5, 0.56);
        m.rimColour = rng.bounded(2) ? silver : yellow;
        const int pitches = rng.bounded(18, 26);
        const double angle = uniform(rng, 0.5, 0.9);
        const double h = uniform(rng, 0.045, 0.06) * m.radius;
        addRound(m, pitches, [&](double s0, double pitch) {
            const double half = m.width / 2 * 1.02;
            m.lugs.append(bar(half, m.width * 0.2, s0, angle, 0, pitch * 0.38, 1.0, h));
            m.lugs.append(bar(-half, -m.width * 0.2, s0 + pitch / 2, angle, 0, pitch * 0.38, 1.0, h));
            m.lugs.append(
                bar(m.width * 0.16, -m.width * 0.02, s0 + pitch * 0.45, angle, 0, pitch * 0.32, 1.0, h));
            m.lugs.append(
                bar(-m.width * 0.16, m.width * 0.02, s0 + pitch * 0.95, angle, 0, pitch * 0.32, 1.0, h));
        });
        break;
    }
    }
    return m;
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

void drawArcText(QPainter& p, const QString& text, double radius, bool upper, const QColor& colour) {
    const QFontMetricsF fm(p.font());
    const double total = fm.horizontalAdvance(text);
    if (total <= 0 || radius <= 0)
        return;
    double advance = 0;
    for (const QChar ch : text) {
        const double w = fm.horizontalAdvance(ch);
        const double along = (advance + w / 2 - total / 2) / radius;
        const double a = upper ? -kPi / 2 + along : kPi / 2 - along;
        p.save();
        p.translate(radius * std::cos(a), radius * std::sin(a));
        p.rotate((upper ? a + kPi / 2 : a - kPi / 2) * 180 / kPi);
        const double base = upper ? fm.ascent() * 0.35 : fm.ascent() * 0.35;
        p.setPen(scaled(colour, 0.55));
        p.drawText(QPointF(-w / 2 + 0.6, base + 0.6), QString(ch));
        p.setPen(colour);
        p.drawText(QPointF(-w / 2, base), QString(ch));
        p.restore();
        advance += w;
    }
}

// The rim seen face-on in the sidewall's own plane (pixels, centre at 0).
void drawRimFace(QPainter& p, double rimRadius, const QColor& colour, int bolts, int holes) {
    p.setPen(Qt::NoPen);
    QLinearGradient metal(-rimRadius, -rimRadius, rimRadius, rimRadius);
    metal.setColorAt(0, colour.lighter(135));
    metal.setColorAt(0.5, colour);
    metal.setColorAt(1, colour.darker(170));
    // Flange and its shadow on the bead.
    p.setBrush(QColor(18, 18, 20));
    p.drawEllipse(QPointF(0, 0), rimRadius * 1.03, rimRadius * 1.03);
    p.setBrush(metal);
    p.drawEllipse(QPointF(0, 0), rimRadius, rimRadius);
    QRadialGradient dish(QPointF(0, 0), rimRadius * 0.9);
    dish.setColorAt(0, colour.lighter(112));
    dish.setColorAt(0.75, colour.darker(115));
    dish.setColorAt(1, colour.darker(190));
    p.setBrush(dish);
    p.drawEllipse(QPointF(0, 0), rimRadius * 0.88, rimRadius * 0.88);
    // Ventilation holes.
    p.setBrush(QColor(25, 25, 28));
    for (int i = 0; i < holes; ++i) {
        const double a = 2 * kPi * i / holes + 0.3;
        p.save();
        p.translate(std::cos(a) * rimRadius * 0.62, std::sin(a) * rimRadius * 0.62);
        p.rotate(a * 180 / kPi);
        p.drawRoundedRect(QRectF(-rimRadius * 0.1, -rimRadius * 0.16, rimRadius * 0.2, rimRadius * 0.32),
                          rimRadius * 0.08, rimRadius * 0.08);
        p.restore();
    }
    // Hub with its bolt circle.
    QRadialGradient hub(QPointF(-rimRadius * 0.08, -rimRadius * 0.08), rimRadius * 0.4);
    hub.setColorAt(0, colour.lighter(140));
    hub.setColorAt(1, colour.darker(150));
    p.setBrush(hub);
    p.drawEllipse(QPointF(0, 0), rimRadius * 0.36, rimRadius * 0.36);
    p.setBrush(QColor(60, 60, 64));
    for (int i = 0; i < bolts; ++i) {
        const double a = 2 * kPi * i / bolts;
        p.drawEllipse(QPointF(std::cos(a) * rimRadius * 0.26, std::sin(a) * rimRadius * 0.26),
                      rimRadius * 0.035, rimRadius * 0.035);
    }
    QRadialGradient cap(QPointF(-rimRadius * 0.04, -rimRadius * 0.04), rimRadius * 0.16);
    cap.setColorAt(0, QColor(235, 235, 238));
    cap.setColorAt(1, QColor(120, 122, 128));
    p.setBrush(cap);
    p.drawEllipse(QPointF(0, 0), rimRadius * 0.14, rimRadius * 0.14);
}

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
    const double scale = std::min(box.width() / (maxX - minX), box.height() / (maxY - minY));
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
            if (n.z <= 0)
                continue;
            const QPointF quad[4] = {
                cam.project(surfacePoint(m, x0, s0, 0)), cam.project(surfacePoint(m, x1, s0, 0)),
                cam.project(surfacePoint(m, x1, s1, 0)), cam.project(surfacePoint(m, x0, s1, 0))};
            const QColor c = lit(rubberBase, n, 0.05);
            p.setPen(QPen(c, 0.8));
            p.setBrush(c);
            p.drawPolygon(quad, 4);
        }
    }

    // The visible sidewall is a flat face: draw it in its own plane through an affine map.
    const Vec3 axis = cam.rotate({1, 0, 0});
    const double faceX = axis.z > 0 ? m.width / 2 : -m.width / 2;
    auto planeTransform = [&](double sign) {
        const Vec3 ep = cam.rotate({0, 0, sign});
        const Vec3 eq = cam.rotate({0, -1, 0});
        const QPointF o = cam.project({faceX, 0, 0});
        return QTransform(ep.x, -ep.y, eq.x, -eq.y, o.x(), o.y());
    };
    QTransform plane = planeTransform(1);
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
        sx /= l.outline.size();
        ss /= l.outline.size();
        const Vec3 n = cam.rotate(surfaceNormal(m, sx, ss));
        if (n.z < -0.2)
            continue;
        order.append({cam.rotate(surfacePoint(m, sx, ss, l.height)).z, &l});
    }
    std::sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) { return a.depth < b.depth; });
    const double step = m.radius * 0.04;
    for (const Placed& item : order) {
        const Lug& l = *item.lug;
        const QVector<QPointF> outline = densified(l.outline, step);
        QVector<Vec3> top, base;
        Vec3 centre;
        for (const QPointF& q : outline) {
            top.append(surfacePoint(m, q.x(), q.y(), l.height));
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
        const Vec3 n = cam.rotate(surfaceNormal(m, sx / outline.size(), ss / outline.size()));
        const QColor c = lit(rubberTop, n, 0.35);
        p.setPen(QPen(c.darker(130), 0.5));
        p.setBrush(c);
        p.drawPolygon(face);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Side views: wheels and machines for the maker pictures, placeholders and icons.

void drawSideWheel(QPainter& p, QPointF c, double r, double rimShare, const QColor& rimColour, int lugs,
                   double lugDepth, const QColor& rubber = QColor(34, 34, 36)) {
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
    p.drawEllipse(c, r * (1 - lugDepth * 0.9), r * (1 - lugDepth * 0.9));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rubber.lighter(135), std::max(0.7, r * 0.02)));
    p.drawEllipse(c, r * (rimShare + (1 - lugDepth - rimShare) * 0.55),
                  r * (rimShare + (1 - lugDepth - rimShare) * 0.55));
    p.translate(c);
    const double rimR = r * rimShare;
    drawRimFace(p, rimR, rimColour, 8, r > 20 ? 6 : 0);
    p.restore();
}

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
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(double x, double y, double w, double h, double r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

void groundShadow(QPainter& p, double x0, double x1, double y) {
    QLinearGradient g(0, y - 4, 0, y + 8);
    g.setColorAt(0, QColor(0, 0, 0, 0));
    g.setColorAt(0.4, QColor(0, 0, 0, 90));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(x0, y - 5, x1 - x0, 12));
}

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
    fender.arcTo(QRectF(62, ground - 152, 156, 150), 180, -180);
    fender.lineTo(208, ground - 76);
    fender.arcTo(QRectF(72, ground - 144, 136, 136), 0, 180);
    fender.closeSubpath();
    fillBody(p, fender, paint);
    drawSideWheel(p, QPointF(296, ground - 42), 42, 0.52, rim, 20, 0.12);
}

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
    for (double x : {60.0, 118.0, 176.0, 300.0, 352.0})
        drawSideWheel(p, QPointF(x, ground - 26), 26, 0.58, rim, 0, 0.02);
}

void drawForwarder(QPainter& p, double ground, const MakerStyle& s, const QColor& rim) {
    groundShadow(p, 20, 385, ground);
    const QColor paint = s.primary;
    // Load bed with logs and stanchions.
    fillBody(p, roundedRect(24, ground - 86, 196, 20, 3), paint.darker(120));
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 5 - row; ++i) {
            const QPointF c(40 + i * 15 + row * 7.5 + 10, ground - 96 - row * 13);
            p.setPen(QPen(QColor(90, 60, 30), 1));
            p.setBrush(QColor(176, 132, 84));
            p.drawRect(QRectF(22, c.y() - 7, 180, 14));
        }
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
    for (int i = 0; i < 5; ++i)
        p.drawRect(QRectF(44 + i * 14, ground - 110, 8, 30));
    fillBody(p, roundedRect(168, ground - 100, 120, 40, 6), paint.darker(110));
    p.setPen(QPen(paint.darker(150), 14, Qt::SolidLine, Qt::RoundCap));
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
    drawSideWheel(p, QPointF(100, ground - 62), 62, 0.42, rim, 22, 0.14);
    drawSideWheel(p, QPointF(318, ground - 62), 62, 0.42, rim, 22, 0.14);
}

enum class Scene { Tractor, Truck, Forwarder, Loader, Dumper };

void drawBackdrop(QPainter& p, Scene scene, const MakerStyle& s, double ground, QRandomGenerator& rng) {
    const QRectF all(0, 0, 400, 300);
    QLinearGradient sky(0, 0, 0, ground);
    sky.setColorAt(0, mix(QColor(78, 128, 190), s.primary, 0.35));
    sky.setColorAt(1, mix(QColor(214, 230, 242), s.secondary, 0.15));
    p.fillRect(all, sky);
    p.setPen(Qt::NoPen);
    // Soft clouds.
    for (int i = 0; i < 4; ++i) {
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
        for (int i = 0; i < 8; ++i)
            p.drawRect(QRectF(i * 60 - 10, ground + 30, 36, 4));
        break;
    }
    case Scene::Forwarder: {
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

// ---------------------------------------------------------------------------------------------------------
// GIF output: Qt reads GIF but has no writer, so giflib writes it; its median-cut quantiser makes the
// palette.

int writeToByteArray(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

QByteArray encodeGif(const QImage& source) {
    QImage flat(source.size(), QImage::Format_RGB888);
    flat.fill(Qt::white); // GIF has no partial transparency: flatten onto white
    {
        QPainter p(&flat);
        p.drawImage(0, 0, source);
    }
    const int w = flat.width(), h = flat.height();
    if (w <= 0 || h <= 0)
        return {};
    std::vector<GifByteType> red(size_t(w) * h), green(red.size()), blue(red.size()), indices(red.size());
    for (int y = 0; y < h; ++y) {
        const uchar* line = flat.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            red[i] = line[3 * x];
            green[i] = line[3 * x + 1];
            blue[i] = line[3 * x + 2];
        }
    }
    GifColorType palette[256] = {};
    int paletteSize = 256;
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &paletteSize, red.data(), green.data(), blue.data(),
                          indices.data(), palette) == GIF_ERROR)
        return {};
    ColorMapObject* map = GifMakeMapObject(256, palette);
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, writeToByteArray, &error);
    if (!gif || !map) {
        GifFreeMapObject(map);
        return {};
    }
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, indices.data() + size_t(y) * w, w) == GIF_OK;
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    GifFreeMapObject(map);
    return ok ? bytes : QByteArray();
}

} // namespace

namespace Artwork {

QImage TreadPicture(const QString& patternName, const QString& makerName) {
    QRandomGenerator rng(seedOf(patternName));
    const MakerStyle style = styleFor(makerName);
    QImage img(201, 215, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Studio backdrop with a hint of the maker's colour towards the floor.
    QLinearGradient back(0, 0, 0, img.height());
    back.setColorAt(0, QColor(248, 249, 250));
    back.setColorAt(0.72, mix(QColor(222, 225, 230), style.secondary, 0.08));
    back.setColorAt(1, mix(QColor(196, 200, 206), style.primary, 0.12));
    p.fillRect(img.rect(), back);
    QRadialGradient glow(QPointF(70, 60), 160);
    glow.setColorAt(0, QColor(255, 255, 255, 120));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);

    const TyreModel model = makeTyre(rng, patternName);
    renderTyre(p, model, QRectF(12, 10, 177, 188), makerName, patternName, rng);
    p.setPen(Qt::NoPen);
    p.setBrush(style.primary);
    p.drawRect(QRectF(0, img.height() - 3, img.width(), 3));
    return img;
}

QImage Placeholder(QChar letter, const QString& makerName) {
    const MakerStyle style = styleFor(makerName, letter);
    QImage img(201, 215, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient back(0, 0, 0, img.height());
    back.setColorAt(0, style.primary.lighter(125));
    back.setColorAt(1, style.primary.darker(160));
    p.fillRect(img.rect(), back);
    // The maker's name on a band at the top, the letter as a large watermark.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRect(QRectF(0, 0, img.width(), 30));
    p.setBrush(style.accent);
    p.drawRect(QRectF(0, 30, img.width(), 2));
    p.setPen(style.accent);
    p.setFont(uiFont(15));
    p.drawText(QRectF(0, 0, img.width(), 30), Qt::AlignCenter,
               makerName.isEmpty() ? QString(letter) : makerName);
    p.setPen(QColor(255, 255, 255, 28));
    p.setFont(uiFont(150));
    p.drawText(QRectF(0, 20, img.width(), 190), Qt::AlignCenter, QString(letter));
    // A grey tyre silhouette.
    drawSideWheel(p, QPointF(100.5, 110), 56, 0.5, QColor(150, 152, 156), 22, 0.12, QColor(120, 122, 126));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(QRectF(30, 176, 141, 26), 13, 13);
    p.setPen(Qt::white);
    p.setFont(uiFont(14));
    p.drawText(QRectF(30, 176, 141, 26), Qt::AlignCenter, QStringLiteral("Фото нет"));
    return img;
}

QImage MakerPicture(const QString& makerName, int index) {
    const MakerStyle style = styleFor(makerName);
    // Each maker leads with the machines it is known for; the index walks through all five scenes.
    const QString m = makerName.toLower();
    QVector<Scene> scenes{Scene::Tractor, Scene::Truck, Scene::Forwarder, Scene::Loader, Scene::Dumper};
    if (m.startsWith(QLatin1String("goodyear")))
        scenes = {Scene::Tractor, Scene::Truck, Scene::Dumper, Scene::Loader, Scene::Forwarder};
    else if (m.startsWith(QLatin1String("michelin")))
        scenes = {Scene::Tractor, Scene::Loader, Scene::Dumper, Scene::Truck, Scene::Forwarder};
    else if (m.startsWith(QLatin1String("belshina")))
        scenes = {Scene::Truck, Scene::Tractor, Scene::Dumper, Scene::Loader, Scene::Forwarder};
    else if (m.startsWith(QLatin1String("nokian")))
        scenes = {Scene::Forwarder, Scene::Tractor, Scene::Truck, Scene::Loader, Scene::Dumper};
    else if (m.startsWith(QLatin1String("trelleborg")))
        scenes = {Scene::Tractor, Scene::Forwarder, Scene::Loader, Scene::Truck, Scene::Dumper};
    const Scene scene = scenes.at(((index % 5) + 5) % 5);
    QRandomGenerator rng(seedOf(makerName + QLatin1Char('#') + QString::number(index)));

    QImage img(400, 300, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double ground = 262;
    drawBackdrop(p, scene, style, ground, rng);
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
    // The maker's badge in the corner.
    p.setFont(uiFont(16));
    const double w = QFontMetricsF(p.font()).horizontalAdvance(makerName) + 24;
    p.setPen(Qt::NoPen);
    p.setBrush(style.primary);
    p.drawRoundedRect(QRectF(10, 10, w, 30), 6, 6);
    p.setBrush(style.accent);
    p.drawRect(QRectF(16, 35, w - 12, 2));
    p.setPen(style.accent);
    p.drawText(QRectF(10, 8, w, 30), Qt::AlignCenter, makerName);
    return img;
}

QImage GroupIcon(int group) {
    QImage img(72, 72, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(78, 150, 52), QColor(226, 128, 26), QColor(40, 104, 186),
                              QColor(26, 100, 62), QColor(196, 150, 20)};
    const QColor badge = colours[std::clamp(group, 1, 5) - 1];
    QRadialGradient g(QPointF(28, 24), 46);
    g.setColorAt(0, badge.lighter(140));
    g.setColorAt(1, badge.darker(130));
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.drawEllipse(QPointF(36, 36), 33, 33);

    const QColor ink(255, 255, 255);
    const QColor hole = badge.darker(160);
    auto wheel = [&](double x, double y, double r) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 32));
        p.drawEllipse(QPointF(x, y), r, r);
        p.setBrush(ink);
        p.drawEllipse(QPointF(x, y), r * 0.5, r * 0.5);
        p.setBrush(hole);
        p.drawEllipse(QPointF(x, y), r * 0.18, r * 0.18);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    switch (group) {
    case 1: // tractor
        p.drawPolygon(QPolygonF({QPointF(22, 44), QPointF(24, 18), QPointF(40, 18), QPointF(42, 32),
                                 QPointF(58, 34), QPointF(58, 48), QPointF(22, 48)}));
        p.setBrush(hole);
        p.drawRect(QRectF(27, 22, 10, 10));
        p.setBrush(ink);
        p.drawRect(QRectF(50, 24, 3, 10));
        wheel(28, 46, 13);
        wheel(52, 51, 8);
        break;
    case 2: // forklift
        p.drawRect(QRectF(50, 12, 4, 40));
        p.drawRect(QRectF(54, 44, 12, 3));
        p.drawPolygon(QPolygonF({QPointF(14, 50), QPointF(14, 36), QPointF(22, 36), QPointF(24, 20),
                                 QPointF(40, 20), QPointF(46, 34), QPointF(50, 34), QPointF(50, 50)}));
        p.setBrush(hole);
        p.drawPolygon(QPolygonF({QPointF(27, 24), QPointF(37, 24), QPointF(41, 34), QPointF(27, 34)}));
        wheel(23, 52, 8);
        wheel(44, 52, 8);
        break;
    case 3: // truck
        p.drawRect(QRectF(8, 22, 38, 24));
        p.drawPolygon(
            QPolygonF({QPointF(48, 28), QPointF(58, 28), QPointF(64, 38), QPointF(64, 48), QPointF(48, 48)}));
        p.setBrush(hole);
        p.drawPolygon(QPolygonF({QPointF(51, 31), QPointF(57, 31), QPointF(61, 38), QPointF(51, 38)}));
        wheel(18, 50, 7);
        wheel(34, 50, 7);
        wheel(56, 50, 7);
        break;
    case 4: { // forestry: a fir and a stack of logs
        p.drawPolygon(QPolygonF({QPointF(26, 8), QPointF(40, 26), QPointF(34, 26), QPointF(44, 40),
                                 QPointF(36, 40), QPointF(46, 54), QPointF(6, 54), QPointF(16, 40),
                                 QPointF(8, 40), QPointF(18, 26), QPointF(12, 26)}));
        p.drawRect(QRectF(23, 54, 6, 8));
        const QPointF logs[] = {QPointF(46, 58), QPointF(58, 58), QPointF(52, 48)};
        for (const QPointF& c : logs) {
            p.setBrush(ink);
            p.drawEllipse(c, 6, 6);
            p.setBrush(hole);
            p.drawEllipse(c, 3, 3);
            p.setBrush(ink);
            p.drawEllipse(c, 1.2, 1.2);
        }
        break;
    }
    default: // off-the-road dumper
        p.drawPolygon(QPolygonF({QPointF(6, 22), QPointF(46, 18), QPointF(46, 38), QPointF(14, 40)}));
        p.drawRect(QRectF(12, 38, 50, 8));
        p.drawPolygon(QPolygonF({QPointF(48, 20), QPointF(64, 20), QPointF(64, 38), QPointF(48, 38)}));
        p.setBrush(hole);
        p.drawRect(QRectF(52, 23, 9, 7));
        wheel(22, 48, 11);
        wheel(52, 48, 11);
        break;
    }
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QByteArray Encode(const QImage& image, const QString& fileName) {
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".gif")))
        return encodeGif(image);
    const char* format = "JPG";
    int quality = 90;
    if (lower.endsWith(QLatin1String(".png"))) {
        format = "PNG";
        quality = -1;
    } else if (lower.endsWith(QLatin1String(".bmp"))) {
        format = "BMP";
        quality = -1;
    }
    // JPEG and BMP hold no alpha channel: a transparent picture goes onto white, not black.
    QImage out = image;
    if (format[0] != 'P' && image.hasAlphaChannel()) {
        out = QImage(image.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        p.drawImage(0, 0, image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    out.save(&buffer, format, quality);
    return bytes;
}

} // namespace Artwork
