#pragma once

// Log category of the library area ("quillory.library"), quiet below warnings unless enabled.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLibrary)
