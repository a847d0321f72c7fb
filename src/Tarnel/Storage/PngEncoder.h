#pragma once

// PNG encoding of captures and saved edits, fast enough for the GUI thread's capture path.
//
// The image is cut into bands of rows that are compressed at zlib level 1 on all cores at once.
// Each row takes the PNG filter whose output promises to compress best (the smallest sum of
// magnitudes), and each band keeps the smaller of an ordinary deflate and one of runs only, which
// suits photographs. Each band ends on a byte boundary, so the compressed bands joined in order
// are one zlib stream, and the bands' checksums are combined into the stream's. Any thread may
// call it.

#include <optional>

#include <QByteArray>
#include <QImage>

namespace PngEncoder {

// The image as an 8-bit RGB PNG, or RGBA when it has an alpha channel; nothing for a null image or
// when compression fails.
std::optional<QByteArray> encode(const QImage& image);

} // namespace PngEncoder
