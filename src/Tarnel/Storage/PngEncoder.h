#pragma once

// PNG encoding of captures and saved edits, fast enough for the GUI thread's capture path.
//
// The image is cut into bands of rows that are filtered ("up") and compressed at zlib level 1 on
// all cores at once; each band ends on a byte boundary, so the compressed bands joined in order
// are one zlib stream, and the bands' checksums are combined into the stream's. A band loses only
// the matches its predecessor's last 32 KiB would have given, so the file is barely larger than a
// single-threaded one. Any thread may call it.

#include <optional>

#include <QByteArray>
#include <QImage>

namespace PngEncoder {

// The image as an 8-bit RGB PNG, or RGBA when it has an alpha channel; nothing for a null image or
// when compression fails.
std::optional<QByteArray> encode(const QImage& image);

} // namespace PngEncoder
