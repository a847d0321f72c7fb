/*
 * Answers each question about a layer by visiting its variant with one lambda per kind. Hit
 * testing and bounds reduce most kinds to a list of points with a width or to rectangles, which
 * the helpers at the top handle; text, redaction and ink bring their own tests or boxes. Moving
 * and turning work on a copy and return it, so the layer passed in stays as it was and the result
 * keeps its id. No state is held between calls.
 */
#include "AnnotationGeometry.h"

#include <algorithm>

#include "QuilloryCore/Annotation/DrawingHitTest.h"
#include "QuilloryCore/Geometry.h"

namespace AnnotationGeometry {

namespace {

// Joins the lambdas into one visitor by inheriting the call operator of each. As no lambda here is
// generic, std::visit compiles only when every kind of the variant has an overload, so a new kind
// must be given one in each visit below.
template <typename... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Lets Overloaded{...} deduce its bases from the lambdas, whose types cannot be written out.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The box of the points grown by pad on every side; null without points.
QRectF box(const QList<QPointF>& points, double pad)
{
    // The iterators found below are dereferenced, which an empty list would not allow.
    if (points.empty())
        return Geometry::null();
    // Points (2, 5) and (8, 1) with pad 3 give the origin (-1, -2), the width 6 + 6 = 12 and the
    // height 4 + 6 = 10.
    const auto [left, right] = std::minmax_element(points.begin(), points.end(),
                                                   [](QPointF a, QPointF b) { return a.x() < b.x(); });
    const auto [top, bottom] = std::minmax_element(points.begin(), points.end(),
                                                   [](QPointF a, QPointF b) { return a.y() < b.y(); });
    return QRectF(left->x() - pad, top->y() - pad, (right->x() - left->x()) + 2 * pad,
                  (bottom->y() - top->y()) + 2 * pad);
}

// No points are never hit, whatever the width.
bool strokeHit(const QList<QPointF>& points, double width, QPointF point, double tolerance)
{
    // The limit itself counts as a hit: width 10 with tolerance 4 reaches 9 from the centre line.
    return !points.empty() && Geometry::distanceToPolyline(point, points) <= width / 2 + tolerance;
}

bool insideGrown(const QRectF& rect, double amount, QPointF point)
{
    return Geometry::contains(Geometry::grown(rect, amount), point);
}

// A word rectangle together with the mark drawn for it.
QRectF markArea(const QRectF& rect, TextMarkStyle style)
{
    // Both hitTest and bounds take their area from here, so a change to the mark's shape reaches
    // both.
    return Geometry::unite(rect, TextMarkLayer::lineRect(rect, style));
}

void move(QList<QPointF>& points, QPointF delta)
{
    for (QPointF& point : points)
        point += delta;
}

void move(std::vector<QRectF>& rects, QPointF delta)
{
    for (QRectF& rect : rects)
        rect = Geometry::offset(rect, delta.x(), delta.y());
}

} // namespace

bool hitTest(const AnyAnnotationLayer& layer, QPointF point, double tolerance)
{
    return std::visit(
        Overloaded{
            [&](const PenLayer& pen) { return strokeHit(pen.points, pen.lineWidth, point, tolerance); },
            [&](const ArrowLayer& arrow) {
                // The two ends form a polyline of one segment, so an arrow is tested like a
                // stroke.
                return strokeHit({arrow.start, arrow.end}, arrow.lineWidth, point, tolerance);
            },
            [&](const RectangleLayer& rectangle) {
                // A line of 4 with tolerance 3 grows the rectangle by 2 + 3 = 5 on each side.
                return insideGrown(rectangle.rect, rectangle.lineWidth / 2 + tolerance, point);
            },
            [&](const TextLayer& text) { return text.contains(point, tolerance); },
            [&](const BlurLayer& blur) { return strokeHit(blur.points, blur.width, point, tolerance); },
            [&](const HighlightLayer& highlight) {
                return strokeHit(highlight.points, highlight.width, point, tolerance);
            },
            [&](const RedactLayer& redact) { return redact.contains(point, tolerance); },
            [&](const TextMarkLayer& textMark) {
                // The tolerance grows the word and its mark after they are united. A mark without
                // rectangles is never hit.
                return std::any_of(textMark.rects.begin(), textMark.rects.end(), [&](const QRectF& rect) {
                    return insideGrown(markArea(rect, textMark.style), tolerance, point);
                });
            },
            [&](const RegionLayer& region) {
                // Rectangles and brush stroke are alternatives: either may be empty, and the
                // stroke's distance is measured only when no rectangle holds the point.
                const bool inRect =
                    std::any_of(region.rects.begin(), region.rects.end(),
                                [&](const QRectF& rect) { return insideGrown(rect, tolerance, point); });
                return inRect || strokeHit(region.points, region.width, point, tolerance);
            },
            [&](const DrawingLayer& drawing) { return DrawingHitTest::hitTest(drawing, point, tolerance); },
        },
        layer.variant());
}

QRectF bounds(const AnyAnnotationLayer& layer)
{
    return std::visit(
        Overloaded{
            [](const PenLayer& pen) { return box(pen.points, pen.lineWidth / 2); },
            [](const ArrowLayer& arrow) {
                // Up to a width of 3 the pad stays at 6; a width of 5 gives 10.
                return box({arrow.start, arrow.end}, std::max(2 * arrow.lineWidth, 6.0));
            },
            [](const RectangleLayer& rectangle) {
                return Geometry::grown(rectangle.rect, rectangle.lineWidth / 2);
            },
            [](const TextLayer& text) { return text.box().bounds(); },
            [](const BlurLayer& blur) { return box(blur.points, blur.width / 2); },
            [](const HighlightLayer& highlight) { return box(highlight.points, highlight.width / 2); },
            [](const RedactLayer& redact) { return redact.box().bounds(); },
            [](const TextMarkLayer& textMark) {
                // Starting from null leaves a mark without rectangles with null bounds.
                QRectF united = Geometry::null();
                for (const QRectF& rect : textMark.rects)
                    united = Geometry::unite(united, markArea(rect, textMark.style));
                return united;
            },
            [](const RegionLayer& region) {
                // Half the width pads the stroke alone; the rectangles are united as they are.
                // Without a stroke this starts from null.
                QRectF united = box(region.points, region.width / 2);
                for (const QRectF& rect : region.rects)
                    united = Geometry::unite(united, rect);
                return united;
            },
            [](const DrawingLayer& drawing) { return drawing.bounds; },
        },
        layer.variant());
}

AnyAnnotationLayer offset(const AnyAnnotationLayer& layer, QSizeF delta)
{
    const QPointF by(delta.width(), delta.height());
    // The lambdas below change this copy in place. Its point lists are shared with the original
    // until the first write, which gives the copy its own.
    AnyAnnotationLayer moved = layer;
    std::visit(Overloaded{
                   [&](PenLayer& pen) { move(pen.points, by); },
                   [&](ArrowLayer& arrow) {
                       // Both ends move by the same amount, so the arrow keeps its length and with
                       // it the size of its head.
                       arrow.start += by;
                       arrow.end += by;
                   },
                   [&](RectangleLayer& rectangle) {
                       rectangle.rect = Geometry::offset(rectangle.rect, by.x(), by.y());
                   },
                   [&](TextLayer& text) { text.position += by; },
                   [&](BlurLayer& blur) { move(blur.points, by); },
                   [&](HighlightLayer& highlight) { move(highlight.points, by); },
                   [&](RedactLayer& redact) { redact.rect = Geometry::offset(redact.rect, by.x(), by.y()); },
                   [&](TextMarkLayer& textMark) { move(textMark.rects, by); },
                   [&](RegionLayer& region) {
                       // A region may hold rectangles and a stroke at once, and both must move to
                       // stay aligned.
                       move(region.rects, by);
                       move(region.points, by);
                   },
                   [&](DrawingLayer& drawing) {
                       // Only the bounds change; the ink data is left alone, so the copy goes on
                       // sharing it.
                       drawing.bounds = Geometry::offset(drawing.bounds, by.x(), by.y());
                   },
               },
               moved.variant());
    return moved;
}

bool canRotate(const AnyAnnotationLayer& layer)
{
    // Must name the same kinds as rotated, which returns any other kind unchanged.
    return layer.text() || layer.redact();
}

AnyAnnotationLayer rotated(const AnyAnnotationLayer& layer, double angle)
{
    // At most one branch applies, since a layer holds one kind. Angles add up without being
    // wrapped to a full turn: 0.5 and then 0.25 give 0.75.
    AnyAnnotationLayer turned = layer;
    if (TextLayer* text = turned.text())
        text->rotation += angle;
    else if (RedactLayer* redact = turned.redact())
        redact->rotation += angle;
    return turned;
}

} // namespace AnnotationGeometry
