#pragma once

#include "TreadModel.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QRectF>
#include <QString>

namespace Artwork::Internal {

// Draws the tyre three-quarter on into box: a small orthographic renderer over the tyre's surface
// coordinates, so every lug wraps round the crown. The sidewall carries the two texts; rng picks the rim's
// bolts and holes.
void renderTyre(QPainter& p, const TyreModel& m, const QRectF& box, const QString& sidewallTop,
                const QString& sidewallBottom, QRandomGenerator& rng);

} // namespace Artwork::Internal
