#include "Tarnel/Library/GridMetrics.h"

#include <gtest/gtest.h>

TEST(GridMetrics, ColumnsAndCardWidthsFollowTheWidth)
{
    struct Row
    {
        int width;
        GridMetrics expected;
    };
    const Row rows[] = {
        {400, {1, 320, 40}},  // one card, capped and centred
        {491, {1, 320, 85}},  // still one: two need 2 × 220 + 16 + 40 = 496
        {496, {2, 220, 20}},  // two at the minimum
        {700, {2, 320, 22}},  // (660 − 16) / 2 = 322, capped: 4 left over, split
        {732, {3, 220, 20}},  // three at the minimum
        {1000, {4, 228, 20}}, // (960 − 48) / 4
        {1240, {5, 227, 20}}, // (1200 − 64) / 5 = 227.2, the fraction stays at the right
        {2000, {8, 231, 20}}, // (1960 − 112) / 8
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        const GridMetrics metrics = GridMetrics::forWidth(row.width);
        EXPECT_EQ(metrics.columns, row.expected.columns);
        EXPECT_EQ(metrics.cardWidth, row.expected.cardWidth);
        EXPECT_EQ(metrics.leftInset, row.expected.leftInset);
    }
}

TEST(GridMetrics, EveryWidthKeepsCardsInBoundsAndTheRowInside)
{
    for (int width = 400; width <= 2000; ++width) {
        SCOPED_TRACE(width);
        const GridMetrics metrics = GridMetrics::forWidth(width);
        const int rowWidth =
            metrics.columns * metrics.cardWidth + (metrics.columns - 1) * GridMetrics::cardSpacing;
        EXPECT_GE(metrics.cardWidth, GridMetrics::minimumCardWidth);
        EXPECT_LE(metrics.cardWidth, GridMetrics::maximumCardWidth);
        EXPECT_GE(metrics.leftInset, GridMetrics::padding);
        EXPECT_LE(metrics.leftInset + rowWidth, width - GridMetrics::padding);
        // Centred: the room on the right is the room on the left, give or take the odd pixel.
        EXPECT_LE(std::abs((width - metrics.leftInset - rowWidth) - metrics.leftInset), 1);
    }
}

TEST(GridMetrics, NarrowerThanOneCardStillShowsOne)
{
    EXPECT_EQ(GridMetrics::forWidth(100), (GridMetrics{1, 60, 20}));
    EXPECT_EQ(GridMetrics::forWidth(0).columns, 1);
    EXPECT_GE(GridMetrics::forWidth(0).cardWidth, 1);
}
