#include "TileStrip.h"

#include "Tarnel/Beautify/AdaptiveGridLayout.h"
#include "Tarnel/Beautify/HorizontalStrip.h"

#include <QVBoxLayout>

namespace {

constexpr int stripSpacing = 8;
constexpr QMargins stripMargins(4, 2, 4, 2);

} // namespace

TileStrip::TileStrip(bool compact, Grid grid, QWidget* parent) : QWidget(parent)
{
    if (!compact) {
        m_grid = new AdaptiveGridLayout(grid.minimumColumnWidth, grid.columnSpacing, grid.rowSpacing, this);
        return;
    }
    m_strip = new HorizontalStrip(stripSpacing, stripMargins, this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addStretch();
    stack->addWidget(m_strip);
    stack->addStretch();
}

void TileStrip::addTile(QWidget* tile)
{
    if (m_strip)
        m_strip->addWidget(tile);
    else
        m_grid->addWidget(tile);
}
