/*
 * Builds a rectangle layer and compares two by id, style and geometry, counting `filled` even
 * though it changes nothing on screen.
 */
#include "RectangleLayer.h"

#include "QuilloryCore/Geometry.h"

RectangleLayer::RectangleLayer(RGBA color, double lineWidth, QRectF rect, bool filled)
    : color(color), lineWidth(lineWidth), rect(rect), filled(filled)
{}

bool operator==(const RectangleLayer& a, const RectangleLayer& b)
{
    return a.id() == b.id() && a.color == b.color && a.lineWidth == b.lineWidth &&
           Geometry::equal(a.rect, b.rect) && a.filled == b.filled;
}
