#pragma once

// The permission to read the screen on a Wayland desktop, as its screenshot portal decides: not yet
// known until a picture is asked for, granted once one came back, refused once the desktop said no
// to a call that did not let the user choose (the user's "Deny", or a desktop set to refuse). The
// last answer is kept in the settings as "screenCaptureAnswer". A capture is tried unless the
// desktop has refused; a request asks the desktop for a picture, which is how a desktop that asks
// shows its question, and throws the picture away.
//
// GUI thread.

#include "ScreenCaptureAccess.h"

#include <QFuture>
#include <QImage>

class PortalScreenGrabber;

class PortalScreenCaptureAccess final : public ScreenCaptureAccess
{
public:
    explicit PortalScreenCaptureAccess(PortalScreenGrabber& grabber);

    bool preflight() const override;
    void request() override;
    bool asksTheUser() const override { return true; }
    Status status() const override { return m_status; }

private:
    PortalScreenGrabber& m_grabber;
    Status m_status;
    // The picture asked for by the last request; its answer only sets the status.
    QFuture<QImage> m_question;
};
