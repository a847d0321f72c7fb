#pragma once

// The system's own answer to whether this application may read the screen, asked before every
// capture. Distinct from the application's permission state, whose simulation setting must not stop
// captures.

#include <functional>

class ScreenCaptureAccess
{
public:
    enum class Status
    {
        // The desktop asks the user, and has not been asked yet.
        NotDetermined,
        Granted,
        Denied,
    };

    virtual ~ScreenCaptureAccess() = default;

    // Whether a capture may go ahead now, without asking the user: not refused (a desktop that has
    // not been asked yet asks as the capture runs).
    virtual bool preflight() const = 0;
    // Asks the system for access; the answer comes too late to change this capture and is not used.
    virtual void request() = 0;
    // The user's wish to be asked again: forgets a refusal the desktop keeps for this application,
    // where it may, so that the desktop asks instead of refusing at once, then asks.
    virtual void askAgain() = 0;
    // Whether the desktop asks the user before an application may read the screen; on X11 it never
    // does.
    virtual bool asksTheUser() const = 0;
    // What the desktop has answered so far; always Granted where it never asks.
    virtual Status status() const = 0;

    // Called whenever status() changes, so that what shows the permission follows at once.
    std::function<void()> onStatusChange;
};
