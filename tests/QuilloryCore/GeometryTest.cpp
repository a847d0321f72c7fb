/*
 * Pins down the rectangle, point and distance arithmetic in Geometry, above all where it departs
 * from Qt's own. There is a null rectangle that differs from a default QRectF, a negative size
 * stands for the same area measured from the opposite corner, and comparison is exact where Qt's
 * operators allow a tolerance. The tests do not depend on each other; they share the null
 * rectangle, a NaN and expectRect.
 */
#include "QuilloryCore/Geometry.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

const QRectF none = Geometry::null();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Compares through Geometry::equal, because QRectF's own == is approximate. That function treats a
// negative size as its standardised form, so this check cannot tell the two forms apart.
void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_TRUE(Geometry::equal(actual, expected)) << "got " << actual.x() << ", " << actual.y() << ", "
                                                   << actual.width() << ", " << actual.height();
}

} // namespace

TEST(Geometry, NullRectangleIsNoRectangle)
{
    EXPECT_TRUE(Geometry::isNull(none));
    EXPECT_TRUE(Geometry::isEmpty(none));
    EXPECT_FALSE(Geometry::contains(none, QPointF(0, 0)));
    EXPECT_EQ(Geometry::width(none), 0);
    // Null passes through inset and integral instead of turning into an ordinary rectangle.
    EXPECT_TRUE(Geometry::isNull(Geometry::inset(none, 1, 1)));
    EXPECT_TRUE(Geometry::isNull(Geometry::integral(none)));
    // A default QRectF is a zero-size rectangle at the origin: it has a place, which the null
    // rectangle lacks.
    EXPECT_FALSE(Geometry::isNull(QRectF()));
    EXPECT_TRUE(Geometry::isEmpty(QRectF(5, 5, 0, 3)));
}

TEST(Geometry, AccessorsStandardiseNegativeSizes)
{
    // The width runs back from 10 to 6 and the height from 20 to 14.
    const QRectF r(10, 20, -4, -6);
    EXPECT_EQ(Geometry::minX(r), 6);
    EXPECT_EQ(Geometry::maxX(r), 10);
    EXPECT_EQ(Geometry::minY(r), 14);
    EXPECT_EQ(Geometry::maxY(r), 20);
    EXPECT_EQ(Geometry::width(r), 4);
    EXPECT_EQ(Geometry::height(r), 6);
    EXPECT_EQ(Geometry::midX(r), 8);
    expectRect(Geometry::standardized(r), QRectF(6, 14, 4, 6));
    EXPECT_TRUE(Geometry::equal(r, QRectF(6, 14, 4, 6)));
}

TEST(Geometry, ContainsIsHalfOpen)
{
    struct Case
    {
        QPointF point;
        bool inside;
    };
    const QRectF r(0, 0, 10, 10);
    // The minimum edges belong to the rectangle and the maximum edges do not, so a point on the
    // border between two adjacent rectangles is in one of them. A NaN coordinate is in neither
    // range.
    for (const Case& c : {Case{{0, 0}, true}, Case{{9.999, 9.999}, true}, Case{{10, 5}, false},
                          Case{{5, 10}, false}, Case{{-0.001, 5}, false}, Case{{notANumber, 5}, false}}) {
        EXPECT_EQ(Geometry::contains(r, c.point), c.inside) << c.point.x() << ", " << c.point.y();
    }
    // Read as 0 to 10 on both axes, so the origin is on the included edge even though it is the
    // far corner as written.
    EXPECT_TRUE(Geometry::contains(QRectF(10, 10, -10, -10), QPointF(0, 0)));
    // With zero width no x can be both at least 0 and below 0.
    EXPECT_FALSE(Geometry::contains(QRectF(0, 0, 0, 10), QPointF(0, 5)));
}

TEST(Geometry, IndexContainingIsOfTheFirstRectangleThatContainsThePoint)
{
    // The third rectangle lies within the second, so (1920, 50) is in both and the lower index, 1,
    // must win. The first does not claim that point because its right edge is excluded.
    const std::vector<QRectF> screens = {QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1024),
                                         QRectF(1920, 0, 100, 100)};
    struct Case
    {
        QPointF point;
        std::optional<std::size_t> screen;
    };
    for (const Case& c :
         {Case{{0, 0}, 0}, Case{{1919.5, 500}, 0}, Case{{1920, 50}, 1}, Case{{3199, 1023}, 1},
          Case{{3200, 10}, std::nullopt}, Case{{100, 1080}, std::nullopt}, Case{{-1, 10}, std::nullopt}}) {
        EXPECT_EQ(Geometry::indexContaining(screens, c.point), c.screen)
            << c.point.x() << ", " << c.point.y();
    }
    EXPECT_EQ(Geometry::indexContaining({}, QPointF(0, 0)), std::nullopt);
}

