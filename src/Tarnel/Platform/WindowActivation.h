#pragma once

// Brings one of the application's windows to the front with the keyboard focus, also in answer to
// input that never reached the application's windows (a global hot-key press). A window manager
// with focus-stealing prevention activates a window only for a request at least as new as the
// user's latest input elsewhere, so the backend keeps the newest input time it has seen: presses on
// the application's own windows and what an outside source reports. GUI thread only.

#include <QtGlobal>
#include <functional>

class QWidget;

class WindowActivation
{
public:
    virtual ~WindowActivation() = default;

    // Asked for the display time stamp of its newest input (0 for none) whenever a window is
    // activated: input the application's windows never receive, such as global hot-key presses.
    virtual void setOutsideInputTime(std::function<quint32()> newestTime) = 0;

    // The newest user-input time stamp seen (key and button presses), in the display's clock; 0
    // before any.
    virtual quint32 newestInputTime() const = 0;

    // Shows the top-level window (restored when minimised), raises it and gives it the focus.
    virtual void bringForward(QWidget& window) = 0;
};
