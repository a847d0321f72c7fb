#include "ImageCompositorShadow.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/FloatMask.h"
#include "QuilloryCore/Image/LargeBuffer.h"
#include "QuilloryCore/Image/Platform.h"
#include "QuilloryCore/Parallel.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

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

// A layer's sigma in its reduced copy's cells stays at least this: below it the reduction and the
// enlargement would shape the blur more than the Gaussian does (the error stays below 4e-3 of
// full coverage at this sigma).
constexpr double smallestReducedSigma = 2;
constexpr int largestFactor = 1 << 20;

// Device pixels per cell of the copy a layer of that sigma is blurred from.
int reductionFor(double sigma)
{
    int factor = 1;
    while (sigma / (2.0 * factor) >= smallestReducedSigma && factor < largestFactor)
        factor *= 2;
    return factor;
}

// The sigma, in cells, that together with the box reduction and the linear enlargement (which
// add factor² / 4 to the variance) blurs by sigma pixels.
double reducedSigma(double sigma, int factor)
{
    if (factor == 1)
        return sigma;
    const double f = factor;
    return std::sqrt(sigma * sigma / (f * f) - 0.25);
}

// Adds the alpha of each pixel of one row of the device to its cell's sum.
void addAlphas(const uchar* pixels, int width, int factor, int* sums)
{
    const int wholeCells = width / factor;
    for (int cell = 0; cell < wholeCells; ++cell, pixels += 4 * factor) {
        int sum = 0;
        for (int i = 0; i < factor; ++i)
            sum += pixels[4 * i + 3];
        sums[cell] += sum;
    }
    for (int i = 0; i < width - wholeCells * factor; ++i)
        sums[wholeCells] += pixels[4 * i + 3];
}

// The device's coverage averaged over blocks of factor × factor pixels: cell (i, j) covers pixels
// [i f, i f + f) × [j f, j f + f), and pixels beyond the device count as transparent.
FloatMask coverage(const QImage& device, int factor)
{
    const int deviceWidth = device.width(), deviceHeight = device.height();
    const int width = (deviceWidth + factor - 1) / factor;
    const int height = (deviceHeight + factor - 1) / factor;
    FloatMask mask = FloatMask::uninitialized(width, height);
    if (mask.isNull())
        return mask;
    const uchar* const bits = device.constBits();
    const qsizetype bytesPerLine = device.bytesPerLine();
    const float scale = 1.0f / (255.0f * float(factor) * float(factor));
    const int grain = Parallel::grainFor(std::max(1, rowGrain / factor), qint64(deviceWidth) * factor);
    Parallel::forRanges(height, grain, [&](int begin, int end) {
        std::vector<int> sums(static_cast<std::size_t>(width));
        for (int row = begin; row < end; ++row) {
            std::fill(sums.begin(), sums.end(), 0);
            for (int y = row * factor; y < std::min(deviceHeight, (row + 1) * factor); ++y)
                addAlphas(bits + y * bytesPerLine, deviceWidth, factor, sums.data());
            float* values = mask.row(row);
            for (int cell = 0; cell < width; ++cell)
                values[cell] = float(sums[cell]) * scale;
        }
    });
    return mask;
}

// The mask reduced by two more: each cell the mean of four, those beyond the mask counting as 0.
FloatMask halved(const FloatMask& mask)
{
    const int width = (mask.width() + 1) / 2;
    const int height = (mask.height() + 1) / 2;
    FloatMask result = FloatMask::uninitialized(width, height);
    if (result.isNull())
        return result;
    const auto at = [&](int x, int y) {
        return x < mask.width() && y < mask.height() ? mask.at(x, y) : 0.0f;
    };
    Parallel::forRanges(height, Parallel::grainFor(rowGrain, 4 * width), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            float* values = result.row(y);
            for (int x = 0; x < width; ++x)
                values[x] = 0.25f * (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                     at(2 * x + 1, 2 * y + 1));
        }
    });
    return result;
}

} // namespace

