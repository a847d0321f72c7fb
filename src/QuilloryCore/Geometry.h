#pragma once

// Rectangle and point rules of the model and renderer. Qt's QRectF differs from them in ways that
// matter here: `united` skips zero-size rectangles, `contains` includes the far edges, `width()`
// and `x()` do not standardise negative sizes, and `==` is fuzzy. Wherever a rectangle rule is
// part of the behaviour, use these helpers instead of QRectF's own.
//
// The rules: the null rectangle (infinite origin) means "no rectangle": a union ignores it and
// nothing lies inside it. A point is inside when minX <= x < maxX and minY <= y < maxY. Insetting
// by a negative amount grows every side. "Integral" rounds outwards.

#include <optional>
#include <vector>

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace Geometry {

QRectF null();
bool isNull(const QRectF& r);
// Null, or zero width or height.
bool isEmpty(const QRectF& r);
// Same rectangle with non-negative width and height.
QRectF standardized(const QRectF& r);

double minX(const QRectF& r);
double midX(const QRectF& r);
double maxX(const QRectF& r);
double minY(const QRectF& r);
double midY(const QRectF& r);
double maxY(const QRectF& r);
// Non-negative; 0 for the null rectangle.
double width(const QRectF& r);
double height(const QRectF& r);
QPointF center(const QRectF& r);

bool contains(const QRectF& r, const QPointF& p);
// The index of the first rectangle that contains p, if any (the topmost of windows listed front to
// back, the screen under a point).
std::optional<std::size_t> indexContaining(const std::vector<QRectF>& rects, const QPointF& p);
// Null is the identity of union; empty but non-null rectangles take part.
QRectF unite(const QRectF& a, const QRectF& b);
// Null when the rectangles do not meet; rectangles that only touch give a zero-size rectangle.
QRectF intersection(const QRectF& a, const QRectF& b);
bool intersects(const QRectF& a, const QRectF& b);
// Moves every side inwards by dx and dy (outwards when negative); null when nothing is left.
QRectF inset(const QRectF& r, double dx, double dy);
QRectF grown(const QRectF& r, double amount);
QRectF integral(const QRectF& r);
QRectF offset(const QRectF& r, double dx, double dy);

// The rectangles as one path to fill or clip with non-zero winding: standardised, so that every
// rectangle winds the same way and overlaps are covered once; null rectangles are left out.
QPainterPath path(const std::vector<QRectF>& rects);

// From p to the nearest point of the segment from a to b; a segment of no length measures to a.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b);
// From p to the nearest segment of the polyline; +infinity without points, the distance to the
// point itself with one.
double distanceToPolyline(const QPointF& p, const QList<QPointF>& points);
// Whether the points lie on one spot: every one equal to the first; false without points. A line
// through them has no length, which a stroker leaves empty.
bool isSingleSpot(const QList<QPointF>& points);
// From p to the nearest point of r: 0 inside or on an edge; +infinity for the null rectangle.
double distanceToRect(const QPointF& p, const QRectF& r);

// Exact comparisons: standardised rectangles equal to the bit (null equals null); NaN equals nothing.
bool equal(const QRectF& a, const QRectF& b);
bool equal(const QPointF& a, const QPointF& b);
bool equal(const QSizeF& a, const QSizeF& b);
bool equal(const std::optional<QRectF>& a, const std::optional<QRectF>& b);
// Same length and every element equal, in order.
bool equal(const std::vector<QPointF>& a, const std::vector<QPointF>& b);
bool equal(const QList<QPointF>& a, const QList<QPointF>& b);
bool equal(const std::vector<QRectF>& a, const std::vector<QRectF>& b);

} // namespace Geometry
