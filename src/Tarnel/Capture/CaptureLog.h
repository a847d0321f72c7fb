#pragma once

// Log category of the capture area ("quillory.capture"), quiet below warnings unless enabled.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCapture)
