#include "GridMetrics.h"

#include <algorithm>

GridMetrics GridMetrics::forWidth(int width)
{
    const int inner = width - 2 * padding;
    const int columns = std::max(1, (inner + cardSpacing) / (minimumCardWidth + cardSpacing));
    // A window narrower than one card still shows a (narrower) card rather than none.
    const int cardWidth = std::clamp((inner - cardSpacing * (columns - 1)) / columns, 1, maximumCardWidth);
    const int rowWidth = columns * cardWidth + (columns - 1) * cardSpacing;
    return GridMetrics{columns, cardWidth, padding + std::max(0, (inner - rowWidth) / 2)};
}
