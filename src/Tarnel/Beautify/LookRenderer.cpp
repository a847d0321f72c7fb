/*
 * Supplies the preview renderer used in the program by forwarding each call to the compositor with
 * an empty third argument.
 */
#include "LookRenderer.h"

#include "QuilloryCore/Render/ImageCompositor.h"

LookRenderer compositorRenderer()
{
    return [](const QImage& image, const QSizeF& size, const BeautifyOptions& look, double maxPixelSide,
              bool frontEffects) {
        return ImageCompositor::composite(image, size, {}, look, maxPixelSide, frontEffects);
    };
}
