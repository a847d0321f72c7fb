#pragma once

// The part of a screen that the desktop's panels leave free, where the desktop tells it only over a
// channel of its own: sway reports its bars to no X11 program, so Xwayland's screens seem free to
// their edges. Elsewhere the window system's own answer (QScreen::availableGeometry) is the one.
// GUI thread only.

#include <QRect>
#include <optional>

class WorkArea
{
public:
    virtual ~WorkArea() = default;

    // The free part of the screen that covers `screen` (global coordinates); none where not known.
    virtual std::optional<QRect> freeArea(const QRect& screen) const = 0;
};
