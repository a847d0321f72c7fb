/*
 * Checks whether a point hits a stored ink drawing, within a tolerance. Ink that decodes is fitted
 * into the layer's rectangle and tested along its strokes with their nib widths; when it cannot be
 * decoded or fitted, the rectangle grown by the tolerance decides. The cache of decoded drawings
 * and the decoding switch outlive a single test, so a test must turn the switch back on and cannot
 * assume an empty cache.
 */
#include "QuilloryCore/Annotation/DrawingHitTest.h"

#include <gtest/gtest.h>

#include "QuilloryCore/Annotation/InkDrawing.h"

namespace {

// One horizontal stroke from (0, 0) to (100, 0) with a nib 4 across: its bounds are (-2, -2, 104, 4).
QByteArray lineInk()
{
    // The nib is 4 by 1 and its larger side counts, which gives a reach of 2 around the line.
    InkDrawing drawing;
    InkDrawing::Stroke line{QTransform(), RGBA{0, 0, 0, 1}, {}};
    for (const QPointF location : {QPointF(0, 0), QPointF(100, 0)})
        line.points.push_back({location, QSizeF(4, 1), 1});
    drawing.strokes.push_back(line);
    return drawing.encode();
}

QByteArray dotInk(double x)
{
    InkDrawing drawing;
    drawing.strokes.push_back(
        InkDrawing::Stroke{QTransform(), RGBA{0, 0, 0, 1}, {{QPointF(x, 0), QSizeF(2, 2), 1}}});
    return drawing.encode();
}

} // namespace

TEST(DrawingHitTest, UndecodableInkIsHitAnywhereInsideItsGrownBounds)
{
    const DrawingLayer layer(QByteArray("bplist00 stored elsewhere"), QRectF(10, 10, 20, 20));
    struct Case
    {
        QPointF point;
        double tolerance;
        bool hit;
    };
    // The left and top edges belong to the bounds, the right and bottom ones do not. With
    // tolerance 2 the bounds run from 8 to 32, so x = 8 hits and x = 32 misses. The grown corners
    // stay square, so (31.9, 31.9) hits.
    const Case cases[] = {
        {{20, 20}, 0, true}, {{10, 10}, 0, true}, {{30, 20}, 0, false},
        {{8, 20}, 2, true},  {{32, 20}, 2, false}, {{31.9, 31.9}, 2, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawingHitTest::hitTest(layer, c.point, c.tolerance), c.hit)
            << c.point.x() << ", " << c.point.y() << " within " << c.tolerance;
    }
}

TEST(DrawingHitTest, InkIsHitOnItsStrokesOnly)
{
    const DrawingLayer natural(lineInk(), QRectF(-2, -2, 104, 4));
    EXPECT_TRUE(DrawingHitTest::hitTest(natural, QPointF(50, 1.5), 0));
    EXPECT_TRUE(DrawingHitTest::hitTest(natural, QPointF(101, 0), 0));

    // Inside the bounds but away from the ink.
    const DrawingLayer tall(lineInk(), QRectF(0, 0, 104, 40));
    EXPECT_FALSE(DrawingHitTest::hitTest(tall, QPointF(50, 30), 1));
    // The scale is 104 / 104 = 1 both ways; the ink is not stretched to the height of 40. The line
    // moves to y = 2 and reaches its half nib of 2 plus the tolerance of 1, so y = 5 is the last
    // hit.
    EXPECT_TRUE(DrawingHitTest::hitTest(tall, QPointF(52, 5), 1));
    EXPECT_FALSE(DrawingHitTest::hitTest(tall, QPointF(52, 5.01), 1));

    // Shown twice as wide, from (0, 100): the ink lies along y = 104 and reaches twice its half
    // nib (4) plus the tolerance.
    const DrawingLayer doubled(lineInk(), QRectF(0, 100, 208, 40));
    EXPECT_TRUE(DrawingHitTest::hitTest(doubled, QPointF(104, 107.99), 0));
    EXPECT_FALSE(DrawingHitTest::hitTest(doubled, QPointF(104, 108.01), 0));
    EXPECT_TRUE(DrawingHitTest::hitTest(doubled, QPointF(104, 111), 3));
    EXPECT_FALSE(DrawingHitTest::hitTest(doubled, QPointF(104, 112), 3));
}

