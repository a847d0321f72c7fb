/*
 * Turns word rectangles into highlight, underline or strike marks and fills them. draw() maps each
 * rectangle through lineRect(), then paints the results as a single path.
 */
#include "TextMarkLayer.h"

#include <algorithm>
#include <utility>

#include <QPainter>

#include "QuilloryCore/Geometry.h"

TextMarkLayer::TextMarkLayer(TextMarkStyle style, RGBA color, std::vector<QRectF> rects)
    : style(style), color(color), rects(std::move(rects))
{}

double TextMarkLayer::lineThickness(const QRectF& r)
{
    return std::max(0.09 * Geometry::height(r), 2.0);
}

double TextMarkLayer::strikeThickness(const QRectF& r)
{
    return std::max(0.07 * Geometry::height(r), 1.5);
}

QRectF TextMarkLayer::lineRect(const QRectF& r, TextMarkStyle style)
{
    switch (style) {
    case TextMarkStyle::Highlight:
        return r;
    case TextMarkStyle::Underline:
        // Height 100 gives a bar 9 thick that ends 1 above the bottom edge; height 10 gets the
        // minimum of 2, starts 1 above the edge and so reaches 1 below it.
        return QRectF(Geometry::minX(r), Geometry::maxY(r) - 0.1 * Geometry::height(r), Geometry::width(r),
                      lineThickness(r));
    case TextMarkStyle::Strike: {
        // Height 100 gives 7; height 20 would give 1.4 and is raised to 1.5.
        const double thickness = strikeThickness(r);
        return QRectF(Geometry::minX(r), Geometry::midY(r) - thickness / 2, Geometry::width(r), thickness);
    }
    }
    return r;
}

void TextMarkLayer::draw(const TextMarkLayer& layer, QPainter& painter)
{
    std::vector<QRectF> marks;
    marks.reserve(layer.rects.size());
    for (const QRectF& rect : layer.rects)
        marks.push_back(lineRect(rect, layer.style));
    const QPainterPath path = Geometry::path(marks);
    if (path.isEmpty())
        return;
    painter.save();
    // setOpacity replaces the painter's current opacity rather than multiplying it; restore()
    // brings the old value back.
    if (layer.style == TextMarkStyle::Highlight)
        painter.setOpacity(highlightOpacity);
    painter.fillPath(path, layer.color.withAlpha(1).toColor());
    painter.restore();
}

bool operator==(const TextMarkLayer& a, const TextMarkLayer& b)
{
    return a.id() == b.id() && a.style == b.style && a.color == b.color && Geometry::equal(a.rects, b.rects);
}
