#pragma once

// Moves a rectangle normalised to the unit square between the unrotated image and the view of it
// turned clockwise by quarter turns. Only the lowest two bits of the count matter, so −1 turns as
// 3 does. The turn is applied step by step rather than through closed forms, which can differ in
// the last bit; with no steps the rectangle comes back exactly as given.

#include <QRectF>
#include <QtGlobal>

namespace CropMapping {

QRectF toView(const QRectF& rect, qint64 quarterTurns);
QRectF fromView(const QRectF& rect, qint64 quarterTurns);

} // namespace CropMapping
