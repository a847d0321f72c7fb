#include "SteadyScrollArea.h"

#include <QScrollBar>

SteadyScrollArea::SteadyScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &SteadyScrollArea::keepBarRoom);
    keepBarRoom();
}

// The viewport is as wide either way: a shown bar takes the room the margin leaves. The content
// was last sized against the room without the margin, and the viewport, keeping its size, tells
// nobody: the area is asked to size the content again.
void SteadyScrollArea::keepBarRoom()
{
    const QScrollBar* bar = verticalScrollBar();
    const bool barShown = bar->minimum() < bar->maximum();
    const int margin = barShown ? 0 : bar->sizeHint().width();
    if (viewportMargins().right() == margin)
        return;
    setViewportMargins(0, 0, margin, 0);
    setWidgetResizable(true);
}
