#pragma once

// Failures of the capture service's own. Failures of the display pass through as the
// QuilloryError their backend reports.

#include "QuilloryCore/QuilloryError.h"

class CaptureError : public QuilloryError
{
public:
    // No screen, no display connection, or nothing of the display where the capture asks.
    static CaptureError noDisplay();

private:
    using QuilloryError::QuilloryError;
};
