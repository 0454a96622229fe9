#include "TreadModel.h"

#include "Paint.h"

#include <functional>

namespace Artwork::Internal {

namespace {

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

// ---------------------------------------------------------------------------------------------------------
// The tread kinds as data. Each kind draws its proportions and then its pattern values from the generator
// in the order its list names them (the order is part of the picture: the same name must keep its
// picture), and lays its lugs out with one of three layouts.

// The pattern values of one tyre; those a kind does not draw keep the kind's fixed values.
struct Pattern {
    int pitches = 0;
    int columns = 0;    // blocks or ribs across the tread
    double angle = 0;   // s per x: a bar's steepness
    double bend = 0;    // a bar's curvature
    double thick = 0;   // a bar's thickness, as a share of the pitch
    double overlap = 0; // how far a shoulder bar reaches past the centre line
    double height = 0;  // lug height
    double skew = 0;    // a block's skew, as a share of the pitch
    double fill = 0;    // a block's length, as a share of the pitch
    double gap = 0;     // the groove between blocks or ribs
    double zig = 0;     // a rib edge's zig-zag
    bool flag = false;  // the kind's option: tie bars, a centre rib, drive-axle shoulders
};

enum class Unit { None, Width, Radius };

// One value a kind draws: a whole number in [lo, hi), a real in [lo, hi) times the unit, or (neither) the
// flag, set one time in two.
struct Draw {
    int Pattern::*whole = nullptr;
    double Pattern::*real = nullptr;
    double lo = 0, hi = 0;
    Unit unit = Unit::None;
};

Draw whole(int Pattern::*value, int lo, int hi) {
    return {value, nullptr, double(lo), double(hi), Unit::None};
}

Draw real(double Pattern::*value, double lo, double hi, Unit unit = Unit::None) {
    return {nullptr, value, lo, hi, unit};
}

Draw flag() {
    return {};
}

// A pair of mirrored bars inside the shoulder bars, at fixed shares of the width and the pitch.
struct InnerBar {
    double outer, inner;         // x of the ends, as shares of the width (the mirrored bar negates both)
    double shift, mirroredShift; // start along s, as shares of the pitch
    double thick;                // thickness, as a share of the pitch
};

// A block across the centre line, laid when the kind's flag is set.
struct CentreBlock {
    double halfWidth;   // as a share of the width
    double from, to;    // along s, as shares of the pitch
    double heightShare; // of the lug height
};

struct KindSpec;
using Layout = void (*)(TyreModel&, const KindSpec&, const Pattern&);

struct KindSpec {
    TreadKind kind;
    double widthLo, widthHi, crownLo, crownHi, rimLo, rimHi;
    QVector<QColor> rims; // drawn by index
    QVector<Draw> draws;
    Pattern fixed;
    Layout layout;
    // Shoulder bars.
    double shoulder = 1.0; // outer end, times half the width
    double innerShare = 0; // inner end as a share of the width, less the overlap
    double innerShareFlagged = 0;
    double taper = 1.0; // thickness at the inner end, as a share of the outer one
    QVector<InnerBar> innerBars{};
    bool centreBlock = false;
    CentreBlock centre{};
    // Ribs.
    double ribLength = 0; // as a share of the pitch
    double shoulderRibLengthFlagged = 0;
};

// Bars from each shoulder inwards, offset by half a pitch between the sides.
void shoulderBars(TyreModel& m, const KindSpec& k, const Pattern& p) {
    addRound(m, p.pitches, [&](double s0, double pitch) {
        const double half = m.width / 2 * k.shoulder;
        const double inner = m.width * (p.flag ? k.innerShareFlagged : k.innerShare) - p.overlap;
        m.lugs.append(bar(half, inner, s0, p.angle, p.bend, p.thick * pitch, k.taper, p.height));
        m.lugs.append(
            bar(-half, -inner, s0 + pitch / 2, p.angle, p.bend, p.thick * pitch, k.taper, p.height));
        for (const InnerBar& b : k.innerBars) {
            m.lugs.append(bar(m.width * b.outer, m.width * b.inner, s0 + pitch * b.shift, p.angle, p.bend,
                              pitch * b.thick, k.taper, p.height));
            m.lugs.append(bar(-m.width * b.outer, -m.width * b.inner, s0 + pitch * b.mirroredShift, p.angle,
                              p.bend, pitch * b.thick, k.taper, p.height));
        }
        if (k.centreBlock && p.flag) {
            const CentreBlock& c = k.centre;
            Lug centre = block(-m.width * c.halfWidth, m.width * c.halfWidth, s0 + pitch * c.from,
                               s0 + pitch * c.to, 0);
            centre.height = p.height * c.heightShare;
            m.lugs.append(centre);
        }
    });
}

// Columns of blocks, every other column shifted by half a pitch.
void blockGrid(TyreModel& m, const KindSpec&, const Pattern& p) {
    addRound(m, p.pitches, [&](double s0, double pitch) {
        const double cell = m.width * 1.02 / p.columns;
        for (int i = 0; i < p.columns; ++i) {
            const double x0 = -m.width * 0.51 + i * cell + p.gap / 2;
            const double shift = (i % 2) * pitch / 2;
            Lug b = block(x0, x0 + cell - p.gap, s0 + shift, s0 + shift + pitch * p.fill, p.skew * pitch);
            b.height = p.height;
            m.lugs.append(b);
        }
    });
}

// Ribs round the tyre with zig-zag inner edges; with the flag the shoulder ribs are cut by lateral grooves.
void zigzagRibs(TyreModel& m, const KindSpec& k, const Pattern& p) {
    addRound(m, p.pitches, [&](double s0, double pitch) {
        const int ribs = p.columns;
        const double cell = m.width * 1.02 / ribs;
        for (int i = 0; i < ribs; ++i) {
            const double x0 = -m.width * 0.51 + i * cell + p.gap / 2;
            const double x1 = x0 + cell - p.gap;
            const bool shoulder = i == 0 || i == ribs - 1;
            const double len = shoulder && p.flag ? pitch * k.shoulderRibLengthFlagged : pitch * k.ribLength;
            Lug b;
            b.height = p.height;
            const int steps = 4;
            for (int j = 0; j <= steps; ++j) {
                const double s = s0 + len * j / steps;
                const double z = (j % 2 ? p.zig : -p.zig) * (i == 0 ? 0 : 1);
                b.outline.append({x0 + z, s});
            }
            for (int j = steps; j >= 0; --j) {
                const double s = s0 + len * j / steps;
                const double z = (j % 2 ? p.zig : -p.zig) * (i == ribs - 1 ? 0 : 1);
                b.outline.append({x1 + z, s});
            }
            m.lugs.append(b);
        }
    });
}

const QColor yellow(236, 182, 28), silver(196, 200, 206), orange(222, 104, 24), red(186, 36, 32),
    white(226, 228, 230), graphite(70, 74, 80);

Pattern withBend(double bend) {
    Pattern p;
    p.bend = bend;
    return p;
}

Pattern withThick(double thick) {
    Pattern p;
    p.thick = thick;
    return p;
}

const KindSpec kinds[] = {
    {.kind = TreadKind::Agricultural,
     .widthLo = 0.62,
     .widthHi = 0.8,
     .crownLo = 0.05,
     .crownHi = 0.08,
     .rimLo = 0.5,
     .rimHi = 0.58,
     .rims = {yellow, silver, red, white},
     .draws = {whole(&Pattern::pitches, 20, 28), real(&Pattern::angle, 0.75, 1.35),
               real(&Pattern::bend, -0.6, 0.9), real(&Pattern::thick, 0.26, 0.36),
               real(&Pattern::overlap, 0.0, 0.1, Unit::Width),
               real(&Pattern::height, 0.07, 0.095, Unit::Radius)},
     .fixed = {},
     .layout = shoulderBars,
     .shoulder = 1.03,
     .taper = 0.8},
    {.kind = TreadKind::Industrial,
     .widthLo = 0.5,
     .widthHi = 0.62,
     .crownLo = 0.02,
     .crownHi = 0.04,
     .rimLo = 0.5,
     .rimHi = 0.56,
     .rims = {red, graphite, white, yellow},
     .draws = {whole(&Pattern::columns, 3, 6), whole(&Pattern::pitches, 20, 30),
               real(&Pattern::skew, -0.25, 0.25), real(&Pattern::fill, 0.55, 0.72),
               real(&Pattern::gap, 0.04, 0.07, Unit::Width),
               real(&Pattern::height, 0.035, 0.05, Unit::Radius)},
     .fixed = {},
     .layout = blockGrid},
    {.kind = TreadKind::Truck,
     .widthLo = 0.4,
     .widthHi = 0.5,
     .crownLo = 0.012,
     .crownHi = 0.022,
     .rimLo = 0.56,
     .rimHi = 0.62,
     .rims = {white, silver, silver},
     .draws = {whole(&Pattern::columns, 4, 6), whole(&Pattern::pitches, 44, 60),
               real(&Pattern::zig, 0.01, 0.025, Unit::Width), real(&Pattern::gap, 0.05, 0.07, Unit::Width),
               flag(), real(&Pattern::height, 0.02, 0.028, Unit::Radius)},
     .fixed = {},
     .layout = zigzagRibs,
     .ribLength = 0.94,
     .shoulderRibLengthFlagged = 0.78},
    {.kind = TreadKind::Forestry,
     .widthLo = 0.6,
     .widthHi = 0.72,
     .crownLo = 0.04,
     .crownHi = 0.06,
     .rimLo = 0.5,
     .rimHi = 0.56,
     .rims = {graphite, orange},
     .draws = {whole(&Pattern::pitches, 16, 22), real(&Pattern::angle, 0.45, 0.7),
               real(&Pattern::thick, 0.4, 0.5), real(&Pattern::height, 0.06, 0.08, Unit::Radius), flag()},
     .fixed = withBend(0.2),
     .layout = shoulderBars,
     .shoulder = 1.03,
     .innerShare = 0.04,
     .innerShareFlagged = 0.04,
     .taper = 0.9,
     .centreBlock = true,
     .centre = {0.12, 0.55, 0.75, 0.8}},
    {.kind = TreadKind::OffTheRoad,
     .widthLo = 0.62,
     .widthHi = 0.72,
     .crownLo = 0.03,
     .crownHi = 0.05,
     .rimLo = 0.4,
     .rimHi = 0.46,
     .rims = {graphite, yellow, yellow},
     .draws = {whole(&Pattern::pitches, 14, 20), real(&Pattern::angle, 0.05, 0.3),
               real(&Pattern::thick, 0.46, 0.56), real(&Pattern::height, 0.08, 0.1, Unit::Radius), flag()},
     .fixed = {},
     .layout = shoulderBars,
     .shoulder = 1.02,
     .innerShare = -0.08,
     .innerShareFlagged = 0.1,
     .taper = 0.85,
     .centreBlock = true,
     .centre = {0.07, 0.0, 0.92, 0.85}},
    {.kind = TreadKind::Traction,
     .widthLo = 0.5,
     .widthHi = 0.64,
     .crownLo = 0.03,
     .crownHi = 0.05,
     .rimLo = 0.5,
     .rimHi = 0.56,
     .rims = {yellow, silver},
     .draws = {whole(&Pattern::pitches, 18, 26), real(&Pattern::angle, 0.5, 0.9),
               real(&Pattern::height, 0.045, 0.06, Unit::Radius)},
     .fixed = withThick(0.38),
     .layout = shoulderBars,
     .shoulder = 1.02,
     .innerShare = 0.2,
     .innerShareFlagged = 0.2,
     .taper = 1.0,
     .innerBars = {{0.16, -0.02, 0.45, 0.95, 0.32}}},
};

const KindSpec& specOf(TreadKind kind) {
    return *std::find_if(std::begin(kinds), std::end(kinds),
                         [kind](const KindSpec& k) { return k.kind == kind; });
}

Pattern drawPattern(QRandomGenerator& rng, const KindSpec& k, const TyreModel& m) {
    Pattern p = k.fixed;
    for (const Draw& d : k.draws) {
        if (d.whole) {
            p.*d.whole = rng.bounded(int(d.lo), int(d.hi));
        } else if (d.real) {
            double v = uniform(rng, d.lo, d.hi);
            if (d.unit == Unit::Width)
                v = v * m.width;
            else if (d.unit == Unit::Radius)
                v = v * m.radius;
            p.*d.real = v;
        } else {
            p.flag = rng.bounded(2) == 0;
        }
    }
    return p;
}

} // namespace

TyreModel makeTyre(QRandomGenerator& rng, const QString& patternName) {
    TyreModel m;
    const int kindCount = int(std::size(kinds));
    const int drawn = int(rng.bounded(kindCount)); // always drawn, so the rest of the sequence does not shift
    const int hint = familyHint(patternName);
    m.kind = TreadKind(hint >= 0 ? hint : drawn);
    const KindSpec& k = specOf(m.kind);
    m.width = uniform(rng, k.widthLo, k.widthHi);
    m.crown = uniform(rng, k.crownLo, k.crownHi);
    m.rimShare = uniform(rng, k.rimLo, k.rimHi);
    m.rimColour = k.rims.at(rng.bounded(int(k.rims.size())));
    k.layout(m, k, drawPattern(rng, k, m));
    return m;
}

} // namespace Artwork::Internal
