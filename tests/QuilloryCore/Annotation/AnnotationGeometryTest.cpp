/*
 * Checks the hit test, bounds, offset and rotation of annotation layers. Hit tests and bounds run
 * through tables of cases whose labels show up in a failure message, while offset and rotation
 * compare a layer before and after the change. The expected values can be worked out by hand from
 * the coordinates, except for text, whose size is asked of the layer itself.
 */
#include "QuilloryCore/Annotation/AnnotationGeometry.h"

#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "QuilloryCore/Geometry.h"
#include "Support/NearGeometry.h"

namespace {

const RGBA red{1, 0, 0, 1};

std::string describe(const QRectF& r)
{
    return std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + ", " +
           std::to_string(r.height());
}

} // namespace

// Strokes are hit within half their width plus the tolerance, measured from the point or segment,
// with the limit itself included. A pen of width 4 at (10, 10) with tolerance 1 reaches 3: (13,
// 10) hits, while (12.2, 12.2) lies about 3.11 away and misses, though a square of that reach
// would contain it. The arrow of width 2 reaches 1.5 with tolerance 0.5, so a point 2 beyond its
// tip misses.
TEST(AnnotationGeometry, HitTestFollowsEachKindsShape)
{
    const TextLayer text(QStringLiteral("Hit"), red, 20, QPointF(200, 200));
    // The text's position is its centre, so its box ends this far to the right of x = 200. With a
    // tolerance of 3, a point 2 past that edge hits and one 4 past it misses.
    const double textHalfWidth = text.size().width() / 2;
    struct Case
    {
        const char* what;
        AnyAnnotationLayer layer;
        QPointF point;
        double tolerance;
        bool hit;
    };
    // Boxes are grown by the tolerance and contain their minimum edges but not their maximum ones.
    // The rectangle from 0 to 10 with line width 2 grows by 1 for half the line and 1 for the
    // tolerance, to -2 up to 12: x = -2 and 11.99 hit, 12 misses. The redaction turns about its
    // centre (50, 10), so a quarter turn makes it cover x 40 to 60 and y -40 to 60, which takes in
    // (50, 55) and leaves out (5, 10).
    const Case cases[] = {
        {"pen without points", PenLayer(red, 4, {}), QPointF(0, 0), 100, false},
        {"pen point: a disc", PenLayer(red, 4, {{10, 10}}), QPointF(13, 10), 1, true},
        {"pen point: outside the disc", PenLayer(red, 4, {{10, 10}}), QPointF(12.2, 12.2), 1, false},
        {"pen along a segment", PenLayer(red, 4, {{0, 0}, {100, 0}, {100, 100}}), QPointF(50, 2), 0, true},
        {"pen beside a segment", PenLayer(red, 4, {{0, 0}, {100, 0}, {100, 100}}), QPointF(50, 2.5), 0,
         false},
        {"blur point with its width", BlurLayer({{10, 10}}, 20), QPointF(10, 20.5), 1, true},
        {"blur without points", BlurLayer({}, 20), QPointF(0, 0), 100, false},
        {"highlight point with its width", HighlightLayer(red, {{10, 10}}, 20), QPointF(21, 10), 1, true},
        {"highlight point beyond its width", HighlightLayer(red, {{10, 10}}, 20), QPointF(21.5, 10), 1,
         false},
        {"arrow shaft", ArrowLayer(red, 2, {0, 0}, {100, 0}), QPointF(50, 1), 0, true},
        // The head is wider than the shaft, but the segment stands for both.
        {"arrow beside the head", ArrowLayer(red, 2, {0, 0}, {100, 0}), QPointF(95, 5), 0, false},
        {"arrow beyond the tip", ArrowLayer(red, 2, {0, 0}, {100, 0}), QPointF(102, 0), 0.5, false},
        {"rectangle inside, far from the outline", RectangleLayer(red, 2, QRectF(0, 0, 100, 100), false),
         QPointF(50, 50), 0, true},
        {"rectangle grown on the minimum edge", RectangleLayer(red, 2, QRectF(0, 0, 10, 10), false),
         QPointF(-2, 5), 1, true},
        {"rectangle grown, maximum edge left out", RectangleLayer(red, 2, QRectF(0, 0, 10, 10), false),
         QPointF(12, 5), 1, false},
        {"rectangle grown, just inside", RectangleLayer(red, 2, QRectF(0, 0, 10, 10), false),
         QPointF(11.99, 5), 1, true},
        {"text box grown by the tolerance", text, QPointF(200 + textHalfWidth + 2, 200), 3, true},
        {"text beside its box", text, QPointF(200 + textHalfWidth + 4, 200), 3, false},
        {"turned redaction along its turned side", RedactLayer(QRectF(0, 0, 100, 20), std::numbers::pi / 2),
         QPointF(50, 55), 1, true},
        {"turned redaction where it was", RedactLayer(QRectF(0, 0, 100, 20), std::numbers::pi / 2),
         QPointF(5, 10), 1, false},
        {"text mark without rects", TextMarkLayer(TextMarkStyle::Highlight, red, {}), QPointF(0, 0), 100,
         false},
        // The underline reaches 1 below the word: word and mark together count.
        {"underline below the word", TextMarkLayer(TextMarkStyle::Underline, red, {QRectF(0, 0, 50, 10)}),
         QPointF(25, 10.5), 0, true},
        {"underline, maximum edge", TextMarkLayer(TextMarkStyle::Underline, red, {QRectF(0, 0, 50, 10)}),
         QPointF(25, 11), 0, false},
        {"second word of a highlight",
         TextMarkLayer(TextMarkStyle::Highlight, red, {QRectF(0, 0, 50, 10), QRectF(0, 20, 50, 10)}),
         QPointF(49, 31), 2, true},
        {"region without rects or points", RegionLayer(RegionEffect::Blur), QPointF(0, 0), 100, false},
        {"region rect grown by the tolerance", RegionLayer(RegionEffect::Blend, {QRectF(0, 0, 10, 10)}),
         QPointF(11, 11), 2, true},
        {"region stroke", RegionLayer(RegionEffect::Redact, {QRectF(0, 0, 10, 10)}, {{100, 100}}, 24),
         QPointF(100, 112), 0, true},
        {"region between rect and stroke",
         RegionLayer(RegionEffect::Redact, {QRectF(0, 0, 10, 10)}, {{100, 100}}, 24), QPointF(50, 50), 0,
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnnotationGeometry::hitTest(c.layer, c.point, c.tolerance), c.hit) << c.what;
}

TEST(AnnotationGeometry, BoundsEncloseEachKind)
{
    // A quarter turn about the centre swaps width and height in the expected bounds.
    const TextLayer text(QStringLiteral("Bounds"), red, 20, QPointF(100, 50), std::numbers::pi / 2);
    const QSizeF textSize = text.size();
    // A square of side 20 turned by 45 degrees is as wide and as high as its diagonal, about
    // 28.28, around the unchanged centre (50, 50).
    const double diagonal = 20 * std::sqrt(2.0);
    struct Case
    {
        const char* what;
        AnyAnnotationLayer layer;
        QRectF bounds;
    };
    // Stroke bounds are the extent of the points grown by half the width on each side: the pen
    // spans x 10 to 30 and y 5 to 20, and width 4 makes that 8 to 32 and 3 to 22. A region grows
    // its points in this way but not its rects, then unites both: the point (100, 100) with width
    // 20 reaches 110, while the rect still starts at 0.
    const Case cases[] = {
        {"pen without points", PenLayer(red, 4, {}), Geometry::null()},
        {"pen", PenLayer(red, 4, {{10, 20}, {30, 5}}), QRectF(8, 3, 24, 19)},
        // A thin arrow still gets 6 of margin; a thick one twice its width.
        {"thin arrow", ArrowLayer(red, 1, {10, 10}, {20, 30}), QRectF(4, 4, 22, 32)},
        {"thick arrow", ArrowLayer(red, 5, {10, 10}, {20, 30}), QRectF(0, 0, 30, 40)},
        {"rectangle", RectangleLayer(red, 4, QRectF(10, 10, 20, 30), false), QRectF(8, 8, 24, 34)},
        {"turned text", text,
         QRectF(100 - textSize.height() / 2, 50 - textSize.width() / 2, textSize.height(), textSize.width())},
        {"blur", BlurLayer({{50, 50}}, 10), QRectF(45, 45, 10, 10)},
        {"highlight", HighlightLayer(red, {{0, 0}, {10, 0}}, 6), QRectF(-3, -3, 16, 6)},
        {"redaction turned by 45 degrees", RedactLayer(QRectF(40, 40, 20, 20), std::numbers::pi / 4),
         QRectF(50 - diagonal / 2, 50 - diagonal / 2, diagonal, diagonal)},
        {"text mark without rects", TextMarkLayer(TextMarkStyle::Strike, red, {}), Geometry::null()},
        {"underlined words",
         TextMarkLayer(TextMarkStyle::Underline, red, {QRectF(0, 0, 50, 10), QRectF(60, 0, 10, 10)}),
         QRectF(0, 0, 70, 11)},
        {"region without points",
         RegionLayer(RegionEffect::Blur, {QRectF(0, 0, 10, 10), QRectF(20, 20, 5, 5)}), QRectF(0, 0, 25, 25)},
        {"region with both", RegionLayer(RegionEffect::Blur, {QRectF(0, 0, 10, 10)}, {{100, 100}}, 20),
         QRectF(0, 0, 110, 110)},
        {"empty region", RegionLayer(RegionEffect::Blur), Geometry::null()},
        {"drawing", DrawingLayer(QByteArray("ink"), QRectF(5, 6, 7, 8)), QRectF(5, 6, 7, 8)},
    };
    for (const Case& c : cases) {
        const QRectF bounds = AnnotationGeometry::bounds(c.layer);
        SCOPED_TRACE(std::string(c.what) + ": " + describe(bounds));
        // A layer with nothing to enclose has null bounds, which are tested as such instead of by
        // nearness.
        if (Geometry::isNull(c.bounds))
            EXPECT_TRUE(Geometry::isNull(bounds));
        else
            expectNear(bounds, c.bounds);
    }
}

TEST(AnnotationGeometry, OffsetMovesOnlyPositions)
{
    // The size serves as a vector here, so a negative height is valid and moves layers towards
    // smaller y.
    const QSizeF delta(10, -5);
    const PenLayer pen(red, 3, {{0, 0}, {5, 5}});
    const RegionLayer region(RegionEffect::Pixelate, {QRectF(0, 0, 4, 4)}, {{1, 1}}, 8);
    const TextLayer text(QStringLiteral("Moved"), red, 12, QPointF(20, 20), 0.5);
    // The bytes need not be a real drawing, since a move shifts the rect and carries the data over
    // unchanged.
    const DrawingLayer drawing(QByteArray("not ink"), QRectF(0, 0, 10, 10));

    const AnyAnnotationLayer movedPen = AnnotationGeometry::offset(pen, delta);
    const AnyAnnotationLayer movedRegion = AnnotationGeometry::offset(region, delta);
    const AnyAnnotationLayer movedText = AnnotationGeometry::offset(text, delta);
    const AnyAnnotationLayer movedDrawing = AnnotationGeometry::offset(drawing, delta);
    const AnyAnnotationLayer movedRedaction =
        AnnotationGeometry::offset(RedactLayer(QRectF(1, 2, 3, 4), 0.2), delta);

    // A moved layer keeps its id, so it still counts as the same annotation.
    EXPECT_EQ(movedPen.id(), pen.id());
    EXPECT_TRUE(Geometry::equal(movedPen.pen()->points, {{10, -5}, {15, 0}}));
    EXPECT_EQ(movedPen.pen()->lineWidth, 3);
    EXPECT_TRUE(Geometry::equal(movedRegion.region()->rects, {QRectF(10, -5, 4, 4)}));
    EXPECT_TRUE(Geometry::equal(movedRegion.region()->points, {{11, -4}}));
    EXPECT_EQ(movedRegion.region()->width, 8);
    EXPECT_TRUE(Geometry::equal(movedText.text()->position, QPointF(30, 15)));
    EXPECT_EQ(movedText.text()->rotation, 0.5);
    EXPECT_TRUE(Geometry::equal(movedRedaction.redact()->rect, QRectF(11, -3, 3, 4)));
    EXPECT_EQ(movedDrawing.drawing()->data, drawing.data);
    // The hit area follows the bounds.
    EXPECT_TRUE(AnnotationGeometry::hitTest(movedDrawing, QPointF(19, 4), 0));
    EXPECT_FALSE(AnnotationGeometry::hitTest(movedDrawing, QPointF(5, 7), 0));
}

TEST(AnnotationGeometry, OnlyTextAndRedactionTurn)
{
    // The order matters: the last two checks pick the text by index 3 and the redaction by index
    // 6.
    const std::vector<AnyAnnotationLayer> layers{
        PenLayer(red, 1, {{0, 0}}),
        ArrowLayer(red, 1, {0, 0}, {5, 5}),
        RectangleLayer(red, 1, QRectF(0, 0, 5, 5), false),
        TextLayer(QStringLiteral("Turn"), red, 12, QPointF(), 0.25),
        BlurLayer({{0, 0}}, 4),
        HighlightLayer(red, {{0, 0}}, 4),
        RedactLayer(QRectF(0, 0, 5, 5), 0.25),
        TextMarkLayer(TextMarkStyle::Strike, red, {QRectF(0, 0, 5, 5)}),
        RegionLayer(RegionEffect::Blend),
        DrawingLayer(QByteArray(), QRectF(0, 0, 5, 5)),
    };
    for (const AnyAnnotationLayer& layer : layers) {
        const AnyAnnotationLayer turned = AnnotationGeometry::rotated(layer, 0.5);
        const bool turns = layer.text() || layer.redact();
        EXPECT_EQ(AnnotationGeometry::canRotate(layer), turns) << layer.variant().index();
        // canRotate and rotated must agree: a kind that cannot turn comes back equal to the layer
        // passed in, not as an error.
        EXPECT_EQ(turned == layer, !turns) << layer.variant().index();
    }
    // The angle is added to the layer's own: 0.25 + 0.5 gives 0.75, and 0.25 - 0.25 gives 0. These
    // values are exact in binary, so plain equality is enough.
    EXPECT_EQ(AnnotationGeometry::rotated(layers[3], 0.5).text()->rotation, 0.75);
    EXPECT_EQ(AnnotationGeometry::rotated(layers[6], -0.25).redact()->rotation, 0);
}
