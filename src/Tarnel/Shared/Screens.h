#pragma once

// Which screen the user is working on: the capture flow takes the screen under the pointer, and the
// floating panels fall back to it when they are given no screen. GUI thread only.

class QScreen;

namespace Screens {

// The first screen that contains the pointer, else the primary screen; null without screens.
QScreen* underMouse();

} // namespace Screens
