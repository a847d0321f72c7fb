/*
 * Checks the conversions of a colour held as three doubles: from a 24-bit hex number, to QColor
 * and back to hex, and its equality and hash.
 */
#include "QuilloryCore/Look/RGB.h"

#include <QHash>
#include <gtest/gtest.h>
#include <limits>

TEST(RGB, HexTakesTheLowThreeBytes)
{
    struct Case
    {
        quint32 hex;
        RGB expected;
    };
    // The top byte is dropped, not read as alpha: 0xAB336699 equals 0x336699 and 0xFF000000 is
    // black.
    const Case cases[] = {
        {0xFFFFFF, {1, 1, 1}},
        {0x000000, {0, 0, 0}},
        {0x336699, {0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0}},
        {0xAB336699, {0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0}},
        {0xFF000000, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RGB(c.hex), c.expected) << std::hex << c.hex;
}

TEST(RGB, EqualityAndHashFollowFloatingPointComparison)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(RGB(-0.0, 0.5, 1), RGB(0.0, 0.5, 1));
    // Equal colours must hash alike, or a QHash lookup for -0.0 would miss an entry stored under
    // 0.0.
    EXPECT_EQ(qHash(RGB(-0.0, 0.5, 1)), qHash(RGB(0.0, 0.5, 1)));
    EXPECT_NE(RGB(0.5, 0.5, 0.5), RGB(0.5, 0.5, 0.5000000000000001));
    const RGB withNaN(nan, 0, 0);
    EXPECT_NE(withNaN, withNaN);
}

TEST(RGB, PlatformColoursKeepTheComponents)
{
    const RGB color(0x336699);
    const QColor expected(0x33, 0x66, 0x99);
    EXPECT_EQ(color.platformColor(), expected);

    QColor halfTransparent = expected;
    halfTransparent.setAlphaF(0.5);
    EXPECT_EQ(color.cgColor(0.5), halfTransparent);
    EXPECT_EQ(color.cgColor(), expected);
}

TEST(RGB, HexClampsAndRoundsHalvesAwayFromZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        RGB color;
        quint32 hex;
    };
    // Halves round up, 0.5 × 255 = 127.5 giving 0x80, values outside 0 to 1 are clamped, and NaN
    // becomes 0.
    const Case cases[] = {
        {{1, 0.5, 0}, 0xFF8000},  {{1.2, -0.1, 0.5}, 0xFF0080},           {{127.5 / 255, 0, 0}, 0x800000},
        {{-0.0, 1, 0}, 0x00FF00}, {{nan, infinity, -infinity}, 0x00FF00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.color.hex(), c.hex) << std::hex << c.hex;
    // Dividing by 255 and rounding back must lose nothing.
    for (quint32 hex : {0x000000u, 0x123456u, 0xFFFFFFu, 0x0A84FFu})
        EXPECT_EQ(RGB(hex).hex(), hex) << std::hex << hex;
}
