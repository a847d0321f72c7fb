#pragma once

// Where images enter the renderer. Everything behind this boundary works on bitmaps in one form:
// QImage::Format_RGBA8888_Premultiplied, sRGB, one pixel per unit (device pixel ratio 1).
//
// An image has a size in points (its pixel size divided by its device pixel ratio) and, normally,
// pixels. An image known only by its size in points, with no pixels of its own, is given to the
// QSizeF form; it draws nothing, so it becomes a transparent bitmap of its rounded size. A null
// QImage has no size and no pixels, so it gives nothing.
//
// Colours cross the same boundary through RGBA::fromColor and RGBA::toColor. Drawing code takes
// the QPainter it draws with, so there is no "current graphics context" to switch.

#include <QImage>
#include <QSizeF>
#include <QtGlobal>
#include <optional>

namespace Platform {

// No bitmap larger than this is made anywhere (renderer, filters, import): beyond it, making the
// bitmap counts as having failed.
constexpr qint64 maxBitmapPixels = qint64(1) << 28;

// The image's pixels as a drawable bitmap, whatever their number (a high-density image keeps
// every pixel); nothing for a null image or when the copy cannot be made.
std::optional<QImage> imageForDrawing(const QImage& image);

// Makes the image itself a drawable bitmap, converting its pixels where they lie when the formats
// allow: no second buffer of a large picture, and one image identity for the caches keyed by it.
// False for a null image or when it cannot be converted.
bool convertForDrawing(QImage& image);

// The bitmap of an image without pixels: transparent, each side rounded half away from zero and at
// least 1 (100.4 × 0.3 gives 100 × 1). Nothing when a side is not above 0 or not finite, or the
// bitmap would exceed maxBitmapPixels.
std::optional<QImage> imageForDrawing(const QSizeF& pointSize);

// The same in QPainter's own Format_ARGB32_Premultiplied, which it blends into without converting
// every pixel it touches, for a bitmap painted over many times before it is turned into the
// drawing form.
std::optional<QImage> imageForPainting(const QSizeF& pointSize);

} // namespace Platform
