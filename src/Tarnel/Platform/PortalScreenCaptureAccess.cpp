/*
 * Turns the grabber's yes-or-no answers into a status that starts from the settings and is stored
 * again at each change. The constructor hooks both grabber callbacks to this object, so an answer
 * to a capture lands in setStatus(), and the grabber reads the current status before choosing
 * whether to ask first. Both hooks hold `this`, which must therefore outlive their last call.
 */
#include "PortalScreenCaptureAccess.h"

#include "PortalPermissionStore.h"
#include "PortalScreenGrabber.h"

#include <QSettings>

namespace {

// The desktop keeps its decision across sessions, so the last answer heard is kept as well: a new
// launch would otherwise report the permission unknown until its first capture.
const QString answerKey = QStringLiteral("screenCaptureAnswer");

ScreenCaptureAccess::Status storedStatus()
{
    const QString answer = QSettings().value(answerKey).toString();
    if (answer == QLatin1String("granted"))
        return ScreenCaptureAccess::Status::Granted;
    if (answer == QLatin1String("denied"))
        return ScreenCaptureAccess::Status::Denied;
    return ScreenCaptureAccess::Status::NotDetermined;
}

} // namespace

PortalScreenCaptureAccess::PortalScreenCaptureAccess(PortalScreenGrabber& grabber,
                                                     PortalPermissionStore& store)
    : m_grabber(grabber), m_store(store), m_status(storedStatus())
{
    m_grabber.onAccessAnswer = [this](bool allowed) {
        setStatus(allowed ? Status::Granted : Status::Denied);
    };
    m_grabber.desktopMayAsk = [this] { return m_status != Status::Granted; };
}

bool PortalScreenCaptureAccess::preflight() const
{
    return m_status != Status::Denied;
}

void PortalScreenCaptureAccess::request()
{
    m_grabber.askDesktop();
}

void PortalScreenCaptureAccess::askAgain()
{
    // Resetting first lets preflight() pass while the question is open; otherwise the old status
    // stays and the desktop is still asked.
    if (m_store.forgetScreenshotRefusal())
        setStatus(Status::NotDetermined);
    request();
}

void PortalScreenCaptureAccess::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    // Unknown is stored as no key at all, which storedStatus() reads back as NotDetermined.
    if (status == Status::NotDetermined)
        QSettings().remove(answerKey);
    else
        QSettings().setValue(answerKey, status == Status::Granted ? QStringLiteral("granted")
                                                                  : QStringLiteral("denied"));
    if (onStatusChange)
        onStatusChange();
}
