/*
 * Drives a WindowPickerView over a made-up desktop of three windows and checks which window a
 * click reports and how hovering is painted. The view gets the windows front to back and takes the
 * first one under the pointer, both for the highlight and for the pick; picks and cancels come
 * back through onPick and onCancel. Expected colours are computed from the backdrop, dimmed by a
 * fifth. Since a view reports one pick and then no more, the table of clicks builds a fresh view
 * for each case.
 */
#include "Tarnel/Capture/WindowPickerView.h"

#include <QTest>
#include <gtest/gtest.h>

#include "OverlayTesting.h"

using namespace OverlayTesting;

namespace {

PickableWindow window(quint32 id, const QRectF& frame, const QString& title)
{
    return PickableWindow{id, frame, title, frame.toRect()};
}

// Front to back, below the hint: a titled window overlapping one behind it, and a window without a
// title.
const std::vector<PickableWindow> desktop = {
    window(1, QRectF(20, 110, 100, 60), QStringLiteral("Editor — notes.txt")),
    window(2, QRectF(80, 140, 120, 100), QStringLiteral("Terminal")),
    window(3, QRectF(330, 110, 60, 60), QString()),
};

class WindowPickerViewTest : public ::testing::Test
{
protected:
    WindowPickerViewTest()
    {
        view.resize(frozen.size());
        view.onPick = [this](const PickableWindow& window) { picked.push_back(window.id); };
    }

    QColor accent() const { return view.palette().color(QPalette::Highlight); }
    QColor dimmedAt(const QPoint& p) const { return dimmed(frozen.pixelColor(p), 0.2); }
    // Dimming comes first and the accent goes over the result; the other way round the accent
    // would be darkened too.
    QColor highlightedAt(const QPoint& p) const { return blended(dimmedAt(p), accent(), 0.18); }

    QImage frozen = backdrop();
    WindowPickerView view{frozen, desktop};
    std::vector<quint32> picked;
};

void click(QWidget& view, const QPointF& position)
{
    press(view, position);
    release(view, position);
}

} // namespace

TEST(WindowPickerViewClicks, PickTheFrontWindowByTheHalfOpenRule)
{
    // A window contains its left and top edges but not its right and bottom ones. The front window
    // spans 20 to 120 by 110 to 170, so (119.9, 169.9) hits it while x = 120 falls through: to the
    // back window at y = 150, and to nothing at y = 120, because the back one starts at 140.
    const std::vector<std::pair<QPointF, std::vector<quint32>>> cases = {
        {{30, 130}, {1}},      {{100, 150}, {1}}, // where the two overlap
        {{119.9, 169.9}, {1}}, {{120, 120}, {}},  // on the front window's right edge, beside the back one
        {{120, 150}, {2}},                        // on its right edge, over the back one
        {{50, 170}, {}},                          // on its bottom edge
        {{100, 170}, {2}},     {{20, 110}, {1}},  // the top-left corner is inside
        {{10, 10}, {}},                           // the desktop
        {{350, 130}, {3}},
    };
    for (const auto& [position, expected] : cases) {
        SCOPED_TRACE(testing::Message() << position.x() << ", " << position.y());
        WindowPickerView view(backdrop(), desktop);
        view.resize(480, 320);
        std::vector<quint32> picked;
        view.onPick = [&](const PickableWindow& window) { picked.push_back(window.id); };

        click(view, position);

        EXPECT_EQ(picked, expected);
    }
}

TEST_F(WindowPickerViewTest, DragIsNoClickAndAPickIsReportedOnce)
{
    // Both points lie in the front window, so it is the distance of 2 points that keeps this from
    // being a click. The view must still accept a pick afterwards.
    press(view, QPointF(30, 130));
    release(view, QPointF(32, 130));
    EXPECT_TRUE(picked.empty());

    click(view, QPointF(30, 130));
    // Lands on the second window, which would be picked had the view not already reported.
    click(view, QPointF(150, 210));
    EXPECT_EQ(picked, std::vector<quint32>{1});
}

TEST_F(WindowPickerViewTest, EscCancelsOnce)
{
    int cancels = 0;
    view.onCancel = [&] { ++cancels; };

    QTest::keyClick(&view, Qt::Key_Escape);
    QTest::keyClick(&view, Qt::Key_Escape);

    EXPECT_EQ(cancels, 1);
}

TEST_F(WindowPickerViewTest, FrontWindowIsHighlightedFromThePointersArrivalUntilItLeaves)
{
    // Within both frames, in the back one alone, and one column left of the front frame, where its
    // border is expected in full accent.
    const QPoint inFront(100, 160);
    const QPoint behindOnly(150, 210);
    const QPoint onFrontEdge(19, 150);

    enter(view, QPointF(100, 150));
    const QImage hovered = view.grab().toImage();
    leave(view);
    const QImage left = view.grab().toImage();

    EXPECT_TRUE(pixelIs(hovered, inFront, highlightedAt(inFront), 2));
    EXPECT_TRUE(pixelIs(hovered, behindOnly, dimmedAt(behindOnly)));
    EXPECT_TRUE(pixelIs(hovered, onFrontEdge, accent()));
    EXPECT_TRUE(pixelIs(hovered, QPoint(5, 300), dimmedAt(QPoint(5, 300))));
    for (const QPoint p : {inFront, behindOnly, onFrontEdge})
        EXPECT_TRUE(pixelIs(left, p, dimmedAt(p)));
}

