/*
 * Checks the geometry of an arrow head and the pixels painted from the same end points and width.
 * Where no head can be computed, drawing must leave the painter untouched. Geometry is compared
 * with a small tolerance, and pixels are probed a little inside and outside the expected edges.
 */
#include "QuilloryCore/Annotation/ArrowLayer.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Support/NearGeometry.h"
#include "Support/PainterProbe.h"

TEST(ArrowLayer, HeadTakesItsSizeFromLengthAndWidth)
{
    struct Case
    {
        double length;
        double width;
        double headLength;
        double halfWidth;
        double outlineWidth;
    };
    // The head is 4 widths long, at least 12 but at most 60 % of the arrow: 20 for 100 by 5, while
    // for 10 by 2 the minimum of 12 is cut to 6. Half its width is 0.55 of its length and the
    // outline 0.35 of the arrow's width: 11 and 1.75.
    const Case cases[] = {
        // Short arrows: the head is 60 % of the arrow.
        {10, 2, 6, 3.3, 1},
        {100, 5, 20, 11, 1.75},
        // At least 12 long, outlined at least 1 wide.
        {100, 2, 12, 6.6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " wide " + std::to_string(c.width));
        const std::optional<ArrowLayer::Head> head =
            ArrowLayer::head(QPointF(0, 0), QPointF(c.length, 0), c.width);

        ASSERT_TRUE(head);
        EXPECT_NEAR(head->length, c.headLength, 1e-12);
        EXPECT_NEAR(head->halfWidth, c.halfWidth, 1e-12);
        EXPECT_NEAR(head->outlineWidth, c.outlineWidth, 1e-12);
        // The shaft stops 0.7 of the head before the tip.
        expectNear(head->shaftEnd, QPointF(c.length - 0.7 * c.headLength, 0));
        expectNear(head->baseCorners[0], QPointF(c.length - c.headLength, c.halfWidth));
        expectNear(head->baseCorners[1], QPointF(c.length - c.headLength, -c.halfWidth));
    }
}

TEST(ArrowLayer, HeadTurnsWithTheArrow)
{
    const std::optional<ArrowLayer::Head> head = ArrowLayer::head(QPointF(50, 100), QPointF(50, 0), 5);

    ASSERT_TRUE(head);
    // The arrow points up, so the head of 20 ends at y = 20 and the shaft at 0.7 × 20 = 14. The
    // first corner keeps its side relative to the direction, which is now the right: 50 + 11.
    expectNear(head->shaftEnd, QPointF(50, 14));
    expectNear(head->baseCorners[0], QPointF(61, 20));
    expectNear(head->baseCorners[1], QPointF(39, 20));
}

TEST(ArrowLayer, TooShortOrUnmeasurableArrowDrawsNothing)
{
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    // Lengths of 0, exactly 0.5 and about 0.35, then a NaN in either coordinate. A length must
    // exceed 0.5 to count, as the 0.51 below does.
    const QPointF tips[] = {{10, 10}, {10.5, 10}, {10.25, 9.75}, {notANumber, 10}, {10, notANumber}};
    for (const QPointF tip : tips) {
        EXPECT_FALSE(ArrowLayer::head(QPointF(10, 10), tip, 2)) << tip.x() << ", " << tip.y();
        EXPECT_FALSE(touchesPainter([&](QPainter& painter) {
            ArrowLayer::draw(QPointF(10, 10), tip, 2, Qt::red, painter);
        }));
    }
    EXPECT_TRUE(ArrowLayer::head(QPointF(10, 10), QPointF(10.51, 10), 2));
}

TEST(ArrowLayer, DrawsShaftAndHeadInTheColour)
{
    const QImage image = drawn([](QPainter& painter) {
        ArrowLayer::draw(QPointF(10, 50), QPointF(90, 50), 4, Qt::red, painter);
    });

    // Head 16 long and 8.8 wide on either side: at x = 78 it is 6.6 high, the shaft only 2.
    EXPECT_EQ(image.pixelColor(78, 55), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(78, 44), QColor(Qt::red));
    EXPECT_EQ(alphaAt(image, 78, 59), 0);
    EXPECT_EQ(image.pixelColor(30, 50), QColor(Qt::red));
    EXPECT_EQ(alphaAt(image, 30, 54), 0);
    // The round cap reaches half the width behind the tail.
    EXPECT_GT(alphaAt(image, 8, 50), 0);
    EXPECT_EQ(alphaAt(image, 6, 50), 0);
    EXPECT_EQ(alphaAt(image, 93, 50), 0);
}

TEST(ArrowLayer, DrawingKeepsThePainterState)
{
    EXPECT_TRUE(keepsPainterState([](QPainter& painter) {
        ArrowLayer::draw(QPointF(10, 50), QPointF(90, 50), 4, Qt::red, painter);
    }));
}
