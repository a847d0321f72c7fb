/*
 * Checks the geometry of a crop box held in fractions of the image, from 0 to 1 on both axes. fit
 * places the largest box of a ratio, handle finds what a point grabs, dragged moves or resizes the
 * box by that handle, and nudged does so in fixed steps. Ratios are given in pixels, so they are
 * divided by the image's own aspect before they apply to fractions. The functions take the box as
 * an argument and return a result, so the cases don't depend on one another.
 */
#include "QuilloryCore/Look/CropBox.h"

#include "Support/NearGeometry.h"

#include <gtest/gtest.h>

using CropBox::Handle;
using CropBox::Nudge;

namespace {

// The worked examples are exact in decimal, not in binary.
constexpr double cropTolerance = 1e-12;

const QSizeF smallMinimum(0.05, 0.05);

std::string describe(const QRectF& r)
{
    return std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + ", " +
           std::to_string(r.height());
}

} // namespace

TEST(CropBox, FitsTheLargestCentredRectangleOfTheRatio)
{
    struct Case
    {
        double pixelRatio;
        double pixelAspect;
        QRectF container;
        QRectF expected;
    };
    // For 16:9 on a square image the width stays 1, the height is 9/16 = 0.5625, and the top is (1
    // - 0.5625) / 2 = 0.21875. In the last row the container's height of 0.2 is the limit, so the
    // box is 0.2 wide and starts at 0.2 + (0.4 - 0.2) / 2 = 0.3.
    const Case cases[] = {
        {16.0 / 9.0, 1, CropBox::full(), QRectF(0, 0.21875, 1, 0.5625)},
        {0.5625, 1, CropBox::full(), QRectF(0.21875, 0, 0.5625, 1)},
        // The height fills the container exactly: the full width stays.
        {1, 1, CropBox::full(), QRectF(0, 0, 1, 1)},
        // Square in pixels on an image twice as wide as high is half as wide in normalised units.
        {1, 2, CropBox::full(), QRectF(0.25, 0, 0.5, 1)},
        {1, 1, QRectF(0.2, 0.2, 0.4, 0.2), QRectF(0.3, 0.2, 0.2, 0.2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.expected));
        expectNear(CropBox::fit(c.pixelRatio, c.pixelAspect, c.container), c.expected, cropTolerance);
    }
    // The pixel ratio 1 divided by the image aspect 2.
    EXPECT_EQ(CropBox::normalizedRatio(1, 2), 0.5);
    // Leaving out the container means the whole image.
    EXPECT_EQ(CropBox::fit(1, 1), CropBox::full());
}

