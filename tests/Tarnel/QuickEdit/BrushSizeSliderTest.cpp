/*
 * Checks the slider's arithmetic between pointer, size and knob, and then the slider working
 * together with the dot that previews the size. The first two tests call the static functions with
 * plain numbers; the others send mouse events to a shown slider. There the slider's signals carry
 * the new size and the knob's position to the dot, which has to end up beside the knob.
 */
#include "Tarnel/QuickEdit/BrushSizeSlider.h"

#include "Tarnel/QuickEdit/BrushSizeDot.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using enum AnnotationTool;

const BrushSizeSlider::Metrics quickEditor{};

} // namespace

TEST(BrushSizeSlider, ThePointerGivesWholeSizesWithTheEndsBeyondTheKnobsTravel)
{
    // Sizes run from 20 at the top to 1 at the bottom, over 218 points of travel that start 11
    // points down. At y = 120 the pointer is 109 points along, so 20 - 109 * 19 / 218 = 10.5,
    // which rounds up to 11; one point lower gives 10.41 and so 10.
    const std::pair<double, double> cases[] = {
        {-40, 20}, {0, 20}, {11, 20}, {12, 20}, {120, 11}, {121, 10}, {228, 1}, {229, 1}, {400, 1},
    };
    for (const auto& [y, value] : cases)
        EXPECT_EQ(BrushSizeSlider::valueAt(y, quickEditor), value) << y;
    for (double y = 0; y <= 240; y += 0.7) {
        const double value = BrushSizeSlider::valueAt(y, quickEditor);
        EXPECT_EQ(value, std::round(value)) << y;
    }
}

TEST(BrushSizeSlider, TheKnobLiesByTheSizeAndAtTheNearerEndOutsideTheRange)
{
    // Halfway between the ends, 10.5 lies at 218 / 2 = 109. Sizes outside the range, such as 35
    // and -2, stop at an end.
    const std::pair<double, double> cases[] = {{20, 0}, {1, 218}, {10.5, 109}, {35, 0}, {-2, 218}};
    for (const auto& [value, top] : cases)
        EXPECT_DOUBLE_EQ(BrushSizeSlider::knobTop(value, quickEditor), top) << value;
}

TEST(BrushSizeSlider, APressSetsTheSizeAtOnceADragFollowsAndTheDotFadesOutOnRelease)
{
    QWidget editingArea;
    editingArea.resize(300, 300);
    BrushSizeSlider slider(quickEditor, &editingArea);
    slider.move(10, 20);
    BrushSizeDot dot(&editingArea);
    dot.setTool(Highlight);
    QObject::connect(&slider, &BrushSizeSlider::valueChosen, &dot, [&](double value) {
        dot.setValue(value);
        dot.placeBeside(slider);
    });
    QObject::connect(&slider, &BrushSizeSlider::draggingChanged, &dot, &BrushSizeDot::setShown);
    editingArea.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editingArea));
    QSignalSpy chosen(&slider, &BrushSizeSlider::valueChosen);

    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(16, 120));
    EXPECT_TRUE(slider.isDragging());
    EXPECT_EQ(slider.value(), 11);
    EXPECT_TRUE(dot.isVisible());
    // Centred on the knob, its left edge 44 points right of the slider's.
    const QPointF centre = dot.circleGeometry().center();
    EXPECT_NEAR(centre.x(), 10 + 44 + BrushSizeDot::diameter(Highlight, 11) / 2, 1);
    EXPECT_NEAR(centre.y(), 20 + slider.knobCentre().y(), 1);

    // At y = 5 the pointer is above the travel, so the size is 20. The release at the same place
    // adds no further signal, hence two in all.
    QTest::mouseMove(&slider, QPoint(16, 5));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(16, 5));

    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toDouble(), 11);
    EXPECT_EQ(chosen.at(1).at(0).toDouble(), 20);
    EXPECT_FALSE(slider.isDragging());
    EXPECT_EQ(slider.value(), 20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dot.isVisible(); }, 5000));
    EXPECT_EQ(dot.opacity(), 0);
}

TEST(BrushSizeSlider, TheDotSitsBesideTheKnobWithTheNewSizeWhicheverArrivesFirst)
{
    QWidget editingArea;
    editingArea.resize(400, 300);
    BrushSizeSlider slider(quickEditor, &editingArea);
    slider.move(28, 30);
    BrushSizeDot dot(&editingArea);
    dot.setTool(Text);
    // As in the quick editor: the knob moves (and the dot with it) before the session hands the
    // new size to the dot.
    QObject::connect(&slider, &BrushSizeSlider::knobMoved, &dot, [&] { dot.placeBeside(slider); });
    QObject::connect(&slider, &BrushSizeSlider::valueChosen, &dot, &BrushSizeDot::setValue);
    editingArea.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editingArea));

    // These positions give the sizes 20, 17, 14, 11, 8, 4, 1, 11 and 16, so the dot both shrinks
    // and grows after it was placed with its old size.
    for (const int y : {5, 40, 77, 120, 150, 199, 235, 120, 60}) {
        SCOPED_TRACE(y);
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(16, y));
        const QRectF circle = dot.circleGeometry();
        EXPECT_DOUBLE_EQ(circle.width(), BrushSizeDot::diameter(Text, slider.value()));
        EXPECT_NEAR(circle.left(), 28 + BrushSizeDot::distanceFromSlider, 0.01);
        EXPECT_NEAR(circle.center().y(), 30 + slider.knobCentre().y(), 0.5);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(16, y));
    }
}
