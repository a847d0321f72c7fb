#pragma once

// The system's own answer to whether this application may read the screen, asked before every
// capture. Distinct from the application's permission state, whose simulation setting must not stop
// captures.

class ScreenCaptureAccess
{
public:
    virtual ~ScreenCaptureAccess() = default;

    // Whether screen capture is allowed now, without asking the user.
    virtual bool preflight() const = 0;
    // Asks the system for access; the answer comes too late to change this capture and is not used.
    virtual void request() = 0;
    // Whether the desktop asks the user before an application may read the screen; on X11 it never
    // does.
    virtual bool asksTheUser() const = 0;
};
