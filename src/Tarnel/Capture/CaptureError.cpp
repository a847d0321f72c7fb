#include "CaptureError.h"

CaptureError CaptureError::noDisplay()
{
    return CaptureError(QStringLiteral("No display was available to capture."));
}
