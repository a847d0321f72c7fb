#pragma once

// A look at encoded image data before it is decoded, from its structure alone. Qt's readers fill
// what is missing from a cut-off JPEG, GIF or BMP with grey or black and report success, so data
// that ends before its format says it does is refused here instead. And a progressive JPEG makes
// the decoder hold the coefficients of the whole image besides the picture, which this estimates
// so that the decoder's memory, not only the picture's, stays within the import budget.
//
// The data is read through a small window of the device, never whole: a file of any size costs
// the same memory.

#include <QIODevice>
#include <QtGlobal>

namespace ImageDataCheck {

struct Findings
{
    // False when the data ends before its format's end: a PNG before its IEND chunk, a JPEG before
    // its end-of-image marker, a GIF inside an image's data, an uncompressed BMP inside its rows.
    // Other formats count as complete: their readers refuse cut data themselves.
    bool complete = true;
    // What the decoder holds besides the decoded picture, in bytes.
    qint64 decoderBytes = 0;
    // A JPEG, whose scans only its decoder can follow to the end (JpegDecodeCheck).
    bool jpeg = false;
    // A PNG, which PngDecoder may take.
    bool png = false;
    // A JPEG of more segments, or more comment and application data, than cameras and editors
    // write: libjpeg keeps such segments in a list whose cost grows with the square of their number.
    bool excessiveSegments = false;
};

// Reads the device from its start; a read error counts as data that ends there. The device's
// position is left anywhere.
Findings examine(QIODevice& device);

} // namespace ImageDataCheck
