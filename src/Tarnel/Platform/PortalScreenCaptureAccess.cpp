#include "PortalScreenCaptureAccess.h"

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

PortalScreenCaptureAccess::PortalScreenCaptureAccess(PortalScreenGrabber& grabber)
    : m_grabber(grabber), m_status(storedStatus())
{
    m_grabber.onAccessAnswer = [this](bool allowed) {
        m_status = allowed ? Status::Granted : Status::Denied;
        QSettings().setValue(answerKey, allowed ? QStringLiteral("granted") : QStringLiteral("denied"));
    };
}

bool PortalScreenCaptureAccess::preflight() const
{
    return m_status != Status::Denied;
}

// One question at a time: the desktop would stack its dialogs.
void PortalScreenCaptureAccess::request()
{
    if (m_question.isRunning())
        return;
    m_question = m_grabber.grabDesktop(false);
}
