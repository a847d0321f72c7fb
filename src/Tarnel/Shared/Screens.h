#pragma once

// Which screen the user is working on: the capture flow takes the screen under the pointer, and the
// floating panels fall back to it when they are given no screen. GUI thread only.

#include <QRect>

class QScreen;

namespace Screens {

// The first screen that contains the pointer, else the primary screen; null without screens.
QScreen* underMouse();

// The part of the screen that the desktop's panels leave free: what the window system reports, or
// less where the desktop tells of panels only over a channel of its own (sway's bars).
QRect availableGeometry(const QScreen& screen);

} // namespace Screens
