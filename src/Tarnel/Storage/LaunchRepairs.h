#pragma once

// The two repairs of the picture folder that run at every launch, before anything can add a
// screenshot: first the folder gets its exact name back when only a differently cased one exists,
// then the files of the former folder move into it. Both follow their files with the records'
// paths, never replace or lose a file, ignore their errors (what cannot move stays where it is) and
// do nothing on a second run.

#include "Tarnel/Storage/FileOperations.h"

#include <QString>
#include <functional>
#include <system_error>

class ScreenshotContext;

namespace LaunchRepairs {

// Moves a file or folder without replacing anything; returns the error, empty once moved.
using Move = std::function<std::error_code(const QString& from, const QString& to)>;

// When the folder's parent holds no entry of the folder's exact name but one that differs from it
// only in letter case, renames the first such entry to the exact name through a temporary name
// ("<name> <UPPER-CASE UUID>"), putting it back when the second step fails, and points the records
// under it at the new name.
void fixSaveFolderCase(const QString& folder, ScreenshotContext& context,
                       const Move& move = FileOperations::moveWithoutReplacing);

// Moves the recorded files of the former folder into the folder, taking "name (2).ext", "(3)", …
// when their name is taken, then every other entry whose name is free there, and removes the
// former folder once it is empty.
void migrateLegacyFolder(const QString& legacyFolder, const QString& folder, ScreenshotContext& context);

} // namespace LaunchRepairs