TEST(CropBox, DragsEdgesWithinTheImageAndTheMinimum)
{
    struct Case
    {
        const char* name;
        QRectF box;
        Handle handle;
        QSizeF delta;
        // No value leaves width and height free; a value locks them together.
        std::optional<double> pixelRatio;
        // Width over height of the image in pixels: 2 is an image twice as wide as high.
        double pixelAspect;
        QRectF expected;
        // Comes last with a default, so that rows without a minimum of their own can leave it out.
        QSizeF minSize = smallMinimum;
    };
    // The edges lie at 0.2 and 0.6 and the middle at 0.4 on both axes, which the expected boxes
    // below are worked out from.
    const QRectF box(0.2, 0.2, 0.4, 0.4);
    // A move keeps the size and stops at the image: 0.5 + 0.3 is held at 1 - 0.4 = 0.6. A free
    // edge stops at the minimum: 0.6 - 0.05 = 0.55. A locked corner averages the widths both axes
    // ask for, (0.5 + 0.7) / 2 = 0.6. A locked side grows about the middle: around 0.15 there is
    // room for a height of 0.3, which caps the width as well. With both limits in conflict, the
    // image wins over the minimum.
    const Case cases[] = {
        {"move stops at the right and top edges",
         QRectF(0.5, 0.5, 0.4, 0.4),
         Handle::Move,
         {0.3, -0.7},
         std::nullopt,
         1,
         QRectF(0.6, 0, 0.4, 0.4)},
        {"move ignores ratio and minimum",
         QRectF(0.5, 0.5, 0.02, 0.4),
         Handle::Move,
         {-0.1, 0},
         1,
         1,
         QRectF(0.4, 0.5, 0.02, 0.4)},
        {"left stops at the minimum",
         box,
         Handle::Left,
         {0.5, 0},
         std::nullopt,
         1,
         QRectF(0.55, 0.2, 0.05, 0.4)},
        {"left stops at the image", box, Handle::Left, {-0.5, 0}, std::nullopt, 1, QRectF(0, 0.2, 0.6, 0.4)},
        {"free topLeft", box, Handle::TopLeft, {0.1, 0.1}, std::nullopt, 1, QRectF(0.3, 0.3, 0.3, 0.3)},
        {"free topRight", box, Handle::TopRight, {0.1, 0.1}, std::nullopt, 1, QRectF(0.2, 0.3, 0.5, 0.3)},
        {"free bottomLeft", box, Handle::BottomLeft, {0.1, 0.1}, std::nullopt, 1, QRectF(0.3, 0.2, 0.3, 0.5)},
        {"free bottomRight",
         box,
         Handle::BottomRight,
         {0.1, 0.1},
         std::nullopt,
         1,
         QRectF(0.2, 0.2, 0.5, 0.5)},
        {"free top keeps left and right",
         box,
         Handle::Top,
         {0.1, 0.1},
         std::nullopt,
         1,
         QRectF(0.2, 0.3, 0.4, 0.3)},
        {"free bottom keeps left and right",
         box,
         Handle::Bottom,
         {0.1, 0.1},
         std::nullopt,
         1,
         QRectF(0.2, 0.2, 0.4, 0.5)},
        {"free right keeps top and bottom",
         box,
         Handle::Right,
         {0.1, 0.1},
         std::nullopt,
         1,
         QRectF(0.2, 0.2, 0.5, 0.4)},
        {"locked corner takes the mean width",
         box,
         Handle::BottomRight,
         {0.1, 0.3},
         1,
         1,
         QRectF(0.2, 0.2, 0.6, 0.6)},
        {"locked topLeft keeps the opposite corner",
         box,
         Handle::TopLeft,
         {0.1, 0.1},
         1,
         1,
         QRectF(0.3, 0.3, 0.3, 0.3)},
        {"locked topRight keeps the opposite corner",
         box,
         Handle::TopRight,
         {0.1, 0.1},
         1,
         1,
         QRectF(0.2, 0.2, 0.4, 0.4)},
        {"locked bottomLeft keeps the opposite corner",
         box,
         Handle::BottomLeft,
         {0.1, 0.1},
         1,
         1,
         QRectF(0.2, 0.2, 0.4, 0.4)},
        {"locked top is centred on the middle",
         box,
         Handle::Top,
         {0.1, 0.1},
         1,
         1,
         QRectF(0.25, 0.3, 0.3, 0.3)},
        {"locked bottom is centred on the middle",
         box,
         Handle::Bottom,
         {0.1, 0.1},
         1,
         1,
         QRectF(0.15, 0.2, 0.5, 0.5)},
        {"locked left is centred on the middle",
         box,
         Handle::Left,
         {0.1, 0.1},
         1,
         1,
         QRectF(0.3, 0.25, 0.3, 0.3)},
        {"locked right is capped by the room for the height",
         QRectF(0.1, 0.05, 0.2, 0.2),
         Handle::Right,
         {0.5, 0},
         1,
         1,
         QRectF(0.1, 0, 0.3, 0.3)},
        {"locked right measures the ratio in pixels",
         QRectF(0.1, 0.1, 0.2, 0.2),
         Handle::Right,
         {0.2, 0},
         1,
         2,
         QRectF(0.1, 0, 0.2, 0.4)},
        {"locked box grows to the minimum",
         box,
         Handle::TopLeft,
         {0.39, 0.39},
         1,
         1,
         QRectF(0.5, 0.5, 0.1, 0.1),
         QSizeF(0.05, 0.1)},
        {"locked box ends below the minimum without room",
         QRectF(0.9, 0.9, 0.1, 0.1),
         Handle::BottomRight,
         {0, 0},
         1,
         1,
         QRectF(0.9, 0.9, 0.1, 0.1),
         QSizeF(0.2, 0.2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needs a tolerance because sums such as 0.2 + 0.1 are not exact in binary.
        expectNear(CropBox::dragged(c.box, c.handle, c.delta, c.pixelRatio, c.pixelAspect, c.minSize),
                   c.expected, cropTolerance);
    }
}

TEST(CropBox, FindsTheHandleUnderAPointWithReachesCappedAtAThird)
{
    // Corner reach 0.2 is capped at a third of the shorter side, 0.1.
    const QRectF box(0.2, 0.2, 0.6, 0.3);
    struct Case
    {
        QPointF point;
        std::optional<Handle> expected;
    };
    // The box spans 0.2 to 0.8 across and 0.2 to 0.5 down. Corners go before edges: (0.75, 0.48)
    // is within 0.03 of the bottom but near the corner too, so it takes BottomRight. (0.35, 0.34)
    // lies more than 0.1 from the top left corner on both axes, so it moves the box. Edges can be
    // grabbed from just outside: 0.19 takes Left, while 0.84 is 0.04 past the right edge and takes
    // nothing.
    const Case cases[] = {
        {{0.25, 0.45}, Handle::BottomLeft},  {{0.5, 0.21}, Handle::Top},
        {{0.5, 0.35}, Handle::Move},         {{0.5, 0.6}, std::nullopt},
        {{0.15, 0.15}, Handle::TopLeft},     {{0.85, 0.25}, Handle::TopRight},
        {{0.75, 0.48}, Handle::BottomRight}, {{0.35, 0.34}, Handle::Move},
        {{0.19, 0.35}, Handle::Left},        {{0.8, 0.35}, Handle::Right},
        {{0.5, 0.52}, Handle::Bottom},       {{0.84, 0.35}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x()) + ", " + std::to_string(c.point.y()));
        EXPECT_EQ(CropBox::handle(c.point, box, 0.2, 0.03), c.expected);
    }
}

TEST(CropBox, NudgesSlideOrResizeAboutTheCentre)
{
    struct Case
    {
        const char* name;
        QRectF box;
        Nudge nudge;
        std::optional<double> pixelRatio;
        QRectF expected;
    };
    const QRectF middle(0.3, 0.3, 0.4, 0.4);
    // A step of 0.1 changes the whole size, so growing moves each edge by 0.05. In the corner the
    // two edges at 0 can't move, which leaves 0.55 instead of 0.6. Shrinking 0.1 by 0.1 stops at
    // the minimum of 0.05, still about the centre: 0.45 - 0.025 = 0.425. Sliding keeps the size
    // and stops at the image: 0.55 + 0.1 is held at 0.6.
    const Case cases[] = {
        {"grow", middle, Nudge::Grow, std::nullopt, QRectF(0.25, 0.25, 0.5, 0.5)},
        {"shrink", middle, Nudge::Shrink, std::nullopt, QRectF(0.35, 0.35, 0.3, 0.3)},
        {"grow in the corner", QRectF(0, 0, 0.5, 0.5), Nudge::Grow, std::nullopt, QRectF(0, 0, 0.55, 0.55)},
        {"grow with a ratio", middle, Nudge::Grow, 1, QRectF(0.25, 0.25, 0.5, 0.5)},
        {"shrink stops at the minimum", QRectF(0.4, 0.4, 0.1, 0.1), Nudge::Shrink, std::nullopt,
         QRectF(0.425, 0.425, 0.05, 0.05)},
        {"left stops at the image", QRectF(0.05, 0.3, 0.4, 0.4), Nudge::Left, std::nullopt,
         QRectF(0, 0.3, 0.4, 0.4)},
        {"right", middle, Nudge::Right, std::nullopt, QRectF(0.4, 0.3, 0.4, 0.4)},
        {"up", middle, Nudge::Up, 1, QRectF(0.3, 0.2, 0.4, 0.4)},
        {"down stops at the image", QRectF(0.3, 0.55, 0.4, 0.4), Nudge::Down, std::nullopt,
         QRectF(0.3, 0.6, 0.4, 0.4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The image is square here, so a pixel ratio of 1 also means equal fractions.
        expectNear(CropBox::nudged(c.box, c.nudge, 0.1, c.pixelRatio, 1, smallMinimum), c.expected,
                   cropTolerance);
    }
}