TEST(WindowPickerViewTitles, CapsuleStaysBelowTheScreensTopAndMayStartLeftOfIt)
{
    struct Case
    {
        QRectF frame;
        int capsuleTop;
    };
    // The capsule sits 8 points below the frame's top, or below the screen's top if the frame
    // starts above it: −20 and 0 both give 8, and 30 gives 38. Its left side is not held to the
    // screen: −30 + 8 = −22.
    for (const Case& c : {Case{QRectF(-30, -20, 150, 90), 8}, Case{QRectF(-30, 0, 150, 90), 8},
                          Case{QRectF(-30, 30, 150, 90), 38}}) {
        SCOPED_TRACE(c.frame.y());
        WindowPickerView view(backdrop(),
                              {window(1, c.frame, QStringLiteral("Browser — a long page title"))});
        view.resize(480, 320);

        moveTo(view, QPointF(60, 50));
        const QImage shown = view.grab().toImage();

        // Columns 0 and 20 lie inside the capsule, which starts at x = -22.
        for (const int x : {0, 20}) {
            // Just above the capsule the highlighted backdrop shows. Its blue of 200 is dimmed to
            // 160, and an 18 % accent leaves at least 131, over the ceiling of 80 whatever the
            // palette.
            EXPECT_TRUE(pixelIsNotDark(shown, QPoint(x, c.capsuleTop - 1)));
            EXPECT_TRUE(pixelIsDark(shown, QPoint(x, c.capsuleTop + 1)));
        }
    }
}

TEST(WindowPickerViewTitles, UntitledWindowHasNoCapsuleAndLongTitlesFitTheView)
{
    const QImage frozen = backdrop();
    WindowPickerView view(frozen, {window(1, QRectF(20, 110, 100, 60), QString()),
                                   window(2, QRectF(-30, 200, 100, 60), QString(500, u'W'))});
    view.resize(frozen.size());
    const QColor accent = view.palette().color(QPalette::Highlight);

    moveTo(view, QPointF(40, 130));
    const QImage untitled = view.grab().toImage();
    moveTo(view, QPointF(40, 220));
    const QImage longTitle = view.grab().toImage();

    // A titled window's capsule would start at (28, 118) and take in this point.
    const QPoint whereATitleWouldBe(40, 121);
    EXPECT_TRUE(pixelIs(untitled, whereATitleWouldBe,
                        blended(dimmed(frozen.pixelColor(whereATitleWouldBe), 0.2), accent, 0.18), 2));
    // The capsule starts 22 points left of the screen and is no wider than the view.
    EXPECT_TRUE(pixelIsDark(longTitle, QPoint(440, 212)));
    // Starting at −22, a capsule at most 480 points wide ends by 458, so column 465 is free.
    EXPECT_TRUE(pixelIsNotDark(longTitle, QPoint(465, 212)));
}

TEST(WindowPickerViewHint, EmptyListShowsOnlyTheDimmingAndTheHint)
{
    const QImage frozen = backdrop();
    WindowPickerView view(frozen, {});
    view.resize(frozen.size());
    bool picked = false;
    view.onPick = [&](const PickableWindow&) { picked = true; };

    moveTo(view, QPointF(30, 30));
    click(view, QPointF(30, 30));
    const QImage shown = view.grab().toImage();

    EXPECT_FALSE(picked);
    // Under the pointer, just above the capsule, left of it and below it.
    for (const QPoint p : {QPoint(30, 30), QPoint(240, 58), QPoint(5, 62), QPoint(240, 200)})
        EXPECT_TRUE(pixelIs(shown, p, dimmed(frozen.pixelColor(p), 0.2)));
    // The hint's capsule is centred, 60 points below the top; its text starts 8 points lower.
    EXPECT_TRUE(pixelIsDark(shown, QPoint(240, 62)));
}

TEST_F(WindowPickerViewTest, RepaintsOnlyWhatChangedYetLeaveNothingStale)
{
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The pointer stays in one window, passes to another, to one without a title, to none and
    // back, so the old highlight and capsule have to be cleared as well as the new ones drawn.
    const std::vector<QPointF> positions = {{30, 130},  {100, 150}, {150, 210},
                                            {350, 130}, {10, 300},  {30, 130}};
    for (const QPointF& position : positions) {
        SCOPED_TRACE(testing::Message() << position.x() << ", " << position.y());
        moveTo(view, position);
        const QImage shown = shownAfterRepaints(view);
        EXPECT_TRUE(sameInside(shown, view.grab().toImage(), shown.rect()));
    }
    leave(view);
    const QImage shown = shownAfterRepaints(view);
    EXPECT_TRUE(sameInside(shown, view.grab().toImage(), shown.rect()));
}
