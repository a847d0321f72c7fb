#include "QuilloryCore/Look/CropMapping.h"

#include "QuilloryCore/Geometry.h"

#include <gtest/gtest.h>

namespace {

void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_TRUE(Geometry::equal(actual, expected))
        << "got " << actual.x() << ", " << actual.y() << ", " << actual.width() << ", " << actual.height();
}

} // namespace

TEST(CropMapping, TurnsClockwiseByTheLowestTwoBits)
{
    // (x, y, w, h) = (0.25, 0.5, 0.125, 0.25): values whose sums are exact, so the closed forms hold.
    const QRectF r(0.25, 0.5, 0.125, 0.25);
    struct Case
    {
        qint64 turns;
        QRectF expected;
    };
    const Case cases[] = {
        {0, r},
        {1, QRectF(0.25, 0.25, 0.25, 0.125)},
        {2, QRectF(0.625, 0.25, 0.125, 0.25)},
        {3, QRectF(0.5, 0.625, 0.25, 0.125)},
        {4, r},
        {5, QRectF(0.25, 0.25, 0.25, 0.125)},
        {-1, QRectF(0.5, 0.625, 0.25, 0.125)},
        {-4, r},
        {std::numeric_limits<qint64>::min() + 1, QRectF(0.25, 0.25, 0.25, 0.125)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turns);
        expectRect(CropMapping::toView(r, c.turns), c.expected);
        expectRect(CropMapping::fromView(c.expected, c.turns), r);
    }
}

TEST(CropMapping, ReadsEachStepInStandardForm)
{
    // A negative size is standardised by every step but left alone when there is no step.
    const QRectF flipped(0.5, 0.75, -0.25, -0.5);
    expectRect(CropMapping::toView(flipped, 1), QRectF(0.25, 0.25, 0.5, 0.25));
    const QRectF unturned = CropMapping::toView(flipped, 0);
    EXPECT_EQ(unturned.width(), -0.25);
    EXPECT_EQ(unturned.height(), -0.5);
}
