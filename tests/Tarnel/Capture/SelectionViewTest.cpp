/*
 * Drives a SelectionView with synthetic pointer and key events over a generated frozen screen,
 * then checks what it reports and what it paints. Reports arrive through the view's two callbacks,
 * which Recorder joins into a single string, so a missing, doubled or wrong one shows in one
 * comparison. Painting is compared with colours and images the tests build themselves from the
 * backdrop, dimmed by a quarter. The fixture's view starts with the pointer at a fractional point;
 * tests that need another start or scale make their own view.
 */
#include "Tarnel/Capture/SelectionView.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "OverlayTesting.h"
#include "Tarnel/Capture/CaptureCrosshair.h"

using namespace OverlayTesting;

namespace {

// What the view reported: "none", "cancel", or "complete x,y w×h"; several outcomes joined by "; ".
class Recorder
{
public:
    // The callbacks capture `this`, so a Recorder has to stay at its address and outlive the last
    // event sent to the view.
    explicit Recorder(SelectionView& view)
    {
        view.onComplete = [this](const QRectF& r) {
            add(QStringLiteral("complete %1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
        };
        view.onCancel = [this] { add(QStringLiteral("cancel")); };
    }

    std::string outcome() const
    {
        return m_outcomes.isEmpty() ? "none" : m_outcomes.join("; ").toStdString();
    }

private:
    void add(const QString& outcome) { m_outcomes.append(outcome); }

    QStringList m_outcomes;
};

class SelectionViewTest : public ::testing::Test
{
protected:
    SelectionViewTest() { view.resize(frozen.size()); }

    // The whole screen dimmed with the crosshair alone on it.
    QImage withCrosshairOnly(CaptureCrosshair::Label label, const QPointF& centre) const
    {
        QImage image = frozen.copy();
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor::fromRgbF(0, 0, 0, 0.25));
        CaptureCrosshair(label, 16, 6).paint(painter, centre);
        return image;
    }

    // Where the readout lies, right of the vertical arm and clear of the selection's border when the
    // pointer is at the selection's bottom-right corner.
    static QRect readoutArea(const QPointF& centre)
    {
        // toPoint() rounds: a centre of (60.4, 50.9) becomes (60, 51), so the area covers columns
        // 63 to 107 and rows 48 to 87.
        return QRect(centre.toPoint() + QPoint(3, -3), QSize(45, 40));
    }

    // Declaration order is construction order: the view takes `frozen`, and the recorder hooks
    // into the view.
    QImage frozen = backdrop();
    SelectionView view{frozen, QPointF(60.4, 50.9)};
    Recorder recorder{view};
};

} // namespace

TEST(SelectionViewGestures, EndAccordingToTheirSize)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<QEvent::Type, QPointF>> events;
        std::string outcome;
    };
    const auto down = QEvent::MouseButtonPress;
    const auto moved = QEvent::MouseMove;
    const auto up = QEvent::MouseButtonRelease;
    // The size counts the pixels touched, both ends included: 20 to 30 is 11, and 10.25 to 130.95
    // covers pixels 10 to 130, which is 121. Positions beyond the screen are held to its last
    // pixel, so 150 to 600 ends at 479 and gives 330. A drag with 10 pixels or fewer on either
    // side cancels, while a wobble of 1.5 points reports nothing. Having once moved far, a drag
    // that comes back to its start cancels too and does not count as a wobble.
    const std::vector<Case> cases = {
        {"1.5-point wobble", {{down, {50, 50}}, {moved, {51.5, 50}}, {up, {51.5, 50}}}, "none"},
        {"11 × 11", {{down, {20, 20}}, {moved, {30, 30}}, {up, {30, 30}}}, "complete 20,20 11×11"},
        {"up and left", {{down, {30, 30}}, {moved, {20, 20}}, {up, {20, 20}}}, "complete 20,20 11×11"},
        {"10 × 40", {{down, {20, 20}}, {moved, {29, 59}}, {up, {29, 59}}}, "cancel"},
        {"11 × 10", {{down, {20, 20}}, {moved, {30, 29}}, {up, {30, 29}}}, "cancel"},
        {"first pixel to last",
         {{down, {0, 0}}, {moved, {479, 319}}, {up, {479, 319}}},
         "complete 0,0 480×320"},
        {"last pixel to first", {{down, {479, 319}}, {moved, {0, 0}}, {up, {0, 0}}}, "complete 0,0 480×320"},
        {"fractional",
         {{down, {10.25, 20.5}}, {moved, {130.95, 100.7}}, {up, {130.95, 100.7}}},
         "complete 10,20 121×81"},
        {"released far without a move", {{down, {20, 20}}, {up, {40, 40}}}, "complete 20,20 21×21"},
        {"dragged away and back",
         {{down, {50, 50}}, {moved, {90, 90}}, {moved, {50.5, 50}}, {up, {50.5, 50}}},
         "cancel"},
        {"beyond the screen",
         {{down, {150, 100}}, {moved, {600, -30}}, {up, {600, -30}}},
         "complete 150,0 330×101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionView view(backdrop(), std::nullopt);
        view.resize(480, 320);
        Recorder recorder(view);
        for (const auto& [type, position] : c.events)
            sendMouse(view, type, position, type == moved ? Qt::NoButton : Qt::LeftButton,
                      type == up ? Qt::NoButton : Qt::LeftButton);
        EXPECT_EQ(recorder.outcome(), c.outcome);
    }
}

// The drag covers 81 × 81 pixels and would complete in a view still running; a second report would
// lengthen the outcome to "cancel; …".
TEST_F(SelectionViewTest, EscCancelsOnceAndNothingFollowsAnEnd)
{
    QTest::keyClick(&view, Qt::Key_Escape);
    QTest::keyClick(&view, Qt::Key_Escape);
    drag(view, QPointF(20, 20), QPointF(100, 100));

    EXPECT_EQ(recorder.outcome(), "cancel");
}

