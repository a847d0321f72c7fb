#include "ImageCompositorShadow.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/FloatMask.h"
#include "QuilloryCore/Image/ImageFilters.h"
#include "QuilloryCore/Image/LargeBuffer.h"
#include "QuilloryCore/Image/Platform.h"
#include "QuilloryCore/Parallel.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace ImageCompositor {

namespace {

// Rows handed to one thread at a time.
constexpr int rowGrain = 16;

// Blur and downward offset in units of u, and opacity at full strength, closest layer first.
struct LayerSpec
{
    double blur;
    double y;
    double opacity;
};

constexpr std::array<LayerSpec, 3> layerSpecs = {LayerSpec{3, 1, 0.16}, LayerSpec{22, 10, 0.18},
                                                 LayerSpec{70, 34, 0.26}};

// One layer as it is laid out before its mask is blurred.
struct Layer
{
    double alpha;
    // Above 0.01 the mask is blurred, spreading by margin pixels on every side.
    double sigma;
    int margin;
    // Downwards, in pixels; fractional.
    double offset;

    bool isBlurred() const { return sigma > 0.01; }

    // The blurred, moved layer's rectangle, y up like the frame.
    QRectF extent(const QSize& device) const
    {
        return QRectF(-margin, -margin - offset, device.width() + 2.0 * margin,
                      device.height() + 2.0 * margin);
    }
};

Layer layerFor(const LayerSpec& spec, double amount, double unitScale)
{
    Layer layer{std::min(0.6, spec.opacity * amount * 1.4), spec.blur * unitScale * 0.47, 0,
                spec.y * unitScale};
    if (layer.isBlurred())
        layer.margin = ImageFilters::spreadMargin(layer.sigma);
    return layer;
}

FloatMask alphaMask(const QImage& device)
{
    FloatMask mask = FloatMask::uninitialized(device.width(), device.height());
    if (mask.isNull())
        return mask;
    Parallel::forRanges(device.height(), rowGrain, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const uchar* pixels = device.constScanLine(y);
            float* values = mask.row(y);
            for (int x = 0; x < mask.width(); ++x)
                values[x] = float(pixels[4 * x + 3]) / 255.0f;
        }
    });
    return mask;
}

// One layer's blurred mask as the rows of the frame read it: each frame pixel's centre, moved up by
// the layer's offset, is sampled between two rows of the mask (whose pixel (0, 0) lies at
// (-margin, -margin) of the device's y-down pixels); the columns line up whole.
class LayerSampler
{
public:
    LayerSampler(const ImageFilters::BlurredMask& mask, const Layer& layer, const QRectF& frame,
                 int deviceHeight)
        : m_mask(mask), m_alpha(float(layer.alpha)),
          m_firstRow(deviceHeight - Geometry::maxY(frame) - layer.offset + layer.margin),
          m_firstColumn(int(Geometry::minX(frame)) + layer.margin)
    {}

    // Multiplies each pixel of the frame's row y by what this layer lets through, 1 − alpha × mask;
    // values holds a row of the mask.
    void attenuate(int y, float* transparency, int width, std::vector<float>& values) const
    {
        values.resize(std::size_t(m_mask.width()));
        m_mask.readRow(m_firstRow + y, values.data());
        const int begin = std::max(0, -m_firstColumn);
        const int end = std::min(width, m_mask.width() - m_firstColumn);
        const float* columns = values.data() + m_firstColumn;
        for (int x = begin; x < end; ++x)
            transparency[x] *= 1 - m_alpha * columns[x];
    }

private:
    const ImageFilters::BlurredMask& m_mask;
    float m_alpha;
    double m_firstRow;
    int m_firstColumn;
};

// Black, the layers laid over each other as alpha, rounded to whole levels once.
QImage composited(const std::vector<LayerSampler>& layers, const QSize& size)
{
    QImage image = LargeBuffer::image(size.width(), size.height(), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return image;
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    Parallel::forRanges(size.height(), rowGrain, [&](int begin, int end) {
        std::vector<float> transparency(std::size_t(size.width()));
        std::vector<float> values;
        for (int y = begin; y < end; ++y) {
            std::fill(transparency.begin(), transparency.end(), 1.0f);
            for (const LayerSampler& layer : layers)
                layer.attenuate(y, transparency.data(), size.width(), values);
            quint32* pixels = reinterpret_cast<quint32*>(bits + y * bytesPerLine);
            for (int x = 0; x < size.width(); ++x) {
                const auto alpha = quint32(std::clamp(1 - transparency[x], 0.0f, 1.0f) * 255.0f + 0.5f);
                // Black: only the alpha byte, the last in memory, is set.
                pixels[x] = qToLittleEndian(alpha << 24);
            }
        }
    });
    return image;
}

} // namespace

std::optional<Shadow> shadowImage(const QImage& device, double amount, double unit, double scale)
{
    const std::optional<QImage> bitmap = Platform::imageForDrawing(device);
    if (!bitmap)
        return std::nullopt;
    const FloatMask mask = alphaMask(*bitmap);
    if (mask.isNull())
        return std::nullopt;

    std::array<Layer, layerSpecs.size()> layers;
    QRectF frame = Geometry::null();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        layers[i] = layerFor(layerSpecs[i], amount, unit * scale);
        frame = Geometry::unite(frame, layers[i].extent(bitmap->size()));
    }
    frame = Geometry::integral(frame);
    if (!(Geometry::width(frame) < INT_MAX && Geometry::height(frame) < INT_MAX))
        return std::nullopt;

    // A layer too small to blur takes the device's mask as it is.
    std::array<ImageFilters::BlurredMask, layerSpecs.size()> blurred;
    std::vector<LayerSampler> samplers;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const double sigma = layers[i].isBlurred() ? layers[i].sigma : 0;
        blurred[i] = ImageFilters::gaussianBlur(mask, sigma, ImageFilters::Edges::Spread);
        if (blurred[i].isNull())
            return std::nullopt;
        samplers.emplace_back(blurred[i], layers[i], frame, bitmap->height());
    }
    QImage image = composited(samplers, QSize(int(Geometry::width(frame)), int(Geometry::height(frame))));
    if (image.isNull())
        return std::nullopt;
    return Shadow{std::move(image), frame};
}

QRectF shadowRectOnCanvas(const QRectF& frame, const QRectF& deviceBox, const QSize& devicePixels)
{
    const double pixelsPerUnit = devicePixels.width() / std::max(1.0, Geometry::width(deviceBox));
    return QRectF(Geometry::minX(deviceBox) + Geometry::minX(frame) / pixelsPerUnit,
                  Geometry::minY(deviceBox) + (devicePixels.height() - Geometry::maxY(frame)) / pixelsPerUnit,
                  Geometry::width(frame) / pixelsPerUnit, Geometry::height(frame) / pixelsPerUnit);
}

} // namespace ImageCompositor
