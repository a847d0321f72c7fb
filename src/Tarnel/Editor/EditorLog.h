#pragma once

// Log category of the editor area ("quillory.editor"), quiet below warnings unless enabled.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEditor)