TEST_F(SelectionViewTest, SelectionShowsTheScreenUndimmedWithItsBorderOnTheEdge)
{
    press(view, QPointF(40, 30));
    moveTo(view, QPointF(120, 90), Qt::LeftButton);

    const QImage shown = view.grab().toImage();

    for (const QPoint outside : {QPoint(10, 10), QPoint(80, 200), QPoint(300, 60)})
        EXPECT_TRUE(pixelIs(shown, outside, dimmed(frozen.pixelColor(outside), 0.25)));
    EXPECT_TRUE(pixelIs(shown, QPoint(80, 60), frozen.pixelColor(80, 60)));
    // The 1-point border is centred on the edge at x = 40: half of it on each of columns 39 and 40.
    EXPECT_TRUE(pixelIs(shown, QPoint(40, 60), blended(frozen.pixelColor(40, 60), Qt::white, 0.45), 2));
    // Column 39 lies outside the selection, so its pixel is dimmed before the border's white goes
    // over it. Column 40 above is inside: (168, 188, 200) undimmed becomes about (207, 218, 225).
    EXPECT_TRUE(
        pixelIs(shown, QPoint(39, 60), blended(dimmed(frozen.pixelColor(39, 60), 0.25), Qt::white, 0.45), 2));
    EXPECT_TRUE(pixelIs(shown, QPoint(41, 60), frozen.pixelColor(41, 60)));
}

TEST_F(SelectionViewTest, CrosshairStartsAtTheInitialPointWithItsCoordinates)
{
    const QImage shown = view.grab().toImage();

    const QPointF initial(60.4, 50.9);
    // The readout rounds down: 50.9 reads as 50, while the crosshair itself is drawn at the
    // fractional point.
    EXPECT_TRUE(sameInside(shown, withCrosshairOnly({60, 50}, initial), readoutArea(initial)));
}

TEST_F(SelectionViewTest, ReadoutShowsTheSizeOfThePixelsUnderTheDrag)
{
    const QPointF pointer(130.95, 100.7);
    press(view, QPointF(10.25, 20.5));
    moveTo(view, pointer, Qt::LeftButton);

    const QImage shown = view.grab().toImage();

    EXPECT_TRUE(sameInside(shown, withCrosshairOnly({121, 81}, pointer), readoutArea(pointer)));
    // Taking 130 − 10 and 100 − 20 would give 120 × 80, which must look different. This also
    // proves that the area takes in the digits; otherwise the check above could pass with a wrong
    // size.
    EXPECT_GT(differingPixels(shown, withCrosshairOnly({120, 80}, pointer), readoutArea(pointer)), 0);
}

TEST_F(SelectionViewTest, CrosshairFollowsThePointerInAndStaysWhenItLeaves)
{
    const QPointF pointer(200, 150);
    // The view started at (60.4, 50.9) and no move is sent, so the enter event has to place the
    // crosshair.
    enter(view, pointer);
    const QImage before = view.grab().toImage();

    leave(view);

    const QImage after = view.grab().toImage();
    EXPECT_TRUE(sameInside(after, before, after.rect()));
    EXPECT_TRUE(sameInside(after, withCrosshairOnly({200, 150}, pointer), after.rect()));
}

TEST_F(SelectionViewTest, FrozenScreenIsPaintedPixelForPixelAtScaleTwo)
{
    const QImage twice = backdrop(frozen.size() * 2);
    SelectionView view(twice, std::nullopt);
    view.resize(frozen.size());
    QImage shown(twice.size(), QImage::Format_RGB32);
    // Set before rendering, so that 480 × 320 points map onto 960 × 640 pixels; the probes below
    // count in those pixels.
    shown.setDevicePixelRatio(2);

    view.render(&shown);

    for (const QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(301, 177), QPoint(958, 639)})
        EXPECT_TRUE(pixelIs(shown, p, dimmed(twice.pixelColor(p), 0.25)));
}

TEST_F(SelectionViewTest, RepaintsOnlyWhatChangedYetLeaveNothingStale)
{
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The steps build on each other. From the press at (250, 200) the selection grows, shrinks,
    // flips to the other side of that point and moves by as little as half a point, so newly
    // covered and newly freed areas both need repainting. The release leaves 6 × 6 pixels, too few
    // to complete, and the last move reaches a view whose gesture has ended.
    const std::vector<std::function<void()>> steps = {
        [&] { moveTo(view, QPointF(100, 80)); },
        [&] { moveTo(view, QPointF(250, 200)); },
        [&] { press(view, QPointF(250, 200)); },
        [&] { moveTo(view, QPointF(120, 60), Qt::LeftButton); },
        [&] { moveTo(view, QPointF(30.5, 20.25), Qt::LeftButton); },
        [&] { moveTo(view, QPointF(240, 190), Qt::LeftButton); },
        [&] { moveTo(view, QPointF(400, 300), Qt::LeftButton); },
        [&] { moveTo(view, QPointF(245, 205), Qt::LeftButton); },
        [&] { moveTo(view, QPointF(244, 205), Qt::LeftButton); },
        [&] { moveTo(view, QPointF(244, 205.5), Qt::LeftButton); },
        [&] { moveTo(view, QPointF(100, 205.5), Qt::LeftButton); },
        [&] { moveTo(view, QPointF(249, 201), Qt::LeftButton); },
        [&] { release(view, QPointF(245, 205)); },
        [&] { moveTo(view, QPointF(10, 10)); },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        const QImage shown = shownAfterRepaints(view);
        EXPECT_TRUE(sameInside(shown, view.grab().toImage(), shown.rect()));
    }
}
