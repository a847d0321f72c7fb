#include "ImageCompositorBackground.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/ImageFilters.h"
#include "QuilloryCore/Image/OffscreenRender.h"
#include "QuilloryCore/Image/Platform.h"
#include "QuilloryCore/Image/PremultipliedPixel.h"
#include "QuilloryCore/Parallel.h"
#include "QuilloryCore/Render/Drawing.h"
#include "QuilloryCore/Render/FrameRendererLayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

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

// Mesh pixels ---------------------------------------------------------------------------------------

// QPainter's gradients look their colours up in a table of this many entries.
constexpr int gradientTableSize = 1024;
constexpr int lastEntry = gradientTableSize - 1;

// One blob's radial gradient as QPainter paints it: its table of premultiplied colours from the
// centre (colour at alpha 0.95) out to the edge (alpha 0, which leaves a pixel as it is), looked
// up by the distance of each pixel's centre.
class BlobPixels
{
public:
    BlobPixels(const MeshPreset::Blob& blob, const QRectF& rect)
        : m_centreX(rect.x() + blob.x() * rect.width()), m_centreY(rect.y() + blob.y() * rect.height()),
          m_radius(blob.radius() * std::max(rect.width(), rect.height()))
    {
        // The stops' alpha in sixteen bits, as the table is made before it is rounded to bytes.
        const double alpha = std::round(0.95 * 65535) / 65535;
        const QColor color = blob.color().cgColor();
        const double perEntry = m_radius / lastEntry;
        for (int i = 0; i < gradientTableSize; ++i) {
            const double remaining = alpha * (1 - double(i) / lastEntry);
            const auto channel = [&](int value) { return uchar(std::lround(value * remaining)); };
            m_colours[i] = PremultipliedPixel::fromBytes(channel(color.red()), channel(color.green()),
                                                         channel(color.blue()), channel(255));
            // Entry i is read up to a distance of (i + 0.5) entries.
            m_bounds[i] = (i + 0.5) * perEntry * ((i + 0.5) * perEntry);
        }
    }

    // Columns [begin, end) of pixel row y, blended over what is there. Walks away from the centre,
    // so that the entry only ever grows and no distance needs a square root.
    void paint(int y, int begin, int end, quint32* row) const
    {
        const double dy = y + 0.5 - m_centreY;
        if (!(std::abs(dy) < m_radius))
            return;
        const int centre = int(std::floor(m_centreX));
        const int split = std::clamp(centre, begin, end);
        walk(dy * dy, split, end, 1, row);
        walk(dy * dy, split - 1, begin - 1, -1, row);
    }

private:
    void walk(double dy2, int from, int to, int step, quint32* row) const
    {
        int entry = 0;
        for (int x = from; x != to; x += step) {
            const double dx = x + 0.5 - m_centreX;
            const double distance2 = dx * dx + dy2;
            while (entry < lastEntry && distance2 >= m_bounds[entry])
                ++entry;
            if (entry == lastEntry)
                return;
            row[x] = PremultipliedPixel::over(m_colours[entry], row[x]);
        }
    }

    double m_centreX;
    double m_centreY;
    double m_radius;
    std::array<quint32, gradientTableSize> m_colours;
    std::array<double, gradientTableSize> m_bounds;
};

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

void paintMesh(const MeshPreset& preset, const QRectF& rect, QImage& image, const QRegion& pixels)
{
    const QRectF area = Geometry::standardized(rect);
    std::vector<BlobPixels> blobs;
    for (const MeshPreset::Blob& blob : preset.blobs())
        blobs.emplace_back(blob, area);
    const QColor base = preset.base().cgColor();
    const quint32 basePixel =
        PremultipliedPixel::fromBytes(uchar(base.red()), uchar(base.green()), uchar(base.blue()), 255);

    // The pixels whose centres lie in the area, within `pixels` and the image; a row at a time.
    const QRect whole(
        QPoint(int(std::ceil(area.left() - 0.5)), int(std::ceil(area.top() - 0.5))),
        QPoint(int(std::ceil(area.right() - 0.5)) - 1, int(std::ceil(area.bottom() - 0.5)) - 1));
    const QRegion painted = pixels.intersected(whole.intersected(image.rect()));
    struct Run
    {
        int y;
        int begin;
        int end;
    };
    std::vector<Run> runs;
    for (const QRect& part : painted) {
        for (int y = part.top(); y <= part.bottom(); ++y)
            runs.push_back({y, part.left(), part.right() + 1});
    }
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const int grain = Parallel::grainFor(16, qint64(image.width()) * qint64(blobs.size() + 1));
    Parallel::forRanges(int(runs.size()), grain, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const Run& run = runs[i];
            auto* const row = reinterpret_cast<quint32*>(bits + run.y * bytesPerLine);
            std::fill(row + run.begin, row + run.end, basePixel);
            for (const BlobPixels& blob : blobs)
                blob.paint(run.y, run.begin, run.end, row);
        }
    });
}

} // namespace ImageCompositor
