#pragma once

// How the inspector renders the previews of its tiles: a screenshot of a logical size, without
// layers, in a look, at most `maxPixelSide` pixels on its longer side. The compositor in the
// program; tests put a counting or holding stand-in in its place. Effect previews call it on a
// background thread, so a stand-in must be safe to call from any thread.

#include "QuilloryCore/Look/BeautifyOptions.h"

#include <QImage>
#include <QSizeF>
#include <functional>

using LookRenderer =
    std::function<QImage(const QImage& image, const QSizeF& size, const BeautifyOptions& look,
                         double maxPixelSide, bool frontEffects)>;

// Renders through ImageCompositor::composite.
LookRenderer compositorRenderer();
