#pragma once

// Images coming into the library from outside: the clipboard, drops and files chosen in a dialog.
// Files come first and image data second; only local regular files are opened. Images come at
// their decoded size, and `normalized` holds one at one point per pixel before it is added.

#include <QImage>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

namespace ImageImporter {

// The images of the clipboard's image files (by type: a PDF or text file does not count), in
// order; when none of them loads, its image data, when that loads.
std::vector<QImage> images(const QMimeData& clipboard);

// Whether the clipboard offers image files or image data; if so, reads them as images() does, away
// from the GUI thread, and `completion` runs once, later, on the GUI thread, with what loaded
// (possibly nothing). The clipboard is read before this returns.
bool loadClipboard(const QMimeData& clipboard, std::function<void(std::vector<QImage>)> completion);

// The images of the given files, in order; files that do not load are skipped.
std::vector<QImage> images(const QList<QUrl>& fileUrls);

// The image held at one point per pixel, or nothing for a null image.
std::optional<QImage> normalized(const QImage& image);

// Reads a drop's images away from the GUI thread: those of its local files (of any type: a dropped
// PDF gives its first page), or else its image data. The drop is read before this returns, since
// Qt keeps it only during the drop event. `completion` runs once, later, on the GUI thread, with
// the images in the order they were dropped.
void load(const QMimeData& drop, std::function<void(std::vector<QImage>)> completion);

// Blocks until every read started by loadClipboard() or load() has finished; their completions still
// arrive through the event loop.
void waitForReads();

} // namespace ImageImporter
