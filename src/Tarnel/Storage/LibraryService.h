#pragma once

// The one place that creates and deletes library records together with their files. Every
// operation runs on the GUI thread and works on the shared store's main context, the shared file
// service's picture folder and the side folder of edits.

#include <QImage>

class Screenshot;

namespace LibraryService {

// Writes the image (one point per pixel) as a new PNG in the picture folder, makes its thumbnail
// and a record, and saves the store. Throws QuilloryError when the picture cannot be written or the
// store cannot be saved; a failed store save keeps the new PNG and leaves the record inserted,
// unsaved, for a later save to store. The record belongs to the store's main context.
Screenshot* add(const QImage& image);

} // namespace LibraryService
