#pragma once

#include "Paint.h"

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRandomGenerator>
#include <QString>

// Side views for the maker pictures, placeholders and icons: wheels, machines and their surroundings.
namespace Artwork::Internal {

enum class Scene { Tractor, Truck, Forwarder, Loader, Dumper };

// The scene of a maker's picture number index: each maker leads with the machines it is known for, and the
// index walks through all five scenes.
Scene sceneFor(const QString& makerName, int index);

// The sky, the ground and the machine of scene on a 400 x 300 picture; ground is the y of the ground line.
void drawScene(QPainter& p, Scene scene, const MakerStyle& style, double ground, const QString& makerName,
               QRandomGenerator& rng);

// A wheel seen from the side, centre c and radius r in pixels.
void drawSideWheel(QPainter& p, QPointF c, double r, double rimShare, const QColor& rimColour, int lugs,
                   double lugDepth, const QColor& rubber = QColor(34, 34, 36));

} // namespace Artwork::Internal
