/*
 * Paints a highlighter stroke by filling the outline it shares with the blur brush, and compares
 * two layers field by field, id included.
 */
#include "HighlightLayer.h"

#include <utility>

#include <QPainter>

#include "QuilloryCore/Annotation/BlurBrush.h"
#include "QuilloryCore/Geometry.h"

HighlightLayer::HighlightLayer(RGBA color, QList<QPointF> points, double width, double opacity)
    : color(color), points(std::move(points)), width(width), opacity(opacity)
{}

void HighlightLayer::draw(const QList<QPointF>& points, double width, RGBA color, double opacity,
                          QPainter& painter)
{
    const QPainterPath outline = BlurBrush::strokePath(points, width);
    if (outline.isEmpty())
        return;
    painter.save();
    painter.setOpacity(opacity);
    // The colour's own alpha is replaced by 1, so the painter's opacity alone sets the strength;
    // otherwise the two would multiply.
    painter.fillPath(outline, color.withAlpha(1).toColor());
    painter.restore();
}

bool operator==(const HighlightLayer& a, const HighlightLayer& b)
{
    return a.id() == b.id() && a.color == b.color && Geometry::equal(a.points, b.points) &&
           a.width == b.width && a.opacity == b.opacity;
}
