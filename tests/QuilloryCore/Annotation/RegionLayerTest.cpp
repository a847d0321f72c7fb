/*
 * Checks how a region layer turns its rectangles and freehand stroke into painter paths, one path
 * for each kind of input present.
 */
#include <gtest/gtest.h>

#include "QuilloryCore/Annotation/RegionLayer.h"

TEST(RegionLayer, AreasHoldTheRectanglesThenTheStroke)
{
    EXPECT_TRUE(RegionLayer(RegionEffect::Blur).areas().empty());

    const RegionLayer both(RegionEffect::Pixelate, {QRectF(0, 0, 20, 20), QRectF(10, 10, 20, 20)},
                           {{100, 100}, {150, 100}}, 10);
    const std::vector<QPainterPath> areas = both.areas();
    ASSERT_EQ(areas.size(), 2u);
    // The overlap of two rectangles stays inside (odd-even filling would cut it out).
    EXPECT_TRUE(areas[0].contains(QPointF(15, 15)));
    EXPECT_TRUE(areas[0].contains(QPointF(25, 25)));
    EXPECT_FALSE(areas[0].contains(QPointF(125, 100)));
    EXPECT_TRUE(areas[1].contains(QPointF(125, 100)));

    // Without rectangles there is no empty first path, so the stroke sits at index 0. Even a
    // single point yields an area.
    const RegionLayer strokeOnly(RegionEffect::Redact, {}, {{5, 5}});
    ASSERT_EQ(strokeOnly.areas().size(), 1u);
    EXPECT_NEAR(strokeOnly.areas()[0].boundingRect().width(), 24, 0.01);
}
