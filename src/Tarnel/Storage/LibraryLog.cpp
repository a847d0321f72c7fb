/*
 * Defines the one shared lcLibrary category object that the header only declares.
 */
#include "LibraryLog.h"

Q_LOGGING_CATEGORY(lcLibrary, "quillory.library", QtWarningMsg)
