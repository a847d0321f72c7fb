#pragma once

// PNG encoding of captures and saved edits, in two efforts: a fast one for the files that someone
// waits for, quick enough for the GUI thread's capture path, and a small one for rewriting them
// later (PictureCompaction).
//
// The image is cut into bands of rows, each filtered and deflated on its own; each band ends on a
// byte boundary, so the compressed bands joined in order are one zlib stream, and the bands'
// checksums are combined into the stream's. Fast: every row takes the Up filter and bands are
// deflated by ISA-L's level 1, on all cores at once. Small: each row takes the
// PNG filter whose output promises to compress best (the smallest sum of magnitudes), each band
// starts with the window of the rows before it, as in one stream, and keeps the smaller of an
// ordinary deflate at level 7 and one of runs only, which suits photographs. Any thread may call it.
//
// A file of the fast effort tells itself apart: its zlib header names the fastest level, which the
// small effort never writes, so the files still to be made small are found by their first bytes.

#include <functional>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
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

// Takes the PNG's bytes piece by piece, in order, while the rest is still being encoded; called on
// one thread at a time, which may be any of the encoder's. Returns false to stop the encoding,
// which then gives nothing.
using Sink = std::function<bool(QByteArrayView piece)>;
// As encode(), handing each piece to the sink as soon as it is ready.
std::optional<QByteArray> encode(const QImage& image, Effort effort, const Sink& sink);

// The bytes a file must hold at least for isFastEncoded to tell.
constexpr qsizetype fastEncodingMarkSize = 43;
// Whether the bytes, a whole file or its first bytes, are a PNG as the fast effort writes it: 8-bit
// RGB or RGBA, not interlaced, nothing but its header, data and end chunks, and data compressed at
// zlib's fastest level. Files of other writers that pass keep all they hold when made small.
bool isFastEncoded(QByteArrayView png);

} // namespace PngEncoder
