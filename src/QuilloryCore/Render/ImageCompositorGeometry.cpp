/*
 * Works out, without painting, where a look's content lies on its canvas. The image size is first
 * cut and turned into the shot's size, the frame is laid out around that, the canvas is sized
 * around the layout, and the layout is then placed on the canvas. Each step takes the previous
 * one's result, so the order is fixed. Sizing and placing derive the same padding margin from the
 * same content size, and must keep doing so to agree.
 */
#include "ImageCompositorGeometry.h"

#include "QuilloryCore/Geometry.h"

#include <algorithm>
#include <cmath>

namespace ImageCompositor {

namespace {

// A corner radius of 1 rounds the bare shot by 6 % of its shorter side; frames bring their own.
double shotCornerRadius(const QSizeF& shot, const BeautifyOptions& options)
{
    if (!usesCornerRadius(options.frame))
        return 0;
    return std::min(shot.width(), shot.height()) * options.cornerRadius * 0.06;
}

double screenCornerRadius(const QSizeF& shot, FrameStyle frame, const FrameRenderer::Layout& layout)
{
    switch (frame) {
    case FrameStyle::MacLight:
    case FrameStyle::MacDark:
    case FrameStyle::BrowserLight:
    case FrameStyle::BrowserDark:
        return FrameRenderer::windowCornerRadius(FrameRenderer::unit(shot));
    default:
        return layout.screenRadius;
    }
}

double paddingMargin(const QSizeF& content, const BeautifyOptions& options)
{
    return std::max(content.width(), content.height()) * options.padding;
}

} // namespace

// The layout's rectangles are relative to the content's own top left corner; adding contentOrigin
// turns them into canvas coordinates.
QRectF Geometry::shotRect() const
{
    return ::Geometry::offset(layout.shotRect, contentOrigin.x(), contentOrigin.y());
}

QRectF Geometry::screen() const
{
    return ::Geometry::offset(layout.screen, contentOrigin.x(), contentOrigin.y());
}

bool operator==(const Geometry& a, const Geometry& b)
{
    return ::Geometry::equal(a.canvas, b.canvas) && a.layout == b.layout &&
           ::Geometry::equal(a.contentOrigin, b.contentOrigin) &&
           a.screenCornerRadius == b.screenCornerRadius;
}

Geometry geometry(const QSizeF& imageSize, const BeautifyOptions& options)
{
    const QSizeF shot = transformedShotSize(imageSize, options);
    const FrameRenderer::Layout layout =
        FrameRenderer::layout(shot, options.frame, shotCornerRadius(shot, options));
    const QSizeF canvas = canvasSize(layout.size, options);
    return Geometry{canvas, layout, contentOrigin(layout.size, canvas, options),
                    screenCornerRadius(shot, options.frame, layout)};
}

QSizeF transformedShotSize(const QSizeF& imageSize, const BeautifyOptions& options)
{
    QSizeF size = imageSize;
    if (const std::optional<QRectF> crop = options.effectiveCrop())
        size = QSizeF(size.width() * ::Geometry::width(*crop), size.height() * ::Geometry::height(*crop));
    // The crop is in fractions of the unturned image, so the swap comes last: 800 x 600 cropped to
    // its left half is 400 x 600, and one turn makes it 600 x 400.
    if (options.normalizedQuarterTurns() % 2 == 1)
        size.transpose();
    return size;
}

QSizeF canvasSize(const QSizeF& content, const BeautifyOptions& options)
{
    const double margin = paddingMargin(content, options);
    double width = content.width() + 2 * margin;
    double height = content.height() + 2 * margin;
    // The canvas only grows to reach the ratio, so the padding is kept. Content of 1000 x 500 with
    // padding 0.1 gives 1200 x 700; a ratio of 2 widens it to 1400 x 700, a ratio of 1 heightens
    // it to 1200 x 1200.
    if (const std::optional<double> ratio = value(options.aspect)) {
        if (*ratio > width / height)
            width = *ratio * height;
        else
            height = width / *ratio;
    }
    return QSizeF(std::round(width), std::round(height));
}

QPointF contentOrigin(const QSizeF& content, const QSizeF& canvas, const BeautifyOptions& options)
{
    const double centredX = (canvas.width() - content.width()) * 0.5;
    const double centredY = (canvas.height() - content.height()) * 0.5;
    const double margin = paddingMargin(content, options);
    // An edge position keeps the margin at its edge, but never lies further from that edge than
    // the centre. Content 500 high with margin 100 on a canvas 1200 high starts at 100 for Top,
    // 350 centred and 600 for Bottom.
    switch (options.position) {
    case ContentPosition::Center:
        break;
    case ContentPosition::Top:
        return QPointF(centredX, std::min(margin, centredY));
    case ContentPosition::Bottom:
        return QPointF(centredX, std::max(centredY, canvas.height() - content.height() - margin));
    case ContentPosition::Leading:
        return QPointF(std::min(margin, centredX), centredY);
    case ContentPosition::Trailing:
        return QPointF(std::max(centredX, canvas.width() - content.width() - margin), centredY);
    }
    return QPointF(centredX, centredY);
}

} // namespace ImageCompositor
