#pragma once

// The pictures the backgrounds section and the previews are made from: the swatches of the
// gradient and mesh backgrounds, drawn by the renderer's own painters so that they show what a
// render shows, and the downscaler that shrinks a screenshot before it is previewed.

#include "QuilloryCore/Look/BeautifyBackground.h"

#include <QImage>

namespace BeautifySwatches {

// The 72 × 72 swatch of a gradient or mesh background, at the pixel density of the densest screen;
// a transparent one for any other background. Each is drawn once per process and kept, so every
// call for one preset gives the same image (the same cacheKey). GUI thread only.
QImage image(const BeautifyBackground& background);

// A copy at most `maxSide` pixels on its longer side, scaled smoothly, never enlarged: its pixel size
// is the image's size in points times maxSide ÷ the longer side (at most 1), rounded half away from
// zero; premultiplied RGBA at pixel ratio 1. The image itself when that leaves no pixel or the size
// is not finite. Any thread.
QImage downscaled(const QImage& image, double maxSide);

} // namespace BeautifySwatches
