/*
 * Defines the category in one translation unit, with warnings as its default threshold.
 */
#include "StoreLog.h"

Q_LOGGING_CATEGORY(lcStore, "quillory.store", QtWarningMsg)
