/*
 * Checks a redaction box that can be turned about its centre: where its corners and rotation
 * handle lie, which points hit it, how dragging a corner resizes it and what it paints. The
 * rectangle itself is stored unturned with the angle beside it, so corners and hits are checked
 * after the turn is applied.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "QuilloryCore/Annotation/RedactLayer.h"
#include "QuilloryCore/Geometry.h"

#include "Support/PainterProbe.h"

namespace {

void expectPoint(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

} // namespace

TEST(RedactLayer, CornersTakeTheIndexModuloFour)
{
    const RedactLayer box(QRectF(0, 0, 100, 50));
    expectPoint(box.center(), QPointF(50, 25));
    const QPointF corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    // Indices wrap both ways: -1 is corner 3 and 6 is corner 2. Adding 8 keeps the test's own
    // remainder from going negative.
    for (int i = -4; i < 8; ++i)
        expectPoint(box.corner(i), corners[(i + 8) % 4]);
    expectPoint(box.rotationHandle(20), QPointF(50, -20));
}

TEST(RedactLayer, TurnedBoxTurnsCornersHandleAndHitTest)
{
    // A quarter turn clockwise on screen: the top edge now faces right.
    const RedactLayer box(QRectF(0, 0, 100, 50), std::numbers::pi / 2);
    // Corner 0 is (-50, -25) from the centre. A quarter turn makes that (25, -50), and adding the
    // centre (50, 25) gives (75, -25).
    expectPoint(box.corner(0), QPointF(75, -25));
    expectPoint(box.corner(2), QPointF(25, 75));
    expectPoint(box.rotationHandle(10), QPointF(85, 25));
    EXPECT_TRUE(box.contains(QPointF(50, 74), 0));
    EXPECT_FALSE(box.contains(QPointF(90, 25), 0));
    // The turned box spans x from 25 to 75, so this point is 15 outside and a tolerance of 16
    // reaches it.
    EXPECT_TRUE(box.contains(QPointF(90, 25), 16));
}

TEST(RedactLayer, ResizedKeepsTheOppositeCornerAndTheMinimumSide)
{
    const RedactLayer box(QRectF(0, 0, 100, 50), 0.3);
    const RedactLayer clamped = RedactLayer(QRectF(0, 0, 100, 50)).resized(2, QPointF(30, 20), 40);
    // The drag leaves 30 × 20 between the corners, centred on (15, 10). Both sides grow to the
    // minimum of 40 about that centre, so here the opposite corner moves as well.
    EXPECT_TRUE(Geometry::equal(clamped.rect, QRectF(-5, -10, 40, 40)));

    const RedactLayer stretched = box.resized(6, box.corner(2) + QPointF(10, 30), 5);
    expectPoint(stretched.corner(0), box.corner(0));
    expectPoint(stretched.corner(2), box.corner(2) + QPointF(10, 30));
    EXPECT_EQ(stretched.id(), box.id());
    EXPECT_EQ(stretched.rotation, box.rotation);

    const RedactLayer collapsed = box.resized(1, box.corner(3), 12);
    EXPECT_EQ(Geometry::width(collapsed.rect), 12);
    EXPECT_EQ(Geometry::height(collapsed.rect), 12);
    expectPoint(collapsed.center(), box.corner(3));
}

TEST(RedactLayer, DrawsAnOpaqueBlackBoxTurnedAboutItsCentre)
{
    const RedactLayer diamond(QRectF(40, 40, 20, 20), std::numbers::pi / 4);
    const QImage image = drawn([&](QPainter& painter) { RedactLayer::draw(diamond, painter); });

    // Half a diagonal, 14.1, from the centre along the axes; the square's own corners are left out.
    for (const QPoint inside :
         {QPoint(50, 50), QPoint(50, 37), QPoint(37, 50), QPoint(62, 50), QPoint(50, 62)})
        EXPECT_EQ(image.pixelColor(inside), QColor(Qt::black)) << inside.x() << ", " << inside.y();
    // The unturned square would cover three of these points; (50, 34) lies past the diamond's top
    // at about 35.9.
    for (const QPoint outside : {QPoint(41, 41), QPoint(58, 41), QPoint(58, 58), QPoint(50, 34)})
        EXPECT_EQ(alphaAt(image, outside.x(), outside.y()), 0) << outside.x() << ", " << outside.y();
}

TEST(RedactLayer, EmptyBoxDrawsNothingAndDrawingKeepsThePainterState)
{
    EXPECT_FALSE(touchesPainter(
        [](QPainter& painter) { RedactLayer::draw(RedactLayer(QRectF(5, 5, 0, 9)), painter); }));
    const RedactLayer box(QRectF(5, 5, 30, 9), 0.5);
    EXPECT_TRUE(touchesPainter([&](QPainter& painter) { RedactLayer::draw(box, painter); }));
    EXPECT_TRUE(keepsPainterState([&](QPainter& painter) { RedactLayer::draw(box, painter); }));
}
