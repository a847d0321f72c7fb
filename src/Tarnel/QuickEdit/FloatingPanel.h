#pragma once

// What the floating panels after a capture (the preview card, the message panel and the HUD) share:
// where they may lie on a screen and how they fade in and out. GUI thread only.

#include <QEasingCurve>
#include <QPoint>
#include <QPointer>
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
// Hides the panel at once and releases it; any running fade stops with it. While the panel is held
// (ReleaseHold), it is only hidden, and released when the last hold ends.
void orderOut(QWidget& panel);

// Keeps a panel from being released while an event loop runs inside one of its own handlers: a drag
// out of the panel runs one until the button is released, and a panel released in it would be
// deleted under the drag. The hold's end releases a panel ordered out meanwhile, once control is back
// in the event loop that started the drag.
class ReleaseHold
{
public:
    explicit ReleaseHold(QWidget& panel);
    ~ReleaseHold();
    ReleaseHold(const ReleaseHold&) = delete;
    ReleaseHold& operator=(const ReleaseHold&) = delete;

private:
    const QWidget* m_key;
    QPointer<QWidget> m_panel;
};

} // namespace FloatingPanel
