#pragma once

// Reads one image of any format import takes: those of Qt's readers (PNG, JPEG, GIF, TIFF, WebP,
// ...), the first page of a PDF and HEIC. A file of several images gives its widest (the earlier
// on equal widths), an animation its first frame, a photo is turned upright as its metadata says.
// Files and images over ImportLimits are refused, by their size and then their header's, rather
// than decoded into memory the system may not have, and data that ends early (ImageDataCheck)
// rather than filled up. Decoding streams from the file, which is never read whole. Reading never
// throws: a picture that memory cannot hold is refused like any other. May run on any thread.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace ImageFileReader {

// Only a regular file is opened: a FIFO or a device named by a drop would block for good.
std::optional<QImage> read(const QString& path);
// Encoded image data of a type Qt reads, such as another application's "image/png".
std::optional<QImage> decode(const QByteArray& data);

} // namespace ImageFileReader
