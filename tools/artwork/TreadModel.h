#pragma once

#include <QColor>
#include <QPointF>
#include <QRandomGenerator>
#include <QString>
#include <QVector>
#include <algorithm>
#include <cmath>

// The tyre behind a tread picture, in the tyre's own surface coordinates: x across the tread, s along
// the circumference (0 .. 2*pi*radius).
namespace Artwork::Internal {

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

// The tyre of a pattern: its kind from words of the name where they tell it, its proportions and lugs
// drawn from rng.
TyreModel makeTyre(QRandomGenerator& rng, const QString& patternName);

} // namespace Artwork::Internal
