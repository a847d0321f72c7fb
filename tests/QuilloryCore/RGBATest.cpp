/*
 * Checks reading a QColor of several colour models into sRGB components with alpha, and the way
 * back to QColor.
 */
#include "QuilloryCore/RGBA.h"

#include <gtest/gtest.h>

TEST(RGBA, ReadsAnyColourAsSRGBComponents)
{
    struct Case
    {
        QColor color;
        RGBA expected;
    };
    const Case cases[] = {
        {QColor(255, 0, 0), {1, 0, 0, 1}},
        {QColor::fromHsv(240, 255, 255, 0), {0, 0, 1, 0}},
        {QColor::fromCmyk(0, 255, 0, 0), {1, 0, 1, 1}},
        {QColor(0, 255, 0, 255).toHsl(), {0, 1, 0, 1}},
        // A colour that cannot be read as sRGB falls back to opaque red.
        {QColor(), RGBA::fallbackRed()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RGBA::fromColor(c.color), c.expected) << c.color.name(QColor::HexArgb).toStdString();
    // Written out in numbers because the invalid colour above is compared with fallbackRed()
    // itself.
    EXPECT_EQ(RGBA::fallbackRed(), (RGBA{1, 0, 0, 1}));
}

TEST(RGBA, SurvivesAQColorWithin16Bits)
{
    const RGBA color{0.1, 0.25, 0.9, 0.3};
    const RGBA back = RGBA::fromColor(color.toColor());
    // QColor keeps 16 bits per component, so 0.25 returns as 16384 / 65535, off by less than one
    // step.
    constexpr double step = 1.0 / 65535;
    EXPECT_NEAR(back.r, color.r, step);
    EXPECT_NEAR(back.g, color.g, step);
    EXPECT_NEAR(back.b, color.b, step);
    EXPECT_NEAR(back.a, color.a, step);
}
