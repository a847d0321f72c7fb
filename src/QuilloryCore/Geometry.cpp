/*
 * Implements the rectangle and point rules on top of plain QRectF values. Most functions first
 * deal with the null rectangle, then read edges through minX(), maxX() and their like, which
 * standardise, so callers may pass negative sizes. Results that mean "no rectangle" come from
 * null(), whose infinite origin isNull() recognises.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Geometry {

QRectF null()
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    return QRectF(infinity, infinity, 0, 0);
}

// One infinite coordinate of either sign is enough. This is not QRectF::isNull(), which asks for
// zero width and height: a zero-size rectangle at a finite origin is not null here.
bool isNull(const QRectF& r)
{
    return std::isinf(r.x()) || std::isinf(r.y());
}

bool isEmpty(const QRectF& r)
{
    return isNull(r) || r.width() == 0 || r.height() == 0;
}

QRectF standardized(const QRectF& r)
{
    if (isNull(r))
        return null();
    double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // A negative width means the origin is the right edge: x 10 with width -4 becomes x 6 with
    // width 4.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return QRectF(x, y, w, h);
}

double minX(const QRectF& r) { return standardized(r).x(); }
double minY(const QRectF& r) { return standardized(r).y(); }
double width(const QRectF& r) { return isNull(r) ? 0 : std::abs(r.width()); }
double height(const QRectF& r) { return isNull(r) ? 0 : std::abs(r.height()); }
// For the null rectangle the width is 0, so the far edge and the middle are +infinity like the
// near edge, not NaN.
double maxX(const QRectF& r) { return minX(r) + width(r); }
double maxY(const QRectF& r) { return minY(r) + height(r); }
double midX(const QRectF& r) { return minX(r) + width(r) / 2; }
double midY(const QRectF& r) { return minY(r) + height(r) / 2; }
QPointF center(const QRectF& r) { return QPointF(midX(r), midY(r)); }

bool contains(const QRectF& r, const QPointF& p)
{
    if (isNull(r))
        return false;
    // Leaving out the far edges gives a point on the border of two adjoining rectangles to just
    // one of them; a rectangle of zero width or height contains nothing.
    return minX(r) <= p.x() && p.x() < maxX(r) && minY(r) <= p.y() && p.y() < maxY(r);
}

std::optional<std::size_t> indexContaining(const std::vector<QRectF>& rects, const QPointF& p)
{
    const auto found =
        std::find_if(rects.begin(), rects.end(), [&](const QRectF& r) { return contains(r, p); });
    if (found == rects.end())
        return std::nullopt;
    return std::size_t(found - rects.begin());
}

namespace {
QRectF fromEdges(double x0, double y0, double x1, double y1)
{
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}
} // namespace

QRectF unite(const QRectF& a, const QRectF& b)
{
    // A null operand has to be returned around, since its infinite edges would win every max
    // below. An empty one does count: (0, 0, 2, 2) with a zero-size rectangle at (5, 5) gives (0,
    // 0, 5, 5).
    if (isNull(a))
        return standardized(b);
    if (isNull(b))
        return standardized(a);
    return fromEdges(std::min(minX(a), minX(b)), std::min(minY(a), minY(b)), std::max(maxX(a), maxX(b)),
                     std::max(maxY(a), maxY(b)));
}

QRectF intersection(const QRectF& a, const QRectF& b)
{
    if (isNull(a) || isNull(b))
        return null();
    const double x0 = std::max(minX(a), minX(b));
    const double y0 = std::max(minY(a), minY(b));
    const double x1 = std::min(maxX(a), maxX(b));
    const double y1 = std::min(maxY(a), maxY(b));
    // Written as a negation so that a NaN edge ends up null as well. Equal edges pass and give
    // zero width or height.
    if (!(x0 <= x1 && y0 <= y1))
        return null();
    return fromEdges(x0, y0, x1, y1);
}

// Rectangles that only touch do not intersect: x 0 to 2 and x 2 to 4 meet in a rectangle of width
// 0, which is empty.
bool intersects(const QRectF& a, const QRectF& b)
{
    return !isEmpty(intersection(a, b));
}

QRectF inset(const QRectF& r, double dx, double dy)
{
    if (isNull(r))
        return null();
    const QRectF s = standardized(r);
    const double w = s.width() - 2 * dx;
    const double h = s.height() - 2 * dy;
    // Exactly zero is still a rectangle: a width of 10 inset by 5 leaves width 0, inset by 6 it
    // gives null.
    if (!(w >= 0 && h >= 0))
        return null();
    return QRectF(s.x() + dx, s.y() + dy, w, h);
}

QRectF grown(const QRectF& r, double amount)
{
    return inset(r, -amount, -amount);
}

QRectF integral(const QRectF& r)
{
    if (isNull(r))
        return null();
    // Edges are rounded, not the size: 0.8 to 1.2 becomes 0 to 2, a width of 2 from 0.4.
    return fromEdges(std::floor(minX(r)), std::floor(minY(r)), std::ceil(maxX(r)), std::ceil(maxY(r)));
}

QRectF offset(const QRectF& r, double dx, double dy)
{
    if (isNull(r))
        return null();
    // Moves the origin only; a negative size is kept as it is, not standardised.
    return QRectF(r.x() + dx, r.y() + dy, r.width(), r.height());
}

QPainterPath path(const std::vector<QRectF>& rects)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& rect : rects) {
        if (!isNull(rect))
            path.addRect(standardized(rect));
    }
    return path;
}

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double length = QPointF::dotProduct(d, d);
    // u is the place of the nearest point along the segment, 0 at a and 1 at b. For a (0,0), b
    // (4,0) and p (6,0) it is 24 / 16 = 1.5, clamped to 1, so the distance is 2, measured to b.
    // The zero check avoids dividing by a length of 0.
    const double u = length != 0 ? std::clamp(QPointF::dotProduct(p - a, d) / length, 0.0, 1.0) : 0.0;
    return std::hypot(p.x() - (a.x() + u * d.x()), p.y() - (a.y() + u * d.y()));
}

double distanceToPolyline(const QPointF& p, const QList<QPointF>& points)
{
    if (points.empty())
        return std::numeric_limits<double>::infinity();
    // One point makes no segment, so the loop below would leave the distance infinite.
    if (points.size() == 1)
        return std::hypot(p.x() - points.front().x(), p.y() - points.front().y());
    double nearest = std::numeric_limits<double>::infinity();
    for (qsizetype i = 1; i < points.size(); ++i)
        nearest = std::min(nearest, distanceToSegment(p, points[i - 1], points[i]));
    return nearest;
}

bool isSingleSpot(const QList<QPointF>& points)
{
    // Coordinates are compared one by one because == on QPointF is fuzzy and would merge points
    // that lie very close together.
    return !points.empty() && std::all_of(points.begin(), points.end(), [&](const QPointF& point) {
        return point.x() == points.front().x() && point.y() == points.front().y();
    });
}

double distanceToRect(const QPointF& p, const QRectF& r)
{
    // The gap to the nearer side, or 0 between the sides: for x from 0 to 10 and p at 13 it is
    // max(0, -13, 3) = 3.
    const double dx = std::max({0.0, minX(r) - p.x(), p.x() - maxX(r)});
    const double dy = std::max({0.0, minY(r) - p.y(), p.y() - maxY(r)});
    return std::hypot(dx, dy);
}

bool equal(const QRectF& a, const QRectF& b)
{
    // Any two null rectangles are equal, whatever sizes they carry or sign their infinity has.
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    const QRectF sa = standardized(a), sb = standardized(b);
    return sa.x() == sb.x() && sa.y() == sb.y() && sa.width() == sb.width() && sa.height() == sb.height();
}

bool equal(const QPointF& a, const QPointF& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

bool equal(const QSizeF& a, const QSizeF& b)
{
    return a.width() == b.width() && a.height() == b.height();
}

bool equal(const std::optional<QRectF>& a, const std::optional<QRectF>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || equal(*a, *b);
}

namespace {
// With both end iterators given, std::equal also returns false for different lengths. The lambda
// calls the exact equal() for the element type, where the default comparison would be Qt's fuzzy
// ==.
template <typename List> bool equalElements(const List& a, const List& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return equal(x, y); });
}
} // namespace

bool equal(const std::vector<QPointF>& a, const std::vector<QPointF>& b)
{
    return equalElements(a, b);
}

bool equal(const std::vector<QRectF>& a, const std::vector<QRectF>& b)
{
    return equalElements(a, b);
}

bool equal(const QList<QPointF>& a, const QList<QPointF>& b)
{
    return equalElements(a, b);
}

} // namespace Geometry
