/*
 * Checks that a highlighter stroke is painted as one even layer at a given opacity, even where it
 * crosses itself. The tests paint on a probe image and read back its pixels, or watch whether the
 * painter is touched at all.
 */
#include "QuilloryCore/Annotation/HighlightLayer.h"

#include <gtest/gtest.h>

#include "Support/PainterProbe.h"

namespace {

const RGBA halfTransparentGreen{0, 1, 0, 0.5};

QImage highlighted(const QList<QPointF>& points, double width)
{
    return drawn(
        [&](QPainter& painter) { HighlightLayer::draw(points, width, halfTransparentGreen, 0.4, painter); });
}

} // namespace

TEST(HighlightLayer, StrokeIsUniformWhereItCrossesItself)
{
    // Down, across and back up: the stroke crosses itself at (50, 50).
    const QImage image = highlighted({{10, 10}, {90, 90}, {90, 10}, {10, 90}}, 10);

    // The colour's own alpha is ignored: the whole stroke is drawn at the opacity.
    EXPECT_EQ(alphaAt(image, 30, 30), 102);
    // 0.4 × 255 = 102. Painting the crossing twice would give 0.64 × 255, about 163, and applying
    // the colour's own alpha would halve the stroke to 51.
    EXPECT_EQ(alphaAt(image, 50, 50), 102);
    EXPECT_EQ(alphaAt(image, 90, 50), 102);
    // The round join covers the corner once too.
    EXPECT_EQ(alphaAt(image, 91, 91), 102);
    EXPECT_EQ(image.pixelColor(50, 50).green(), 255);
    EXPECT_EQ(alphaAt(image, 50, 30), 0);
}

TEST(HighlightLayer, OnePointIsADotOfTheWidth)
{
    const QImage image = highlighted({{50, 50}}, 20);

    EXPECT_EQ(alphaAt(image, 50, 50), 102);
    EXPECT_EQ(alphaAt(image, 50, 41), 102);
    EXPECT_EQ(alphaAt(image, 50, 39), 0);
    // Pixel (56, 56) lies within the radius of 10, but (58, 58) starts 11.3 from the centre: a
    // square dot would cover it.
    EXPECT_EQ(alphaAt(image, 56, 56), 102);
    EXPECT_EQ(alphaAt(image, 58, 58), 0);
}

TEST(HighlightLayer, NothingToDrawLeavesThePainterAlone)
{
    EXPECT_FALSE(touchesPainter([](QPainter& painter) {
        HighlightLayer::draw({}, 10, halfTransparentGreen, 0.4, painter);
    }));
    EXPECT_FALSE(touchesPainter([](QPainter& painter) {
        HighlightLayer::draw({{5, 5}, {20, 20}}, 0, halfTransparentGreen, 0.4, painter);
    }));
    // A single point does paint, which also shows that the probe notices drawing.
    EXPECT_TRUE(touchesPainter([](QPainter& painter) {
        HighlightLayer::draw({{5, 5}}, 10, halfTransparentGreen, 0.4, painter);
    }));
    EXPECT_TRUE(keepsPainterState([](QPainter& painter) {
        HighlightLayer::draw({{5, 5}, {60, 20}}, 10, halfTransparentGreen, 0.4, painter);
    }));
}
