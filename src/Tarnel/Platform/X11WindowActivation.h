#pragma once

// Window activation on X11. Qt's own request carries the time of the last event Qt processed, which
// a global hot-key press (taken on the root window) never was. So activation asks the window
// manager itself (_NET_ACTIVE_WINDOW, as an application) with the newest user-input time stamp the
// application has seen: the presses on its own windows, noticed by an application-wide event
// filter, and the presses an outside source reports. X time stamps wrap around after 49 days; the
// newer of two is the one less than half the range ahead. Without X11, or without a window manager
// that takes such requests, Qt activates the window.

#include "WindowActivation.h"

#include <QObject>

class X11WindowActivation final : public QObject, public WindowActivation
{
public:
    // Watches the application's input from now on.
    X11WindowActivation();

    void setOutsideInputTime(std::function<quint32()> newestTime) override;
    quint32 newestInputTime() const override;
    void bringForward(QWidget& window) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    quint32 m_ownInputTime = 0;
    std::function<quint32()> m_outsideInputTime;
};
