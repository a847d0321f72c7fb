/*
 * Defines the log category object that the editor's messages go through.
 */
#include "EditorLog.h"

Q_LOGGING_CATEGORY(lcEditor, "quillory.editor", QtWarningMsg)
