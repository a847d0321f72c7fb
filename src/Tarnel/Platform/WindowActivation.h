#pragma once

// Brings one of the application's windows to the front with the keyboard focus, also in answer to
// input that never reached the application's windows.
//
// A window manager with focus-stealing prevention activates a window only for a request that carries
// a time stamp at least as new as the user's latest input elsewhere. Qt's own request carries the
// time of the last event Qt processed, which a global hot-key press (taken on the root window) never
// was. So activation asks the window manager itself (_NET_ACTIVE_WINDOW, as an application) with the
// newest user-input time stamp the application has seen: the presses on its own windows, noticed by
// an application-wide event filter, and the presses an outside source reports (the hot keys).
// Without X11, or without a window manager that takes such requests, Qt activates the window.
// GUI thread only.

#include <QObject>
#include <functional>

class QWidget;

class WindowActivation final : public QObject
{
public:
    // Watches the application's input from the first call on; never released.
    static WindowActivation& shared();

    // Asked for the display time stamp of its newest input (0 for none) whenever a window is
    // activated: input the application's windows never receive, such as global hot-key presses.
    void setOutsideInputTime(std::function<quint32()> newestTime);

    // The newest user-input time stamp seen (key and button presses), in the display's clock, which
    // wraps around; 0 before any.
    quint32 newestInputTime() const;

    // Shows the top-level window (restored when minimised), raises it and gives it the focus.
    void bringForward(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowActivation();

    quint32 m_ownInputTime = 0;
    std::function<quint32()> m_outsideInputTime;
};
