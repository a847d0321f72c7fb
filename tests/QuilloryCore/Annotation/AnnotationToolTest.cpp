/*
 * Pins down the text values of the annotation tools and what each tool maps to: a text mark style,
 * a region effect or neither, and a display width for a given width setting. The second test has
 * one row per tool, so a new tool needs a row there and a new count in the first test.
 */
#include <gtest/gtest.h>

#include "QuilloryCore/Annotation/AnnotationTool.h"

TEST(AnnotationTool, RawValuesAreTheCaseNames)
{
    constexpr auto tools = allCases<AnnotationTool>();
    ASSERT_EQ(tools.size(), 12u);
    EXPECT_EQ(tools.front(), AnnotationTool::Pen);
    EXPECT_EQ(tools.back(), AnnotationTool::Eraser);
    for (const AnnotationTool tool : tools)
        EXPECT_EQ(fromRawValue<AnnotationTool>(rawValue(tool)), tool);
    // Matching is case-sensitive, and the Pixel tool goes by "pixel" although its effect is called
    // Pixelate.
    for (const char16_t* text : {u"Pen", u"", u"pixelate"})
        EXPECT_EQ(fromRawValue<AnnotationTool>(text), std::nullopt);
    EXPECT_EQ(fromRawValue<AnnotationTool>(u"pixel"), AnnotationTool::Pixel);
}

TEST(AnnotationTool, EachToolKnowsItsMarkAndSize)
{
    struct Case
    {
        AnnotationTool tool;
        std::optional<TextMarkStyle> style;
        std::optional<RegionEffect> effect;
        double widthFor1;
        double widthFor4;
    };
    // Most tools show the width as given; text turns 1 and 4 into 16 and 22, highlight into 10 and
    // 20, and blur, pixel and blend into 12 and 24.
    const Case cases[] = {
        {AnnotationTool::Pen, {}, {}, 1, 4},
        {AnnotationTool::Arrow, {}, {}, 1, 4},
        {AnnotationTool::Rectangle, {}, {}, 1, 4},
        {AnnotationTool::Text, {}, {}, 16, 22},
        {AnnotationTool::Highlight, TextMarkStyle::Highlight, {}, 10, 20},
        {AnnotationTool::Underline, TextMarkStyle::Underline, {}, 1, 4},
        {AnnotationTool::Strike, TextMarkStyle::Strike, {}, 1, 4},
        {AnnotationTool::Blur, {}, RegionEffect::Blur, 12, 24},
        {AnnotationTool::Pixel, {}, RegionEffect::Pixelate, 12, 24},
        {AnnotationTool::Blend, {}, RegionEffect::Blend, 12, 24},
        {AnnotationTool::Redact, {}, RegionEffect::Redact, 1, 4},
        {AnnotationTool::Eraser, {}, {}, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.tool).toStdString());
        EXPECT_EQ(textMarkStyle(c.tool), c.style);
        EXPECT_EQ(regionEffect(c.tool), c.effect);
        EXPECT_EQ(usesText(c.tool), c.style.has_value() || c.effect.has_value());
        EXPECT_EQ(displayWidth(c.tool, 1), c.widthFor1);
        EXPECT_EQ(displayWidth(c.tool, 4), c.widthFor4);
    }
}
