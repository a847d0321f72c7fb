/*
 * Checks the geometry of dragging text and redaction layers without any widget. Each test builds a
 * drag from the layer as it was at the press, passes one pointer position to TextDrags::dragged
 * and reads the changed layer out of the returned variant. Results depend only on the drag's start
 * and the current pointer, so no earlier move has to be replayed.
 */
#include "Tarnel/Editor/TextDrag.h"

#include "QuilloryCore/Geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// A horizontal text of size 20 at (100, 100).
TextLayer horizontal()
{
    return TextLayer(QStringLiteral("note"), RGBA{0, 0, 1, 1}, 20, QPointF(100, 100));
}

struct HandleCase
{
    const char* name;
    double side;
    QPointF pointer;
    double rotation;
    double fontSize;
};

class HandleDragTest : public ::testing::TestWithParam<HandleCase>
{};

} // namespace

// The font size is 20 * distance / 50: the pointer at (100, 0) is 100 away from the text's
// position and gives 40, at (101, 100) it gives 0.4, which is raised to 6.
TEST_P(HandleDragTest, TurnsTowardsThePointerAndSizesByItsDistance)
{
    const HandleCase& c = GetParam();
    const TextDrag drag = TextDrags::Handle{horizontal(), 50, c.side};

    const TextLayer text = std::get<TextLayer>(TextDrags::dragged(drag, c.pointer, 2));

    // Angles are compared by cosine and sine because turns that differ by a full circle are equal.
    // The left handle points the opposite way, so a pointer straight left means rotation 0, not
    // pi.
    EXPECT_NEAR(std::cos(text.rotation), std::cos(c.rotation), 1e-12) << c.name;
    EXPECT_NEAR(std::sin(text.rotation), std::sin(c.rotation), 1e-12) << c.name;
    EXPECT_DOUBLE_EQ(text.fontSize, c.fontSize) << c.name;
    EXPECT_TRUE(Geometry::equal(text.position, horizontal().position));
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, HandleDragTest,
    ::testing::Values(HandleCase{"RightHandleStraightAboveAtTheStartDistance", 1, {100, 50}, -pi / 2, 20},
                      HandleCase{"TwiceTheStartDistanceDoublesTheSize", 1, {100, 0}, -pi / 2, 40},
                      HandleCase{"OntoThePositionShrinksToSix", 1, {100, 100}, 0, 6},
                      HandleCase{"NeverBelowSix", 1, {101, 100}, 0, 6},
                      HandleCase{"LeftHandleStraightLeftStaysUpright", -1, {50, 100}, 0, 20}));

TEST(TextDragTest, MovesStartFromTheOriginalByThePointersWayFromThePress)
{
    const TextLayer original = horizontal();
    const RedactLayer box(QRectF(10, 20, 30, 40), 0.3);

    const TextLayer text =
        std::get<TextLayer>(TextDrags::dragged(TextDrags::Move{original, {110, 90}}, {150, 95}, 2));
    const RedactLayer moved =
        std::get<RedactLayer>(TextDrags::dragged(TextDrags::MoveRedact{box, {20, 30}}, {25, 20}, 2));

    // The pointer went (40, 5) from the press at (110, 90), so (100, 100) becomes (140, 105).
    EXPECT_EQ(text.position, QPointF(140, 105));
    EXPECT_EQ(text.id(), original.id());
    EXPECT_TRUE(Geometry::equal(moved.rect, QRectF(15, 10, 30, 40)));
    EXPECT_EQ(moved.rotation, 0.3);
    EXPECT_EQ(moved.id(), box.id());
}

TEST(TextDragTest, RotationHandleTurnsTheBoxsTopTowardsThePointer)
{
    const RedactLayer box(QRectF(50, 80, 100, 40));
    const TextDrag drag = TextDrags::RotateRedact{box};

    // The box's centre is (100, 100). A pointer straight above it is rotation 0, and one straight
    // to the right is a quarter turn.
    const double above = std::get<RedactLayer>(TextDrags::dragged(drag, {100, 0}, 2)).rotation;
    const double right = std::get<RedactLayer>(TextDrags::dragged(drag, {300, 100}, 2)).rotation;

    EXPECT_DOUBLE_EQ(above, 0);
    EXPECT_DOUBLE_EQ(right, pi / 2);
}

TEST(TextDragTest, ResizingStopsAtSixViewPointsASide)
{
    const RedactLayer box(QRectF(0, 0, 100, 50));

    const RedactLayer resized =
        std::get<RedactLayer>(TextDrags::dragged(TextDrags::ResizeRedact{box, 2}, {2, 3}, 2));
    const RedactLayer wider =
        std::get<RedactLayer>(TextDrags::dragged(TextDrags::ResizeRedact{box, 2}, {150, 60}, 2));

    // Six view points at scale 2 are 12 pixels, although the pointer at (2, 3) asks for less on
    // both sides.
    EXPECT_DOUBLE_EQ(resized.rect.width(), 12);
    EXPECT_DOUBLE_EQ(resized.rect.height(), 12);
    EXPECT_TRUE(Geometry::equal(wider.rect, QRectF(0, 0, 150, 60)));
}
