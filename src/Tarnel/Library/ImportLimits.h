#pragma once

// The largest image that import accepts. The renderer cannot make a bitmap of more pixels, and
// decoding a bigger image could exhaust memory, so such an image is refused, before decoding
// wherever its size is known first.

#include <QSize>

namespace ImportLimits {

inline constexpr int maxSide = 32'768;
// The renderer's bitmap budget.
inline constexpr qint64 maxPixels = qint64(1) << 28;

inline bool fits(QSize size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= maxSide && size.height() <= maxSide &&
           qint64(size.width()) * size.height() <= maxPixels;
}

} // namespace ImportLimits
