#pragma once

// The container of a section's tiles: in the compact form one sideways-scrolling row (8 pixels
// apart, 4 at the sides, 2 above and below), vertically centred in the space it is given; in the
// full form a grid of adaptive columns that wraps to the width.

#include <QWidget>

class AdaptiveGridLayout;
class HorizontalStrip;

class TileStrip final : public QWidget
{
    Q_OBJECT

public:
    struct Grid
    {
        int minimumColumnWidth;
        int columnSpacing;
        int rowSpacing;
    };
    // The grid of the template, frame and effect tiles.
    static constexpr Grid previewGrid{88, 8, 10};

    // The grid applies to the full form only.
    TileStrip(bool compact, Grid grid, QWidget* parent = nullptr);

    void addTile(QWidget* tile);

private:
    HorizontalStrip* m_strip = nullptr;
    AdaptiveGridLayout* m_grid = nullptr;
};
