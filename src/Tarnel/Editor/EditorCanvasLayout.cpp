/*
 * Decides what the canvas host shows and at which scale: choose picks the presentation, fittedSize
 * scales a picture into the area less its margins, and beautifiedPlacement uses that size to bring
 * the compositor's geometry into view points.
 */
#include "EditorCanvasLayout.h"

#include "QuilloryCore/Render/ImageCompositorGeometry.h"
#include "Tarnel/Storage/Screenshot.h"

#include <algorithm>

namespace {

QRectF scaled(const QRectF& rect, double factor)
{
    return {rect.topLeft() * factor, rect.size() * factor};
}

} // namespace

namespace EditorCanvasLayout {

QSizeF availableBox(const QSizeF& area)
{
    return {std::max(minimumBox, area.width() - 2 * margin),
            std::max(minimumBox, area.height() - 2 * margin)};
}

QSizeF fittedSize(const QSizeF& source, const QSizeF& area)
{
    const QSizeF box = availableBox(area);
    if (!(source.width() > 0 && source.height() > 0))
        return box;
    // An 1800 × 900 source in a 964 × 664 area has a box of 900 × 600; the smallest of 0.5, 0.67
    // and 1 is 0.5, so it shows at 900 × 450.
    const double factor = std::min({box.width() / source.width(), box.height() / source.height(), 1.0});
    return source * factor;
}

Choice choose(bool hasBaseImage, EditorSession::InspectorTab tab, bool hasPreview,
              const BeautifyOptions& look, bool hasBackdrop)
{
    using Tab = EditorSession::InspectorTab;
    if (!hasBaseImage)
        return {Presentation::FileMissing};
    if (tab == Tab::Beautify && hasPreview)
        return {Presentation::Preview};
    // A cropping or turning look gets the plain canvas even when a backdrop exists.
    if (look.isIdentity() || look.transformsShot() || !hasBackdrop)
        return {Presentation::PlainCanvas, look.transformsShot() && tab == Tab::Annotate};
    return {Presentation::BeautifiedCanvas};
}

std::optional<BeautifiedPlacement> beautifiedPlacement(const QSizeF& imageSize, const BeautifyOptions& look,
                                                       const QSizeF& area)
{
    const ImageCompositor::Geometry geometry = ImageCompositor::geometry(imageSize, look);
    if (!(geometry.canvas.width() > 0))
        return std::nullopt;
    const QSizeF shown = fittedSize(geometry.canvas, area);
    // A canvas 1600 wide shown at 800 gives 0.5. The shot and screen rectangles are scaled by it;
    // canvas and content stay in the compositor's units.
    const double viewScale = shown.width() / geometry.canvas.width();
    AnnotationCanvas::Overlay overlay;
    overlay.shotRect = scaled(geometry.shotRect(), viewScale);
    overlay.screen = scaled(geometry.screen(), viewScale);
    overlay.effect = look.effect;
    overlay.canvas = geometry.canvas;
    overlay.content = QRectF(geometry.contentOrigin, geometry.layout.size);
    overlay.viewScale = viewScale;
    return BeautifiedPlacement{shown, overlay};
}

} // namespace EditorCanvasLayout
