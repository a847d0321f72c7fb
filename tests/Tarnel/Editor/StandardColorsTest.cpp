/*
 * Pins the standard palette: its size, order and exact colour values, all fully opaque.
 */
#include "Tarnel/Editor/StandardColors.h"

#include <gtest/gtest.h>

TEST(StandardColors, TheNineNamedColoursInTheToolbarsOrderAreOpaqueSRGB)
{
    const quint32 hexes[] = {0xFF3B30, 0xFF9500, 0xFFCC00, 0x34C759, 0x007AFF,
                             0xAF52DE, 0xFF2D55, 0xFFFFFF, 0x000000};
    // Fatal on purpose: the loop below indexes the palette by the length of the expected list, so
    // a shorter palette must stop here.
    ASSERT_EQ(StandardColors::all.size(), std::size(hexes));
    for (std::size_t i = 0; i < std::size(hexes); ++i) {
        const RGBA& colour = StandardColors::all[i];
        EXPECT_EQ(RGB(colour.r, colour.g, colour.b).hex(), hexes[i]) << i;
        EXPECT_EQ(colour.a, 1) << i;
    }
    EXPECT_EQ(StandardColors::all.front(), StandardColors::red);
    EXPECT_EQ(StandardColors::all.back(), StandardColors::black);
}
