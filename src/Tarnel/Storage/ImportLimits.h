#pragma once

// The largest image that import accepts. The renderer cannot make a bitmap of more pixels, and
// decoding a bigger image could exhaust memory, so such an image is refused, before decoding
// wherever its size is known first.

#include "QuilloryCore/Image/Platform.h"

#include <QSize>
#include <QSizeF>
#include <cmath>

namespace ImportLimits {

inline constexpr int maxSide = 32'768;

// A size in points, such as a PDF page's, drawn at one pixel per point rounded up. Compared as
// doubles: a document may claim any size, however absurd.
inline bool fits(QSizeF size)
{
    const double width = std::ceil(size.width());
    const double height = std::ceil(size.height());
    return width >= 1 && height >= 1 && width <= maxSide && height <= maxSide &&
           width * height <= double(Platform::maxBitmapPixels);
}

inline bool fits(QSize size)
{
    return fits(QSizeF(size));
}

// What a decoder may hold at once: four bytes for each pixel of the budget, its own buffers
// included, so that a picture that needs much more than its pixels cannot take twice the budget.
inline constexpr qint64 maxDecoderBytes = Platform::maxBitmapPixels * 4;

// The decoded picture at four bytes a pixel and what the decoder holds besides.
inline bool fitsDecoder(QSize size, qint64 decoderBytes)
{
    return qint64(size.width()) * size.height() * 4 + decoderBytes <= maxDecoderBytes;
}

// The largest file import opens, checked before any of it is read. No format needs more than eight
// bytes for each pixel of the budget (16-bit RGBA stored without compression).
inline constexpr qint64 maxFileBytes = Platform::maxBitmapPixels * 8;

} // namespace ImportLimits