std::optional<DeviceShadow> DeviceShadow::make(const QImage& device, double amount, double unit, double scale)
{
    const std::optional<QImage> bitmap = Platform::imageForDrawing(device);
    if (!bitmap)
        return std::nullopt;
    const int deviceWidth = bitmap->width(), deviceHeight = bitmap->height();

    DeviceShadow shadow;
    std::vector<double> sigmas;
    QRectF frame = Geometry::null();
    for (const LayerSpec& spec : layerSpecs) {
        Layer layer;
        layer.alpha = float(std::min(0.6, spec.opacity * amount * 1.4));
        layer.offset = spec.y * unit * scale;
        const double sigma = spec.blur * unit * scale * 0.47;
        // Too small to blur: the device's own shape.
        sigmas.push_back(sigma > 0.01 ? sigma : 0);
        layer.margin = ImageFilters::spreadMargin(sigmas.back());
        frame = Geometry::unite(frame,
                                QRectF(-layer.margin, -layer.margin - layer.offset,
                                       deviceWidth + 2.0 * layer.margin, deviceHeight + 2.0 * layer.margin));
        shadow.m_layers.push_back(std::move(layer));
    }
    frame = Geometry::integral(frame);
    if (!(Geometry::width(frame) < INT_MAX && Geometry::height(frame) < INT_MAX))
        return std::nullopt;
    shadow.m_frame = frame;
    shadow.m_deviceHeight = deviceHeight;
    shadow.m_top = int(deviceHeight - Geometry::maxY(frame));
    const int frameLeft = int(Geometry::minX(frame));
    const int frameWidth = int(Geometry::width(frame));

    // Each layer's copy is reduced from the one before, the sigmas growing from layer to layer.
    FloatMask mask;
    int maskFactor = 0;
    for (std::size_t i = 0; i < shadow.m_layers.size(); ++i) {
        Layer& layer = shadow.m_layers[i];
        const int factor = sigmas[i] > 0 ? reductionFor(sigmas[i]) : 1;
        if (mask.isNull() || factor < maskFactor) {
            mask = coverage(*bitmap, factor);
            maskFactor = factor;
        }
        while (maskFactor < factor && !mask.isNull()) {
            mask = halved(mask);
            maskFactor *= 2;
        }
        if (mask.isNull())
            return std::nullopt;
        layer.factor = factor;
        layer.blurred = ImageFilters::gaussianBlur(mask, sigmas[i] > 0 ? reducedSigma(sigmas[i], factor) : 0,
                                                   ImageFilters::Edges::Spread);
        if (layer.blurred.isNull())
            return std::nullopt;
        layer.cellMargin = (layer.blurred.width() - mask.width()) / 2;

        // The columns whose centres lie within the layer's margin, each between two cells.
        layer.firstColumn = std::clamp(-layer.margin - frameLeft, 0, frameWidth);
        layer.endColumn = std::clamp(deviceWidth + layer.margin - frameLeft, layer.firstColumn, frameWidth);
        const int lastCell = layer.blurred.width() - 1;
        for (int x = layer.firstColumn; x < layer.endColumn; ++x) {
            const double cell =
                std::clamp((frameLeft + x + 0.5) / factor - 0.5 + layer.cellMargin, 0.0, double(lastCell));
            const int left = std::min(int(cell), lastCell);
            layer.columnCell.push_back(left);
            layer.columnWeight.push_back(float(cell - left));
        }
    }
    return shadow;
}

QSize DeviceShadow::size() const
{
    return QSize(int(Geometry::width(m_frame)), int(Geometry::height(m_frame)));
}

DeviceShadow::RowReader::RowReader(const DeviceShadow& shadow) : m_shadow(shadow) {}

void DeviceShadow::RowReader::read(int y, int begin, int end, uchar* out)
{
    m_transparency.assign(std::size_t(std::max(0, end - begin)), 1.0f);
    const double deviceRow = y + m_shadow.m_top + 0.5;
    for (const Layer& layer : m_shadow.m_layers) {
        const double centre = deviceRow - layer.offset;
        const int from = std::max(begin, layer.firstColumn), to = std::min(end, layer.endColumn);
        if (centre < -layer.margin || centre > m_shadow.m_deviceHeight + layer.margin || from >= to)
            continue;
        // One cell more than the row holds, so that the last cell's neighbour reads as 0.
        m_cells.resize(std::size_t(layer.blurred.width()) + 1);
        m_cells.back() = 0;
        layer.blurred.readRow(centre / layer.factor - 0.5 + layer.cellMargin, m_cells.data());
        const int* cells = layer.columnCell.data() - layer.firstColumn;
        const float* weights = layer.columnWeight.data() - layer.firstColumn;
        float* transparency = m_transparency.data() - begin;
        for (int x = from; x < to; ++x) {
            const float* left = m_cells.data() + cells[x];
            transparency[x] *= 1 - layer.alpha * (left[0] + (left[1] - left[0]) * weights[x]);
        }
    }
    for (int x = begin; x < end; ++x)
        out[x - begin] = uchar(std::clamp(1 - m_transparency[x - begin], 0.0f, 1.0f) * 255.0f + 0.5f);
}

std::optional<Shadow> shadowImage(const QImage& device, double amount, double unit, double scale)
{
    const std::optional<DeviceShadow> shadow = DeviceShadow::make(device, amount, unit, scale);
    if (!shadow)
        return std::nullopt;
    const QSize size = shadow->size();
    QImage image = LargeBuffer::image(size.width(), size.height(), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const int grain = Parallel::grainFor(rowGrain, 4 * qint64(size.width()));
    Parallel::forRanges(size.height(), grain, [&](int begin, int end) {
        DeviceShadow::RowReader reader(*shadow);
        std::vector<uchar> alphas(std::size_t(size.width()));
        for (int y = begin; y < end; ++y) {
            reader.read(y, 0, size.width(), alphas.data());
            quint32* pixels = reinterpret_cast<quint32*>(bits + y * bytesPerLine);
            // Black: only the alpha byte, the last in memory, is set.
            for (int x = 0; x < size.width(); ++x)
                pixels[x] = qToLittleEndian(quint32(alphas[x]) << 24);
        }
    });
    return Shadow{std::move(image), shadow->frame()};
}

QRectF shadowRectOnCanvas(const QRectF& frame, const QRectF& deviceBox, const QSize& devicePixels)
{
    const double pixelsPerUnit = devicePixels.width() / std::max(1.0, Geometry::width(deviceBox));
    return QRectF(Geometry::minX(deviceBox) + Geometry::minX(frame) / pixelsPerUnit,
                  Geometry::minY(deviceBox) + (devicePixels.height() - Geometry::maxY(frame)) / pixelsPerUnit,
                  Geometry::width(frame) / pixelsPerUnit, Geometry::height(frame) / pixelsPerUnit);
}

} // namespace ImageCompositor
