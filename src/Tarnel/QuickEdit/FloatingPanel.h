#pragma once

// What the floating panels after a capture (the preview card, the message panel and the HUD) share:
// where they may lie on a screen and how they fade in and out. GUI thread only.

#include <QEasingCurve>
#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

namespace FloatingPanel {

// The available area of the given screen, else of the screen under the pointer, else of the primary
// screen; an empty rectangle at the origin when there is no screen at all.
QRect visibleFrame(QScreen* screen);

// Shows the panel fully transparent without activating it and fades it in over `duration`
// milliseconds; when `target` differs from the panel's position, it moves there meanwhile.
void fadeIn(QWidget& panel, int duration, const QEasingCurve& easing, QPoint target);
// Fades the panel out over `duration` milliseconds, then orders it out. It does not move.
void fadeOut(QWidget& panel, int duration);
// Hides the panel at once and releases it; any running fade stops with it.
void orderOut(QWidget& panel);

} // namespace FloatingPanel
