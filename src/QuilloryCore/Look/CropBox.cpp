#include "CropBox.h"

#include "QuilloryCore/Geometry.h"

#include <algorithm>
#include <cmath>

namespace CropBox {

namespace {

// Which edge of one axis a handle moves: the low one (left or top), the high one (right or
// bottom), or neither.
enum class Side
{
    Low,
    High,
    Neither,
};

Side horizontalSide(Handle handle)
{
    switch (handle) {
    case Handle::TopLeft:
    case Handle::BottomLeft:
    case Handle::Left:
        return Side::Low;
    case Handle::TopRight:
    case Handle::BottomRight:
    case Handle::Right:
        return Side::High;
    default:
        return Side::Neither;
    }
}

Side verticalSide(Handle handle)
{
    switch (handle) {
    case Handle::TopLeft:
    case Handle::TopRight:
    case Handle::Top:
        return Side::Low;
    case Handle::BottomLeft:
    case Handle::BottomRight:
    case Handle::Bottom:
        return Side::High;
    default:
        return Side::Neither;
    }
}

// One axis of the box at the start of the drag, with the accessors' own arithmetic.
struct Span
{
    double min;
    double length;

    double max() const { return min + length; }
    double mid() const { return min + length / 2; }
};

Span horizontalSpan(const QRectF& box)
{
    return {Geometry::minX(box), Geometry::width(box)};
}

Span verticalSpan(const QRectF& box)
{
    return {Geometry::minY(box), Geometry::height(box)};
}

struct Edges
{
    double low;
    double high;
};

// The edges of one axis after a free drag: the moved edge shifts by `delta`, both are clamped to
// the unit square and then kept `minLength` apart (the minimum wins), and the edge opposite the
// moved one goes back to where it started.
Edges draggedEdges(Span start, Side side, double delta, double minLength)
{
    Edges edges{start.min, start.max()};
    if (side == Side::Low)
        edges.low += delta;
    if (side == Side::High)
        edges.high += delta;
    edges.low = std::min(std::max(edges.low, 0.0), start.max() - minLength);
    edges.high = std::max(std::min(edges.high, 1.0), start.min + minLength);
    if (side == Side::Low)
        edges.high = start.max();
    if (side == Side::High)
        edges.low = start.min;
    return edges;
}

// How long the axis may grow while its anchor stays: up to the far side of the unit square from
// the fixed edge, or, when the handle moves neither edge, symmetrically about the centre.
double room(Span start, Side side)
{
    switch (side) {
    case Side::Low:
        return start.max();
    case Side::High:
        return 1 - start.min;
    case Side::Neither:
        break;
    }
    return 2 * std::min(start.mid(), 1 - start.mid());
}

// Where the axis begins once its length is chosen: against the fixed edge, or centred.
double placedMin(Span start, Side side, double length)
{
    switch (side) {
    case Side::Low:
        return start.max() - length;
    case Side::High:
        return start.min;
    case Side::Neither:
        break;
    }
    return start.mid() - length / 2;
}

QRectF moved(const QRectF& box, const QSizeF& delta)
{
    const double width = Geometry::width(box);
    const double height = Geometry::height(box);
    const double x = std::min(std::max(Geometry::minX(box) + delta.width(), 0.0), 1 - width);
    const double y = std::min(std::max(Geometry::minY(box) + delta.height(), 0.0), 1 - height);
    return QRectF(x, y, width, height);
}

// The width a ratio-locked drag aims for: a corner splits the difference between the dragged width
// and the width the dragged height implies; an edge follows its own axis.
double wantedWidth(Side horizontal, Side vertical, double draggedWidth, double draggedHeight, double ratio)
{
    if (horizontal != Side::Neither && vertical != Side::Neither)
        return (draggedWidth + draggedHeight * ratio) / 2;
    if (horizontal != Side::Neither)
        return draggedWidth;
    return draggedHeight * ratio;
}

} // namespace

QRectF full()
{
    return QRectF(0, 0, 1, 1);
}

double normalizedRatio(double pixelRatio, double pixelAspect)
{
    return pixelRatio / pixelAspect;
}

QRectF fit(double pixelRatio, double pixelAspect, const QRectF& container)
{
    const double ratio = normalizedRatio(pixelRatio, pixelAspect);
    double width = Geometry::width(container);
    double height = width / ratio;
    if (height > Geometry::height(container)) {
        height = Geometry::height(container);
        width = height * ratio;
    }
    return QRectF(Geometry::midX(container) - width / 2, Geometry::midY(container) - height / 2, width,
                  height);
}

QRectF dragged(const QRectF& box, Handle handle, const QSizeF& delta, std::optional<double> pixelRatio,
               double pixelAspect, const QSizeF& minSize)
{
    if (handle == Handle::Move)
        return moved(box, delta);

    const Side horizontal = horizontalSide(handle);
    const Side vertical = verticalSide(handle);
    const Span startX = horizontalSpan(box);
    const Span startY = verticalSpan(box);
    const Edges x = draggedEdges(startX, horizontal, delta.width(), minSize.width());
    const Edges y = draggedEdges(startY, vertical, delta.height(), minSize.height());
    if (!pixelRatio)
        return QRectF(x.low, y.low, x.high - x.low, y.high - y.low);

    const double ratio = normalizedRatio(*pixelRatio, pixelAspect);
    double width = wantedWidth(horizontal, vertical, x.high - x.low, y.high - y.low, ratio);
    // The room comes after the minimum, so a locked box never leaves the image.
    width = std::max(width, std::max(minSize.width(), minSize.height() * ratio));
    width = std::min(width, room(startX, horizontal));
    width = std::min(width, room(startY, vertical) * ratio);
    const double height = width / ratio;
    return QRectF(placedMin(startX, horizontal, width), placedMin(startY, vertical, height), width, height);
}

std::optional<Handle> handle(const QPointF& point, const QRectF& box, double cornerReach, double edgeReach)
{
    const double shorterSide = std::min(Geometry::width(box), Geometry::height(box));
    const double corner = std::min(cornerReach, shorterSide / 3);
    const double edge = std::min(edgeReach, shorterSide / 3);
    const double px = point.x();
    const double py = point.y();
    const double left = Geometry::minX(box), right = Geometry::maxX(box);
    const double top = Geometry::minY(box), bottom = Geometry::maxY(box);
    const auto near = [](double a, double b, double reach) { return std::abs(a - b) <= reach; };

    const bool nearLeftCorner = near(px, left, corner);
    const bool nearRightCorner = near(px, right, corner);
    if (nearLeftCorner || nearRightCorner) {
        if (near(py, top, corner))
            return nearLeftCorner ? Handle::TopLeft : Handle::TopRight;
        if (near(py, bottom, corner))
            return nearLeftCorner ? Handle::BottomLeft : Handle::BottomRight;
    }
    if (top - edge <= py && py <= bottom + edge) {
        if (near(px, left, edge))
            return Handle::Left;
        if (near(px, right, edge))
            return Handle::Right;
    }
    if (left - edge <= px && px <= right + edge) {
        if (near(py, top, edge))
            return Handle::Top;
        if (near(py, bottom, edge))
            return Handle::Bottom;
    }
    if (Geometry::contains(box, point))
        return Handle::Move;
    return std::nullopt;
}

QRectF nudged(const QRectF& box, Nudge nudge, double step, std::optional<double> pixelRatio,
              double pixelAspect, const QSizeF& minSize)
{
    const auto slid = [&](double dx, double dy) {
        return dragged(box, Handle::Move, QSizeF(dx, dy), pixelRatio, pixelAspect, minSize);
    };
    switch (nudge) {
    case Nudge::Left:
        return slid(-step, 0);
    case Nudge::Right:
        return slid(step, 0);
    case Nudge::Up:
        return slid(0, -step);
    case Nudge::Down:
        return slid(0, step);
    case Nudge::Grow:
    case Nudge::Shrink:
        break;
    }
    // Every side moves by half a step: the top-left corner first, then the bottom-right corner to
    // the start box's own corner moved by as much, then the result is centred on the start box.
    const double d = nudge == Nudge::Grow ? step * 0.5 : step * -0.5;
    const QRectF topLeftMoved =
        dragged(box, Handle::TopLeft, QSizeF(-d, -d), pixelRatio, pixelAspect, minSize);
    const QSizeF toBottomRight(Geometry::maxX(box) + d - Geometry::maxX(topLeftMoved),
                               Geometry::maxY(box) + d - Geometry::maxY(topLeftMoved));
    const QRectF resized =
        dragged(topLeftMoved, Handle::BottomRight, toBottomRight, pixelRatio, pixelAspect, minSize);
    const QSizeF toCentre(Geometry::midX(box) - Geometry::midX(resized),
                          Geometry::midY(box) - Geometry::midY(resized));
    return dragged(resized, Handle::Move, toCentre, pixelRatio, pixelAspect, minSize);
}

} // namespace CropBox
