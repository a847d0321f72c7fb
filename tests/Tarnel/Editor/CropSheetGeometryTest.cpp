/*
 * Checks the calculations behind the crop sheet without any widget: fitting the picture, finding
 * and dragging handles, applying aspects, turning, and building the final look. Crops are
 * fractions of the picture as it is shown, from 0 to 1, while pointer positions, reaches and the
 * minimum size are in view points, so the fitted rectangle links the two. A turn changes which
 * side of the picture is the wide one, so the functions that lock an aspect take the
 * width-to-height ratio of the picture after the turn. Results are compared with a tolerance where
 * decimals are inexact, and exactly where a reset depends on it.
 */
#include "Tarnel/Editor/CropSheetGeometry.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Look/CropMapping.h"
#include "Support/NearGeometry.h"

#include <gtest/gtest.h>

namespace {

using CropBox::Handle;
using namespace CropSheetGeometry;

// Where the Part's decimals have no exact binary form.
constexpr double decimalTolerance = 1e-12;

// Unturned the ratio is 16 / 9; after an odd number of quarter turns the picture is 900 × 1600 and
// the ratio is 9 / 16.
const QSizeF wide(1600, 900);

} // namespace

TEST(CropSheetGeometry, TurnedSizeAndPixelAspectSwapOnOddTurns)
{
    EXPECT_TRUE(Geometry::equal(turnedSize(wide, 0), wide));
    EXPECT_TRUE(Geometry::equal(turnedSize(wide, 1), QSizeF(900, 1600)));
    EXPECT_TRUE(Geometry::equal(turnedSize(wide, 2), wide));
    EXPECT_EQ(pixelAspect(wide, 0), 1600.0 / 900.0);
    EXPECT_EQ(pixelAspect(wide, 3), 900.0 / 1600.0);
    // No base image, and a height under 1 counting as 1.
    EXPECT_EQ(pixelAspect(QSizeF(0, 0), 0), 0.0);
    // The height of 0.5 counts as 1, giving 100 / 1 = 100 instead of 200.
    EXPECT_EQ(pixelAspect(QSizeF(100, 0.5), 0), 100.0);
}

