/*
 * Defines the category that capture code logs through with lcCapture.
 */
#include "CaptureLog.h"

Q_LOGGING_CATEGORY(lcCapture, "quillory.capture", QtWarningMsg)