TEST(Geometry, UnionIgnoresOnlyTheNullRectangle)
{
    struct Case
    {
        QRectF a, b, expected;
    };
    const Case cases[] = {
        {QRectF(0, 0, 1, 1), QRectF(2, 3, 1, 1), QRectF(0, 0, 3, 4)},
        {QRectF(0, 0, 1, 1), none, QRectF(0, 0, 1, 1)},
        {none, QRectF(2, 2, -1, -1), QRectF(1, 1, 1, 1)},
        {none, none, none},
        // A zero-size rectangle still takes part (Qt's united would skip it).
        {QRectF(0, 0, 1, 1), QRectF(5, 5, 0, 0), QRectF(0, 0, 5, 5)},
    };
    for (const Case& c : cases)
        expectRect(Geometry::unite(c.a, c.b), c.expected);
}

TEST(Geometry, IntersectionIsNullWhenDisjoint)
{
    struct Case
    {
        QRectF a, b, expected;
        bool intersects;
    };
    // Rectangles that share just an edge intersect in one of zero width, which is not null, yet
    // intersects is false for them. Code that needs a common area has to ask intersects rather
    // than test the intersection for null.
    const Case cases[] = {
        {QRectF(0, 0, 4, 4), QRectF(2, 1, 4, 4), QRectF(2, 1, 2, 3), true},
        {QRectF(0, 0, 1, 1), QRectF(2, 2, 1, 1), none, false},
        {QRectF(0, 0, 1, 1), QRectF(1, 0, 1, 1), QRectF(1, 0, 0, 1), false},
        {QRectF(0, 0, 1, 1), none, none, false},
        {QRectF(-0.5, 0.5, 1, 1), QRectF(0, 0, 1, 1), QRectF(0, 0.5, 0.5, 0.5), true},
    };
    for (const Case& c : cases) {
        expectRect(Geometry::intersection(c.a, c.b), c.expected);
        EXPECT_EQ(Geometry::intersects(c.a, c.b), c.intersects);
    }
}

TEST(Geometry, InsetGrowsWhenNegativeAndVanishesWhenOverdone)
{
    // The inset is taken from both sides: 10 - 2 × 2 = 6 wide and 10 - 2 × 3 = 4 high.
    expectRect(Geometry::inset(QRectF(0, 0, 10, 10), 2, 3), QRectF(2, 3, 6, 4));
    expectRect(Geometry::grown(QRectF(0, 0, 10, 10), 2), QRectF(-2, -2, 14, 14));
    expectRect(Geometry::inset(QRectF(10, 10, -10, -10), 1, 1), QRectF(1, 1, 8, 8));
    // Taking 6 from each side would leave a width of -2. It must become null, because a negative
    // size would otherwise be read as a real rectangle 2 wide.
    EXPECT_TRUE(Geometry::isNull(Geometry::inset(QRectF(0, 0, 10, 10), 6, 0)));
}

TEST(Geometry, DistanceIsToTheNearestPointOfTheRectangle)
{
    // Spans 10 to 30 across and 10 to 20 down.
    const QRectF r(10, 10, 20, 10);
    EXPECT_EQ(Geometry::distanceToRect(QPointF(15, 15), r), 0);
    // The far corner is at distance 0 although contains leaves that corner out.
    EXPECT_EQ(Geometry::distanceToRect(QPointF(30, 20), r), 0);
    EXPECT_EQ(Geometry::distanceToRect(QPointF(35, 15), r), 5);
    EXPECT_EQ(Geometry::distanceToRect(QPointF(15, 6), r), 4);
    // The point is 3 to the right of the corner and 4 below it, hence 5.
    EXPECT_EQ(Geometry::distanceToRect(QPointF(33, 24), r), 5);
    EXPECT_EQ(Geometry::distanceToRect(QPointF(33, 24), QRectF(30, 20, -20, -10)), 5);
    // Infinity keeps the null rectangle from being taken as near under any finite limit.
    EXPECT_EQ(Geometry::distanceToRect(QPointF(0, 0), none), std::numeric_limits<double>::infinity());
}

