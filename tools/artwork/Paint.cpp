/*
 * Gives the artwork its maker colour styles and small drawing helpers. styleFor maps a maker name
 * to one of a few three-colour styles. mix and scaled derive shades from those colours. seedOf
 * turns a name into a repeatable random seed, uniform draws numbers from it, and uiFont fixes the
 * text face. drawRimFace paints a wheel rim around the painter's origin, so callers translate to
 * the wheel centre first.
 */
#include "Paint.h"

#include <QCryptographicHash>
#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace Artwork::Internal {

namespace {

// toUpper makes the letter case-insensitive, so 't' and 'T' share a style. Any other letter,
// including the default null QChar, takes the grey-blue default.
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

} // namespace

// Matching is on the trimmed, lower-cased start of the name, so "  Michelin AG" gets the 'M'
// colours. A name matching none, such as "Acme" with fallback 't', takes the letter's style.
MakerStyle styleFor(const QString& maker, QChar fallbackLetter) {
    const QString m = maker.trimmed().toLower();
    if (m.startsWith(QLatin1String("trelleborg")))
        return styleForLetter(QLatin1Char('T'));
    if (m.startsWith(QLatin1String("goodyear")))
        return styleForLetter(QLatin1Char('G'));
    if (m.startsWith(QLatin1String("michelin")))
        return styleForLetter(QLatin1Char('M'));
    // The Cyrillic spelling is a QStringLiteral because QLatin1String cannot hold it.
    if (m.startsWith(QLatin1String("belshina")) || m.startsWith(QStringLiteral("белшина")))
        return styleForLetter(QLatin1Char('B'));
    if (m.startsWith(QLatin1String("nokian")))
        return styleForLetter(QLatin1Char('N'));
    return styleForLetter(fallbackLetter);
}

// Each channel, alpha included, moves linearly from a to b. At t = 0.25, red 0.0 to 1.0 gives
// 0.25.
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
    // The first eight digest bytes are packed so the first byte ends up most significant.
    for (int i = 0; i < 8; ++i)
        seed = (seed << 8) | quint8(digest.at(i));
    return seed;
}

// generateDouble is in [0, 1), so the result lies in [lo, hi).
double uniform(QRandomGenerator& rng, double lo, double hi) {
    return lo + (hi - lo) * rng.generateDouble();
}

QFont uiFont(double pixelSize, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    // Sizes below 0.5 px would round to 0, so at least 1 px is kept.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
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
        // Slots are spaced evenly and offset by 0.3 rad. Each is turned by its angle, converted to
        // degrees for rotate. With holes = 0 the loop does not run.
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
        // Bolts sit evenly on a circle at 0.26 of the rim radius, inside the hub of 0.36.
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

} // namespace Artwork::Internal
