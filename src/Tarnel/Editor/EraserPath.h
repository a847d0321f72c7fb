#pragma once

// Where the eraser looks for layers between two pointer events. A fast drag moves the pointer far
// between events, so the segment between them is sampled about every 4 view points (never closer
// than half an image pixel) and each sample tests the layers within 6 view points.

#include <QPointF>
#include <vector>

namespace EraserPath {

// In image units, for `scale` image pixels per view point.
double tolerance(double scale);
double step(double scale);

// From `from` to `to` in ceil(distance / step) equal steps, at least one, both ends included; only
// `to` when the distance is not a finite number.
std::vector<QPointF> samples(QPointF from, QPointF to, double scale);

} // namespace EraserPath
