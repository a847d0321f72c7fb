#pragma once

// PNG encoding of captures and saved edits, in two efforts: a fast one for the files that someone
// waits for, quick enough for the GUI thread's capture path, and a small one for rewriting them
// later (PictureCompaction).
//
// The image is cut into bands of rows, each filtered and deflated on its own; each band ends on a
// byte boundary, so the compressed bands joined in order are one zlib stream, and the bands'
// checksums are combined into the stream's. Fast: every row takes the Up filter and bands are
// deflated as runs of one byte, at zlib level 1, on all cores at once. Small: each row takes the
// PNG filter whose output promises to compress best (the smallest sum of magnitudes), each band
// starts with the window of the rows before it, as in one stream, and keeps the smaller of an
// ordinary deflate at level 7 and one of runs only, which suits photographs. Any thread may call it.

#include <optional>

#include <QByteArray>
#include <QImage>

namespace PngEncoder {

enum class Effort
{
    // For a file that someone waits for.
    Fast,
    // For a file that can wait: no larger than the usual encoders make it, many times slower, and
    // on the calling thread alone, so that it runs at that thread's priority.
    Small,
};

// The image as an 8-bit RGB PNG, or RGBA when it has an alpha channel; nothing for a null image or
// when compression fails.
std::optional<QByteArray> encode(const QImage& image, Effort effort = Effort::Fast);

} // namespace PngEncoder
