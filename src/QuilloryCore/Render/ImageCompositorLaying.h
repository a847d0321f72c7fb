#pragma once

// The device and its shadow laid on the canvas's pixels, unscaled: the shadow (black with its
// coverage as alpha) over the canvas, then the device's bitmap over that, both source over, as
// QPainter blends premultiplied pixels. Under the device's opaque spans the device's pixels are
// copied, and the shadow, which would not show there, is neither read nor blended.

#include "QuilloryCore/Image/OpaqueSpans.h"
#include "QuilloryCore/Render/ImageCompositorShadow.h"

#include <QImage>
#include <QPoint>

namespace ImageCompositor {

struct LaidShadow
{
    const DeviceShadow& shadow;
    // The canvas pixel of the frame's top-left corner.
    QPoint topLeft;
};

// canvas and device are Format_RGBA8888_Premultiplied; opaque are the device's spans, and the
// device's top-left pixel lands on the canvas's pixel topLeft. Whatever lies beyond the canvas is
// left out.
void layDevice(QImage& canvas, const QImage& device, QPoint topLeft, const OpaqueSpans& opaque,
               const LaidShadow* shadow);

} // namespace ImageCompositor
