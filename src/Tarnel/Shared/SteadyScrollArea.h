#pragma once

// A vertical scroll area that keeps the room of its scroll bar while the bar is hidden, so that its
// content keeps its width, and the lines it wraps, when the bar comes or goes (a panel that grows
// by one row would otherwise make everything in it jump sideways). The bar shows only while there
// is something to scroll; there is never a horizontal one. GUI thread only.

#include <QScrollArea>

class SteadyScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit SteadyScrollArea(QWidget* parent = nullptr);

private:
    void keepBarRoom();
};