TEST(DrawingHitTest, BoundsWithoutWidthLeaveTheHitToTheGrownBounds)
{
    // A vertical stroke with no nib has decoded bounds of no width.
    InkDrawing drawing;
    drawing.strokes.push_back(
        InkDrawing::Stroke{QTransform(),
                           RGBA{0, 0, 0, 1},
                           {{QPointF(0, 0), QSizeF(0, 0), 1}, {QPointF(0, 50), QSizeF(0, 0), 1}}});
    const DrawingLayer thin(drawing.encode(), QRectF(0, 0, 30, 30));
    // There is no width to derive a scale from, so the point hits although it is far from the
    // stroke.
    EXPECT_TRUE(DrawingHitTest::hitTest(thin, QPointF(25, 25), 0));

    const DrawingLayer flat(lineInk(), QRectF(5, 5, 0, 10));
    // Grown by 1 the bounds are 2 wide and contain the point; ungrown they are empty and contain
    // nothing.
    EXPECT_TRUE(DrawingHitTest::hitTest(flat, QPointF(5, 8), 1));
    EXPECT_FALSE(DrawingHitTest::hitTest(flat, QPointF(5, 8), 0));
}

TEST(DrawingHitTest, WithoutDecodingTheBoundsDecide)
{
    const DrawingLayer wide(lineInk(), QRectF(0, 0, 104, 40));
    InkDrawing::setDecodingEnabled(false);
    // (50, 30) is inside the bounds but away from the ink, so the answer tells which of the two
    // was used.
    const bool hitWhileOff = DrawingHitTest::hitTest(wide, QPointF(50, 30), 1);
    InkDrawing::setDecodingEnabled(true);

    EXPECT_TRUE(hitWhileOff);
    EXPECT_FALSE(DrawingHitTest::hitTest(wide, QPointF(50, 30), 1));
}

TEST(DrawingHitTest, CacheEmptiesWhenItWouldHoldMoreThanItsCapacity)
{
    // Distinct drawings until the cache is full, whatever earlier tests left in it.
    double x = 1000;
    while (DrawingHitTest::cachedDrawingsForTesting() < DrawingHitTest::cacheCapacity) {
        x += 1;
        DrawingHitTest::hitTest(DrawingLayer(dotInk(x), QRectF(0, 0, 10, 10)), QPointF(5, 5), 0);
    }
    const DrawingLayer seen(dotInk(x), QRectF(0, 0, 10, 10));
    DrawingHitTest::hitTest(seen, QPointF(5, 5), 0);
    EXPECT_EQ(DrawingHitTest::cachedDrawingsForTesting(), DrawingHitTest::cacheCapacity);

    // One drawing beyond the capacity clears the whole cache before it is stored, which leaves 1.
    DrawingHitTest::hitTest(DrawingLayer(dotInk(x + 1), QRectF(0, 0, 10, 10)), QPointF(5, 5), 0);
    EXPECT_EQ(DrawingHitTest::cachedDrawingsForTesting(), 1);
    // Undecodable data is never stored.
    DrawingHitTest::hitTest(DrawingLayer(QByteArray("not ink"), QRectF(0, 0, 10, 10)), QPointF(5, 5), 0);
    EXPECT_EQ(DrawingHitTest::cachedDrawingsForTesting(), 1);
}

TEST(DrawingHitTest, NibsAreInterpolatedAlongEachSegment)
{
    // A 40-unit nib at (0, 0) narrowing to a 2-unit nib at (100, 0): near its thin end the stroke is
    // under 2 units wide.
    InkDrawing drawing;
    drawing.strokes.push_back(
        InkDrawing::Stroke{QTransform(),
                           RGBA{0, 0, 0, 1},
                           {{QPointF(0, 0), QSizeF(40, 40), 1}, {QPointF(100, 0), QSizeF(2, 2), 1}}});
    const DrawingLayer layer(drawing.encode(), drawing.bounds());

    // The half nib falls evenly from 20 to 1: about 1.8 at x = 96, 19.2 at x = 4 and 10.5 at x =
    // 50, which lies between the last two heights probed.
    EXPECT_FALSE(DrawingHitTest::hitTest(layer, QPointF(96, 6), 0));
    EXPECT_TRUE(DrawingHitTest::hitTest(layer, QPointF(4, 6), 0));
    EXPECT_TRUE(DrawingHitTest::hitTest(layer, QPointF(50, 10), 0));
    EXPECT_FALSE(DrawingHitTest::hitTest(layer, QPointF(50, 12), 0));
}
