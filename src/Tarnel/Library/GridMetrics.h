#pragma once

// How the library grid lays its cards out in a given width: as many columns of cards at least
// 220 wide as fit with 16 between them and 20 around, the cards sharing the width up to 320 each;
// when that cap leaves room, the row is centred. Rows lie 18 apart.

struct GridMetrics
{
    static constexpr int minimumCardWidth = 220;
    static constexpr int maximumCardWidth = 320;
    static constexpr int cardSpacing = 16;
    static constexpr int rowSpacing = 18;
    static constexpr int padding = 20;

    int columns;
    int cardWidth;
    // From the left edge of the width to the first card.
    int leftInset;

    static GridMetrics forWidth(int width);

    bool operator==(const GridMetrics&) const = default;
};
