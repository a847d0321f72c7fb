#pragma once

// A look at encoded image data before it is decoded, from its structure alone. Qt's readers fill
// what is missing from a cut-off JPEG, GIF or BMP with grey or black and report success, so data
// that ends before its format says it does is refused here instead. And a progressive JPEG makes
// the decoder hold the coefficients of the whole image besides the picture, which this estimates
// so that the decoder's memory, not only the picture's, stays within the import budget.

#include <QByteArrayView>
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
};

Findings examine(QByteArrayView data);

} // namespace ImageDataCheck
