/*
 * Turns rectangles between the stored and the shown orientation, one quarter turn at a time.
 */
#include "CropMapping.h"

#include "QuilloryCore/Geometry.h"

namespace CropMapping {

namespace {

int steps(qint64 quarterTurns)
{
    // The mask maps −1 to 3, where % 4 would give −1 and skip the loops.
    return int(quarterTurns & 3);
}

// For example, (0.1, 0.2, 0.3, 0.4) becomes (0.4, 0.1, 0.4, 0.3).
QRectF turnedClockwise(const QRectF& r)
{
    return QRectF(1 - Geometry::maxY(r), Geometry::minX(r), Geometry::height(r), Geometry::width(r));
}

// Undoes turnedClockwise().
QRectF turnedAnticlockwise(const QRectF& r)
{
    return QRectF(Geometry::minY(r), 1 - Geometry::maxX(r), Geometry::height(r), Geometry::width(r));
}

} // namespace

QRectF toView(const QRectF& rect, qint64 quarterTurns)
{
    QRectF result = rect;
    for (int i = 0; i < steps(quarterTurns); ++i)
        result = turnedClockwise(result);
    return result;
}

QRectF fromView(const QRectF& rect, qint64 quarterTurns)
{
    QRectF result = rect;
    for (int i = 0; i < steps(quarterTurns); ++i)
        result = turnedAnticlockwise(result);
    return result;
}

} // namespace CropMapping
