#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

// Colours, fonts and seeds shared by the tread pictures and the scenes.
namespace Artwork::Internal {

constexpr double kPi = 3.14159265358979323846;

struct MakerStyle {
    QColor primary;   // main brand colour: backgrounds, machine paint
    QColor secondary; // lighter companion
    QColor accent;    // text and stripes on the primary colour
};

// The maker's colours by name; an unknown maker takes the colours of fallbackLetter.
MakerStyle styleFor(const QString& maker, QChar fallbackLetter = QChar());

QColor mix(const QColor& a, const QColor& b, double t);
QColor scaled(const QColor& c, double k);

// A stable seed: the same text gives the same picture in every build and process.
quint64 seedOf(const QString& text);

double uniform(QRandomGenerator& rng, double lo, double hi);

QFont uiFont(double pixelSize, bool bold = true);

// The rim seen face-on in the sidewall's own plane (pixels, centre at 0).
void drawRimFace(QPainter& p, double rimRadius, const QColor& colour, int bolts, int holes);

} // namespace Artwork::Internal
