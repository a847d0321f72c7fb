/*
 * Checks a colour of three doubles: built from a hex number, compared, hashed and turned into
 * QColor.
 */
#include "QuilloryCore/RGB.h"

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
    // Bits above the low 24 are ignored, so 0xFF000000 gives the same black as 0x000000.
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
    EXPECT_EQ(qHash(RGB(-0.0, 0.5, 1)), qHash(RGB(0.0, 0.5, 1)));
    // The two blues differ in the last bit of a double; equality has no tolerance.
    EXPECT_NE(RGB(0.5, 0.5, 0.5), RGB(0.5, 0.5, 0.5000000000000001));
    const RGB withNaN(nan, 0, 0);
    // NaN equals nothing, so a colour holding one differs even from itself.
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