TEST(Geometry, IntegralRoundsOutwards)
{
    // The edges are rounded, not the size: 0.5 to 2.5 becomes 0 to 3, and 1.2 to 4.1 becomes 1 to
    // 5.
    expectRect(Geometry::integral(QRectF(0.5, 1.2, 2.0, 2.9)), QRectF(0, 1, 3, 4));
    expectRect(Geometry::integral(QRectF(-0.5, -0.5, 1, 1)), QRectF(-1, -1, 2, 2));
    expectRect(Geometry::integral(QRectF(3, 4, 5, 6)), QRectF(3, 4, 5, 6));
}

TEST(Geometry, EqualityIsExact)
{
    // The difference is far below the tolerance of Qt's comparison but still changes the stored
    // double.
    EXPECT_FALSE(Geometry::equal(QRectF(0, 0, 1, 1), QRectF(0, 0, 1, 1 + 1e-15)));
    EXPECT_FALSE(Geometry::equal(QPointF(0.1, 0), QPointF(0.1 + 1e-16 * 2, 0)));
    EXPECT_TRUE(Geometry::equal(none, none));
    EXPECT_FALSE(Geometry::equal(none, QRectF()));
    // NaN is unequal to itself, so a point that holds one does not even equal its own copy.
    EXPECT_FALSE(Geometry::equal(QPointF(notANumber, 0), QPointF(notANumber, 0)));
    EXPECT_FALSE(Geometry::equal(QSizeF(0.1, 1), QSizeF(0.1 + 1e-16 * 2, 1)));
    EXPECT_TRUE(Geometry::equal(std::optional<QRectF>(), std::optional<QRectF>()));
    // An empty optional equals another empty one, but not one that holds a default rectangle.
    EXPECT_FALSE(Geometry::equal(std::optional<QRectF>(QRectF()), std::optional<QRectF>()));
}

TEST(Geometry, DistancesMeasureToTheNearestPointOfASegment)
{
    const QPointF a(0, 0), b(10, 0);
    EXPECT_DOUBLE_EQ(Geometry::distanceToSegment(QPointF(5, 3), a, b), 3);
    // Beyond either end the end itself is nearest.
    EXPECT_DOUBLE_EQ(Geometry::distanceToSegment(QPointF(13, 4), a, b), 5);
    EXPECT_DOUBLE_EQ(Geometry::distanceToSegment(QPointF(-3, -4), a, b), 5);
    // Both ends coincide, so the segment has no direction or length to divide by and the distance
    // is to the point itself.
    EXPECT_DOUBLE_EQ(Geometry::distanceToSegment(QPointF(3, 4), a, a), 5);

    EXPECT_EQ(Geometry::distanceToPolyline(QPointF(1, 1), {}), std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(Geometry::distanceToPolyline(QPointF(3, 4), {a}), 5);
    // The second segment runs up x = 10 and is 2 away; the nearest point of the first is its end,
    // about 5.4 away.
    EXPECT_DOUBLE_EQ(Geometry::distanceToPolyline(QPointF(12, 5), {a, b, QPointF(10, 10)}), 2);
    // Phrased as a failed <= because a NaN distance would make > false as well; what counts is
    // that such a point is not within reach.
    EXPECT_FALSE(Geometry::distanceToPolyline(QPointF(notANumber, 0), {a, b}) <= 100);
}

TEST(Geometry, PathOfRectanglesCoversOverlapsOnce)
{
    // The second rectangle covers 5 to 15 on both axes, so (7, 7) is in both. Under Qt's default
    // odd-even rule the overlap would be a hole, which is why the fill rule is checked. The null
    // rectangle adds nothing.
    const QPainterPath path = Geometry::path({QRectF(0, 0, 10, 10), QRectF(15, 15, -10, -10), none});

    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
    EXPECT_TRUE(path.contains(QPointF(7, 7)));
    EXPECT_TRUE(path.contains(QPointF(12, 12)));
    EXPECT_FALSE(path.contains(QPointF(12, 2)));
    EXPECT_TRUE(Geometry::path({none}).isEmpty());
}
