#include "ImageCompositorBackground.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/ImageFilters.h"
#include "QuilloryCore/Image/OffscreenRender.h"
#include "QuilloryCore/Image/Platform.h"
#include "QuilloryCore/Render/Drawing.h"
#include "QuilloryCore/Render/FrameRendererLayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace ImageCompositor {

namespace {

// The image scaled with its aspect kept to cover rect, centred on it.
QRectF aspectFill(const QImage& image, const QRectF& rect)
{
    return FrameRenderer::cover(QSizeF(image.size()), rect, false);
}

void drawSolid(RGB color, const QRectF& rect, QPainter& painter)
{
    Drawing::setFillColor(painter, color.cgColor());
    Drawing::fill(painter, rect);
}

// Centred on rect and cut off where it overflows.
void drawPicture(const QImage& bitmap, const QRectF& rect, QPainter& painter)
{
    painter.save();
    painter.setClipRect(Geometry::standardized(rect), Qt::IntersectClip);
    drawImage(bitmap, aspectFill(bitmap, rect), painter);
    painter.restore();
}

// The source blurred by 5 % of its longer side with its edges repeated, so the picture stays
// opaque up to its border.
std::optional<QImage> blurredBitmap(const BlurSource& blurSource)
{
    const std::optional<QImage> source = blurSource();
    if (!source)
        return std::nullopt;
    const std::optional<QImage> bitmap = Platform::imageForDrawing(*source);
    if (!bitmap)
        return std::nullopt;
    const double sigma = 0.05 * std::max(bitmap->width(), bitmap->height());
    QImage blurred = ImageFilters::gaussianBlur(*bitmap, sigma, ImageFilters::Edges::Clamp);
    if (blurred.isNull())
        return std::nullopt;
    return blurred;
}

// The blurred source covering rect with its aspect kept, darkened a little so that the content
// stands out.
void drawBlurred(const QImage& blurred, const QRectF& rect, QPainter& painter)
{
    drawImage(blurred, aspectFill(blurred, rect), painter);
    Drawing::setFillColor(painter, RGB(0, 0, 0).cgColor(0.08));
    Drawing::fill(painter, rect);
}

} // namespace

void drawBackground(const BeautifyBackground& background, const QRectF& rect, QPainter& painter,
                    const BlurSource& blurSource)
{
    drawBackground(background, backgroundBitmap(background, blurSource), rect, painter);
}

std::optional<QImage> backgroundBitmap(const BeautifyBackground& background, const BlurSource& blurSource)
{
    if (background.kind() == BeautifyBackground::Kind::Blurred)
        return blurredBitmap(blurSource);
    if (const std::shared_ptr<const QImage> picture = background.picture())
        return Platform::imageForDrawing(*picture);
    return std::nullopt;
}

void drawBackground(const BeautifyBackground& background, const std::optional<QImage>& bitmap,
                    const QRectF& rect, QPainter& painter)
{
    switch (background.kind()) {
    case BeautifyBackground::Kind::Solid:
        drawSolid(*background.solidColor(), rect, painter);
        return;
    case BeautifyBackground::Kind::Gradient:
        drawGradient(*background.gradientPreset(), rect, painter);
        return;
    case BeautifyBackground::Kind::Mesh:
        drawMesh(*background.meshPreset(), rect, painter);
        return;
    case BeautifyBackground::Kind::Image:
        if (bitmap)
            drawPicture(*bitmap, rect, painter);
        return;
    case BeautifyBackground::Kind::None:
        return;
    case BeautifyBackground::Kind::Blurred:
        if (bitmap)
            drawBlurred(*bitmap, rect, painter);
        return;
    }
}

void drawGradient(const GradientPreset& preset, const QRectF& rect, QPainter& painter)
{
    if (preset.stops().empty())
        return;
    const QRectF area = Geometry::standardized(rect);
    const double angle = preset.angle() * std::numbers::pi / 180;
    const double sine = std::sin(angle), cosine = std::cos(angle);
    const double half = (std::abs(area.width() * sine) + std::abs(area.height() * cosine)) / 2;
    const QPointF centre = Geometry::center(area);
    QLinearGradient gradient(QPointF(centre.x() - half * sine, centre.y() + half * cosine),
                             QPointF(centre.x() + half * sine, centre.y() - half * cosine));
    gradient.setSpread(QGradient::PadSpread);
    std::vector<QColor> colors;
    for (const RGB& stop : preset.stops())
        colors.push_back(stop.cgColor());
    gradient.setStops(Drawing::evenlySpread(colors));
    painter.fillRect(area, gradient);
}

void drawMesh(const MeshPreset& preset, const QRectF& rect, QPainter& painter)
{
    const QRectF area = Geometry::standardized(rect);
    const double longerSide = std::max(area.width(), area.height());
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    drawSolid(preset.base(), area, painter);
    for (const MeshPreset::Blob& blob : preset.blobs()) {
        const QPointF centre(area.x() + blob.x() * area.width(), area.y() + blob.y() * area.height());
        Drawing::drawRadialGradient(painter, centre, blob.radius() * longerSide,
                                    {{0, blob.color().cgColor(0.95)}, {1, blob.color().cgColor(0)}});
    }
    painter.restore();
}

} // namespace ImageCompositor