TEST(CropSheetGeometry, FittedRectScalesThePictureIntoTheAreaCentred)
{
    // The scale is the smaller of the two side ratios. For 16 × 9 in 772 × 500 it is 772 / 16 =
    // 48.25, so the height is 9 × 48.25 = 434.25 and the top is 24 + (500 − 434.25) / 2 = 56.875.
    // A picture or an area without size gives an empty rectangle.
    const struct
    {
        QSizeF picture;
        QRectF area;
        QRectF fitted;
    } cases[] = {
        {{200, 100}, {0, 0, 100, 100}, {0, 25, 100, 50}},
        {{100, 200}, {10, 10, 100, 100}, {35, 10, 50, 100}},
        // Scaled up as well as down.
        {{16, 9}, {24, 24, 772, 500}, {24, 56.875, 772, 434.25}},
        {{0, 0}, {0, 0, 100, 100}, {}},
        {{100, 50}, {0, 0, 0, 100}, {}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Geometry::equal(fittedRect(c.picture, c.area), c.fitted))
            << c.picture.width() << "x" << c.picture.height();
}

TEST(CropSheetGeometry, HandleHitTestAtTheReachBoundaries)
{
    // The box spans 100 to 300 across and 100 to 200 down, which the distances in the cases below
    // are measured from.
    const QRectF box(100, 100, 200, 100);
    // Corners win over edges, and edges over the inside, with both reaches inclusive. The point
    // (116, 116) is 16 from both sides and takes the corner. One point further right, (117, 116)
    // misses the corner and is more than 10 from the edges, so it moves the box.
    const struct
    {
        QPointF at;
        std::optional<Handle> handle;
    } cases[] = {
        // Corners: 16 points on both axes, inside or outside the box.
        {{116, 116}, Handle::TopLeft},
        {{84, 84}, Handle::TopLeft},
        {{316, 84}, Handle::TopRight},
        {{300, 200}, Handle::BottomRight},
        {{90, 216}, Handle::BottomLeft},
        // Inside, within 10 points of an edge: the edge, not the inside.
        {{110, 150}, Handle::Left},
        {{290, 150}, Handle::Right},
        {{200, 110}, Handle::Top},
        {{200, 190}, Handle::Bottom},
        {{111, 150}, Handle::Move},
        {{117, 116}, Handle::Move},
        {{200, 150}, Handle::Move},
        // Outside, within 10 points of an edge.
        {{90, 150}, Handle::Left},
        {{200, 210}, Handle::Bottom},
        // More than 10 points out and more than 16 from every corner.
        {{89, 150}, std::nullopt},
        {{200, 211}, std::nullopt},
        {{83, 84}, std::nullopt},
        {{317, 216}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handle(c.at, box), c.handle) << c.at.x() << ", " << c.at.y();
}

TEST(CropSheetGeometry, OnSmallBoxesLeftBeatsRightAndTopBeatsBottom)
{
    // On a box 20 points wide the reaches of opposite sides overlap. At x = 116 the right side is
    // only 4 points away, yet the left corner wins because 16 is still within its reach. Along the
    // edges the left reach ends at 110, so 111 goes to the right edge.
    const QRectF narrow(100, 100, 20, 100);
    const QRectF flat(100, 100, 100, 20);
    const struct
    {
        QRectF box;
        QPointF at;
        Handle handle;
    } cases[] = {
        {narrow, {110, 100}, Handle::TopLeft},    {narrow, {116, 100}, Handle::TopLeft},
        {narrow, {110, 200}, Handle::BottomLeft}, {narrow, {110, 150}, Handle::Left},
        {narrow, {111, 150}, Handle::Right},      {flat, {150, 110}, Handle::Top},
        {flat, {150, 111}, Handle::Bottom},       {flat, {105, 115}, Handle::TopLeft},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handle(c.at, c.box), c.handle) << c.at.x() << ", " << c.at.y();
}

TEST(CropSheetGeometry, DragsCountInViewPointsAndStopAtTheMinimumAndThePicture)
{
    // At this size the 32-point minimum is 32 / 400 = 0.08 of the width. A moved box half as large
    // as the picture can start at 0.5 at most, whatever the distance dragged.
    const QRectF fitted(24, 24, 400, 200);
    // The right edge past the left edge: 32 points wide, left edge unmoved.
    expectNear(dragged(CropBox::full(), Handle::Right, {-500, 0}, fitted, CropAspect::Free, 2),
               QRectF(0, 0, 0.08, 1));
    // The inside beyond the picture: stopped at its edge, size kept.
    expectNear(dragged(QRectF(0.25, 0.25, 0.5, 0.5), Handle::Move, {1000, 1000}, fitted, CropAspect::Free, 2),
               QRectF(0.5, 0.5, 0.5, 0.5));
    // A picture smaller than 32 points: the minimum is the whole picture.
    expectNear(dragged(CropBox::full(), Handle::Bottom, {0, -50}, QRectF(0, 0, 20, 10), CropAspect::Free, 2),
               CropBox::full());
    // Nothing to drag on a picture without size.
    const QRectF start(0.1, 0.1, 0.5, 0.5);
    // Without a fitted size, points cannot be turned into fractions, so the crop must come back as
    // it was.
    EXPECT_TRUE(
        Geometry::equal(dragged(start, Handle::Move, {10, 10}, QRectF(), CropAspect::Free, 2), start));
}

TEST(CropSheetGeometry, LockedSquareStaysSquareOnScreenAroundTheOppositeSide)
{
    const QRectF fitted(0, 0, 400, 200);
    const double aspect = 2;
    // Half of 400 and all of 200 make 200 × 200 points: a crop that is square on screen has
    // unequal fractions here.
    const QRectF square(0.25, 0, 0.5, 1);
    const auto onScreen = [&](const QRectF& crop) { return cropBox(fitted, crop); };

    // The two offsets differ, so a single side length has to be chosen. The test fixes the
    // top-left corner, the square shape and the shrinking, but not the exact length.
    const QRectF corner =
        dragged(square, Handle::BottomRight, {-60, -40}, fitted, CropAspect::Square, aspect);
    EXPECT_NEAR(onScreen(corner).width(), onScreen(corner).height(), 1e-9);
    expectNear(onScreen(corner).topLeft(), onScreen(square).topLeft());
    EXPECT_LT(onScreen(corner).width(), 200);

    // Dragging one edge must change the other dimension too. The width goes from 200 to 120 points
    // with the left side in place, and the height follows to 120 around the unchanged vertical
    // centre.
    const QRectF edge = dragged(square, Handle::Right, {-80, 0}, fitted, CropAspect::Square, aspect);
    EXPECT_NEAR(onScreen(edge).width(), onScreen(edge).height(), 1e-9);
    EXPECT_NEAR(onScreen(edge).left(), onScreen(square).left(), 1e-9);
    EXPECT_NEAR(onScreen(edge).center().y(), onScreen(square).center().y(), 1e-9);
    EXPECT_NEAR(onScreen(edge).width(), 120, 1e-9);
}

TEST(CropSheetGeometry, OverlayPaths)
{
    const QRectF fitted(0, 0, 300, 200);
    const QRectF box(60, 40, 90, 60);

    // The box lies inside the fitted rectangle, so under the odd-even rule it is covered twice and
    // stays unfilled. That is the hole through which the picture shows undimmed.
    const QPainterPath dim = dimming(fitted, box);
    EXPECT_EQ(dim.fillRule(), Qt::OddEvenFill);
    EXPECT_TRUE(dim.contains(QPointF(10, 10)));
    EXPECT_FALSE(dim.contains(QPointF(100, 70)));

    // The two vertical lines come first, then the two horizontal ones. Thirds of 90 × 60 are 30
    // and 20, which gives x = 90 and 120, and y = 60 and 80.
    const std::array<QLineF, 4> lines = thirds(box);
    EXPECT_EQ(lines[0], QLineF(90, 40, 90, 100));
    EXPECT_EQ(lines[1], QLineF(120, 40, 120, 100));
    EXPECT_EQ(lines[2], QLineF(60, 60, 150, 60));
    EXPECT_EQ(lines[3], QLineF(60, 80, 150, 80));

    // Arms of min(18, width / 2, height / 2) on the box grown by 1.5.
    const QPainterPath marks = cornerHandles(QRectF(10, 10, 100, 20));
    // Here the arm is min(18, 50, 10) = 10, and the grown box runs from 8.5 to 111.5 across and
    // 8.5 to 31.5 down. The corners follow clockwise from the top left, with three points each:
    // arm end, corner, arm end.
    const std::vector<QPointF> expected = {
        {8.5, 18.5},   {8.5, 8.5},    {18.5, 8.5},   {101.5, 8.5}, {111.5, 8.5}, {111.5, 18.5},
        {111.5, 21.5}, {111.5, 31.5}, {101.5, 31.5}, {18.5, 31.5}, {8.5, 31.5},  {8.5, 21.5},
    };
    ASSERT_EQ(marks.elementCount(), int(expected.size()));
    for (int i = 0; i < marks.elementCount(); ++i) {
        // Each corner starts a new stroke, so no line joins one mark to the next.
        EXPECT_EQ(marks.elementAt(i).isMoveTo(), i % 3 == 0) << i;
        EXPECT_EQ(QPointF(marks.elementAt(i)), expected[size_t(i)]) << i;
    }
}

TEST(CropSheetGeometry, AspectChoicesApplyToThePictureAsShown)
{
    const QRectF kept(0.1, 0.2, 0.3, 0.4);
    // A locked aspect gives the largest centred box of the whole picture and ignores the crop
    // before it: 900 / 1600 = 0.5625 wide, starting at (1 − 0.5625) / 2 = 0.21875. Going to Free
    // keeps the current box.
    const QRectF square = cropForAspect(CropAspect::Square, kept, pixelAspect(wide, 0));
    expectNear(square, QRectF(0.21875, 0, 0.5625, 1), decimalTolerance);
    EXPECT_TRUE(Geometry::equal(cropForAspect(CropAspect::Free, square, pixelAspect(wide, 0)), square));
    // On the picture turned to 900 × 1600, full width needs a height of 900 × 9 / 16 = 506.25,
    // which is 0.31640625 of 1600.
    expectNear(cropForAspect(CropAspect::SixteenNine, kept, pixelAspect(wide, 1)),
               QRectF(0, 0.341796875, 1, 0.31640625), decimalTolerance);
}

TEST(CropSheetGeometry, TurnsMapTheCropAndShrinkALockedOne)
{
    // Turns stay within 0 to 3 and wrap at both ends; true means to the right.
    EXPECT_EQ(turnedTurns(3, true), 0);
    EXPECT_EQ(turnedTurns(0, false), 3);

    const QRectF free(0.1, 0.2, 0.3, 0.4);
    // A right turn makes the distance from the bottom the new left: 1 − 0.2 − 0.4 = 0.4. The old
    // left becomes the top, and width and height swap.
    const QRectF right = turnedCrop(free, true, CropAspect::Free, pixelAspect(wide, 1));
    expectNear(right, QRectF(0.4, 0.1, 0.4, 0.3), decimalTolerance);
    expectNear(turnedCrop(right, false, CropAspect::Free, pixelAspect(wide, 0)), free, decimalTolerance);

    // A locked 16:9 over the whole picture, turned: the largest 16:9 box in the turned crop, and
    // turning back keeps the smaller box.
    const QRectF locked = turnedCrop(CropBox::full(), true, CropAspect::SixteenNine, pixelAspect(wide, 1));
    expectNear(locked, QRectF(0, 0.341796875, 1, 0.31640625), decimalTolerance);
    // Turned back, the box is 506.25 × 900 pixels, so a 16:9 box inside it is 506.25 wide and
    // about 284.77 high. A locked crop therefore shrinks with each turn here and does not regain
    // its size.
    const QRectF back = turnedCrop(locked, false, CropAspect::SixteenNine, pixelAspect(wide, 0));
    expectNear(back, QRectF(0.341796875, 0.341796875, 0.31640625, 0.31640625), decimalTolerance);
}

TEST(CropSheetGeometry, ResetIsOnlyTheUnturnedWholeUnlockedPicture)
{
    const struct
    {
        int turns;
        QRectF crop;
        CropAspect aspect;
        bool reset;
    } cases[] = {
        {0, CropBox::full(), CropAspect::Free, true},
        {1, CropBox::full(), CropAspect::Free, false},
        {0, QRectF(0, 0, 1, 0.5), CropAspect::Free, false},
        {0, CropBox::full(), CropAspect::Square, false},
        // Exactly the whole picture: QRectF's fuzzy == would call this whole.
        {0, QRectF(0, 0, 1, 0.9999999999999999), CropAspect::Free, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isReset(c.turns, c.crop, c.aspect), c.reset) << c.turns << " " << c.crop.height();

    // Four right turns of the whole picture come back to it exactly.
    int turns = 0;
    // isReset compares exactly, so a rounding error gathered over the turns would fail here. After
    // the first three turns the crop is whole again but the turn count is not zero, so only the
    // fourth counts as reset.
    QRectF crop = CropBox::full();
    for (int i = 0; i < 4; ++i) {
        crop = turnedCrop(crop, true, CropAspect::Free, pixelAspect(wide, turnedTurns(turns, true)));
        turns = turnedTurns(turns, true);
        EXPECT_EQ(isReset(turns, crop, CropAspect::Free), i == 3);
    }
}

TEST(CropSheetGeometry, DoneLookStoresTurnsThenTheCropMappedBackThroughThem)
{
    BeautifyOptions look;
    look.padding = 0.2;
    // Five quarter turns reduce to one. The stored crop refers to the unturned picture, while
    // cropInView() gives it as the turned picture shows it.
    look.rotationQuarterTurns = 5;
    look.crop = QRectF(0.1, 0.2, 0.3, 0.4);
    ASSERT_EQ(look.normalizedQuarterTurns(), 1);

    // Storing what was read must change nothing but the turn count, which is written reduced, as 1
    // instead of 5.
    const BeautifyOptions same = doneLook(look, look.normalizedQuarterTurns(), look.cropInView());
    EXPECT_EQ(same.rotationQuarterTurns, 1);
    ASSERT_TRUE(same.crop);
    expectNear(*same.crop, QRectF(0.1, 0.2, 0.3, 0.4), decimalTolerance);
    EXPECT_EQ(same.padding, 0.2);

    // The crop as shown after one right turn, mapped back to the unturned picture.
    const BeautifyOptions turned = doneLook(look, 1, QRectF(0.4, 0.1, 0.4, 0.3));
    ASSERT_TRUE(turned.crop);
    expectNear(*turned.crop, QRectF(0.1, 0.2, 0.3, 0.4), decimalTolerance);

    // A whole crop is stored as no crop at all, so an untouched picture leaves a look that does
    // not transform the shot.
    const BeautifyOptions whole = doneLook(look, 0, CropBox::full());
    EXPECT_EQ(whole.rotationQuarterTurns, 0);
    EXPECT_FALSE(whole.crop);
    EXPECT_FALSE(whole.transformsShot());
}
