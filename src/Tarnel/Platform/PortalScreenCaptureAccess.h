#pragma once

// The permission to read the screen on a Wayland desktop, as its screenshot portal decides: not yet
// known until a picture is asked for, granted once one came back, refused once the user said no to
// a call that did not let them choose (the user's "Deny", or a desktop set to refuse). A failure of
// the desktop changes nothing. The last answer is kept in the settings as "screenCaptureAnswer". A
// capture is tried unless the desktop has refused; a request asks the desktop for a picture, which
// is how a desktop that asks shows its question, and throws the picture away. Asking again first
// removes the refusal the desktop keeps for this application, without which it would refuse at
// once.
//
// GUI thread.

#include "ScreenCaptureAccess.h"

class PortalPermissionStore;
class PortalScreenGrabber;

class PortalScreenCaptureAccess final : public ScreenCaptureAccess
{
public:
    PortalScreenCaptureAccess(PortalScreenGrabber& grabber, PortalPermissionStore& store);

    bool preflight() const override;
    void request() override;
    void askAgain() override;
    bool asksTheUser() const override { return true; }
    Status status() const override { return m_status; }

private:
    void setStatus(Status status);

    PortalScreenGrabber& m_grabber;
    PortalPermissionStore& m_store;
    Status m_status;
};
