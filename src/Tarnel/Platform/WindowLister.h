#pragma once

// Lists the windows of every application that a window picker may offer.

#include <vector>

#include <QRect>
#include <QString>

class WindowLister
{
public:
    struct Window
    {
        quint32 id = 0;
        // The frame as the user sees it, in root-window pixels.
        QRect frame;
        // "application — title", either alone, or empty.
        QString label;
    };

    virtual ~WindowLister() = default;

    // The ordinary windows shown on the current desktop, front to back; empty when there is no
    // display or the list cannot be read.
    virtual std::vector<Window> windows() = 0;
};
