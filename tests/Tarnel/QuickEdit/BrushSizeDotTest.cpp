/*
 * Checks the circle that previews a brush size: how wide it is for a tool and value, and whether
 * it shows a material or a colour fill.
 */
#include "Tarnel/QuickEdit/BrushSizeDot.h"

#include <gtest/gtest.h>

using enum AnnotationTool;

TEST(BrushSizeDot, TheDotIsTheToolsDrawnWidthWithinItsLimitsInColourOrMaterial)
{
    const RGBA blue{0, 0, 1, 1};
    const struct
    {
        AnnotationTool tool;
        double value;
        double diameter;
        bool material;
        double alpha;
    } cases[] = {
        {Pen, 1, 4, false, 1},    {Highlight, 20, 100, false, 0.4}, {Blur, 20, 120, true, 1},
        {Text, 20, 54, false, 1}, {Pixel, 1, 12, true, 1},          {Arrow, 200, 120, false, 1},
        {Blend, 3, 18, true, 1},
    };
    for (const auto& [tool, value, diameter, material, alpha] : cases) {
        SCOPED_TRACE(rawValue(tool).toStdString());
        EXPECT_DOUBLE_EQ(BrushSizeDot::diameter(tool, value), diameter);
        EXPECT_EQ(BrushSizeDot::showsMaterial(tool), material);
        if (!material) {
            EXPECT_NEAR(BrushSizeDot::colourFill(tool, blue).alphaF(), alpha, 0.001);
            // rgb() reports full alpha whatever the fill has, so this compares the hue alone;
            // Highlight's 0.4 is seen by the check above.
            EXPECT_EQ(BrushSizeDot::colourFill(tool, blue).rgb(), QColor(Qt::blue).rgb());
        }
    }
}
