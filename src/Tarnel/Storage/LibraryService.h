#pragma once

// The one place that creates and deletes library records together with their files, and the two
// repairs of the picture folder at launch. Every operation runs on the GUI thread and works on the
// shared store's main context, the shared file service's picture folder and the side folder of
// edits (EditSideFiles). Only `add` reports errors; the others ignore theirs, leaving a file that
// cannot be removed or moved where it is and a change that cannot be saved pending in the context.

#include <QImage>
#include <QString>
#include <optional>

class Screenshot;

namespace LibraryService {

// Writes the image (one point per pixel) as a new PNG in the picture folder, makes its thumbnail
// and a record, and saves the store. Throws QuilloryError when the picture cannot be written or the
// store cannot be saved; a failed store save keeps the new PNG and leaves the record inserted,
// unsaved, for a later save to store. The record belongs to the store's main context.
Screenshot* add(const QImage& image);

// The picture file's image; nothing when it is missing or unreadable.
std::optional<QImage> loadImage(const Screenshot& screenshot);

// Removes the picture file and every side file, then the record, and saves. Only regular files in
// the picture folder or the side folder are removed: a record's paths come from the store and could
// point anywhere. A save of the screenshot that is still running or waiting writes nothing.
void deletePermanently(Screenshot& screenshot);
void restore(Screenshot& screenshot);
void toggleFavorite(Screenshot& screenshot);

// Puts the kept original back over the picture file, removes the side files and clears the edit's
// fields, and saves. A screenshot without an original that loads stays as it is. Throws
// QuilloryError when the picture cannot be written (nothing has changed then) or the store cannot
// be saved. Saves of the screenshot prepared before the revert write nothing.
void revert(Screenshot& screenshot);

// The launch repairs (LaunchRepairs) on the shared store's records: the letter case of the picture
// folder first, then the move out of the former folder.
void fixSaveFolderCase(const QString& folder);
void migrateLegacyFolder(const QString& legacyFolder, const QString& folder);

} // namespace LibraryService
