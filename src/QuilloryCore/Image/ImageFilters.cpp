#include "ImageFilters.h"

#include "QuilloryCore/Image/LargeBuffer.h"
#include "QuilloryCore/Image/Platform.h"
#include "QuilloryCore/Image/TargetClones.h"
#include "QuilloryCore/Parallel.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <vector>

namespace ImageFilters {

namespace {

// One premultiplied RGBA pixel as four floats on the 0...255 scale; one vector register.
using Pixel = float __attribute__((vector_size(16)));
using PixelBytes = std::uint8_t __attribute__((vector_size(4)));

constexpr QImage::Format workingFormat = QImage::Format_RGBA8888_Premultiplied;

// Taps reach this many sigmas; the weight left out beyond is below 5e-4 of the whole.
constexpr double kernelReach = 3.5;
constexpr int largestFactor = 1 << 24;

// The one-dimensional kernel applied along each axis, on the copy reduced by `factor`.
struct Kernel
{
    int factor = 1;
    // Symmetric weights from the centre outwards, summing to 1 over both sides.
    std::vector<float> weights;

    int radius() const { return int(weights.size()) - 1; }
};

// A reduced copy is blurred with a sigma of at least this: below it the error of the reduction and
// the interpolation would exceed what the blur promises (two levels of 255 for images, 2e-3 of
// coverage for masks); at twice it the next reduction takes over, so kernels stay short.
constexpr double smallestReducedImageSigma = 3.5;
constexpr double smallestReducedMaskSigma = 5;

Kernel kernelFor(double sigma, double smallestReducedSigma)
{
    Kernel kernel;
    while (sigma / (2.0 * kernel.factor) >= smallestReducedSigma && kernel.factor < largestFactor)
        kernel.factor *= 2;
    const double f = kernel.factor;
    // Box reduction and linear enlargement add f² / 4 to the variance between them.
    const double reduced = kernel.factor == 1 ? sigma : std::sqrt(sigma * sigma / (f * f) - 0.25);
    const int radius = std::max(1, int(std::ceil(kernelReach * reduced)));
    std::vector<double> weights(radius + 1);
    double total = 0;
    for (int i = 0; i <= radius; ++i) {
        weights[i] = std::exp(-0.5 * (i / reduced) * (i / reduced));
        total += i == 0 ? weights[i] : 2 * weights[i];
    }
    for (const double weight : weights)
        kernel.weights.push_back(float(weight / total));
    return kernel;
}

// Along one axis: the output coordinates made (in the source's coordinates, so negative in the
// margin of a spreading blur) and, for each, the two blurred cells of the reduced copy it is
// interpolated from.
struct Axis
{
    int outBegin = 0;
    int outCount = 0;
    // Blurred cells needed, from cellBegin on; cell c covers source coordinates [c f, c f + f).
    int cellBegin = 0;
    int cellCount = 0;
    // Per output: its left cell, counted from cellBegin, and the weight of the cell after it.
    std::vector<int> cell;
    std::vector<float> weight;
};

Axis axisFor(int outBegin, int outCount, int factor)
{
    Axis axis;
    axis.outBegin = outBegin;
    axis.outCount = outCount;
    axis.cell.resize(outCount);
    axis.weight.resize(outCount);
    for (int i = 0; i < outCount; ++i) {
        const double u = (outBegin + i + 0.5) / factor - 0.5;
        const double left = std::floor(u);
        axis.cell[i] = int(left);
        axis.weight[i] = float(u - left);
    }
    axis.cellBegin = axis.cell.front();
    axis.cellCount = axis.cell.back() - axis.cellBegin + 2;
    for (int& cell : axis.cell)
        cell -= axis.cellBegin;
    return axis;
}

Pixel loadPixel(const float* values)
{
    Pixel pixel;
    std::memcpy(&pixel, values, sizeof pixel);
    return pixel;
}

void storePixel(float* values, Pixel pixel)
{
    std::memcpy(values, &pixel, sizeof pixel);
}

// Working copies hold floats, `channels` per pixel, on the scale of the source.
class ImageSource
{
public:
    static constexpr int channels = 4;

    explicit ImageSource(const QImage& image)
        : m_bits(image.constBits()), m_bytesPerLine(image.bytesPerLine()), m_width(image.width()),
          m_height(image.height())
    {}

    int width() const { return m_width; }
    int height() const { return m_height; }
    // target += times x row y.
    void addRow(int y, float times, float* target) const
    {
        const uchar* bytes = m_bits + y * m_bytesPerLine;
        for (int i = 0; i < channels * m_width; ++i)
            target[i] += times * float(bytes[i]);
    }

private:
    const uchar* m_bits;
    qsizetype m_bytesPerLine;
    int m_width;
    int m_height;
};

struct MaskSource
{
    static constexpr int channels = 1;
    const FloatMask& mask;

    int width() const { return mask.width(); }
    int height() const { return mask.height(); }
    void addRow(int y, float times, float* target) const
    {
        const float* values = mask.row(y);
        const int count = mask.width();
        for (int i = 0; i < count; ++i)
            target[i] += times * values[i];
    }
};

// Rounds premultiplied pixels to bytes, never leaving a colour component above its alpha.
QUILLORY_TARGET_CLONES void storePixels(const float* values, int count, uchar* bytes)
{
    for (int i = 0; i < 4 * count; i += 4) {
        const float alpha = std::clamp(values[i + 3], 0.0f, 255.0f);
        for (int c = 0; c < 4; ++c)
            bytes[i + c] = uchar(int(std::clamp(values[i + c], 0.0f, alpha) + 0.5f));
    }
}

// Holds the image's bits rather than the image: QImage::scanLine() detaches, which is not safe
// from several threads at once.
class ImageSink
{
public:
    explicit ImageSink(QImage& image)
        : m_bits(image.bits()), m_bytesPerLine(image.bytesPerLine()), m_width(image.width())
    {}

    void writeRow(int y, const float* values) const
    {
        storePixels(values, m_width, m_bits + y * m_bytesPerLine);
    }

private:
    uchar* m_bits;
    qsizetype m_bytesPerLine;
    int m_width;
};

struct MaskSink
{
    FloatMask& mask;

    void writeRow(int y, const float* values) const { std::copy_n(values, mask.width(), mask.row(y)); }
};

// How many of the source coordinates [from, from + count) lie before the source's first
// coordinate, inside it ([first, end) of it) and after its last, for a source of `length`.
struct Span
{
    qint64 before;
    int first;
    int end;
    qint64 after;
};

Span spanOf(qint64 from, qint64 count, int length)
{
    const int first = int(std::clamp<qint64>(from, 0, length));
    const int end = int(std::clamp<qint64>(from + count, first, length));
    const qint64 before = std::clamp<qint64>(-from, 0, count);
    return {before, first, end, count - before - (end - first)};
}

// Cells [begin, end) of reduced row `row`: each the average of its factor x factor source pixels,
// those outside the source being copies of the nearest edge pixel (Clamp) or transparent (Spread).
// Runs of edge copies are counted rather than visited, so the cost stays with the source's size
// however large the factor.
template <typename Source>
void reduceRow(const Source& source, Edges edges, int factor, int row, int begin, int end,
               std::vector<float>& columns, std::vector<float>& cells)
{
    constexpr int channels = Source::channels;
    const float edgeWeight = edges == Edges::Clamp ? 1.0f : 0.0f;
    const Span rows = spanOf(qint64(row) * factor, factor, source.height());
    columns.assign(std::size_t(source.width()) * channels, 0.0f);
    for (int y = rows.first; y < rows.end; ++y)
        source.addRow(y, 1.0f, columns.data());
    if (rows.before > 0)
        source.addRow(0, float(rows.before) * edgeWeight, columns.data());
    if (rows.after > 0)
        source.addRow(source.height() - 1, float(rows.after) * edgeWeight, columns.data());

    const float scale = 1.0f / (float(factor) * float(factor));
    const float* firstColumn = columns.data();
    const float* lastColumn = columns.data() + (source.width() - 1) * channels;
    cells.resize(std::size_t(end - begin) * channels);
    for (int c = 0; c < end - begin; ++c) {
        const qint64 first = qint64(begin + c) * factor;
        float* cell = &cells[c * channels];
        if (first >= 0 && first + factor <= source.width()) {
            const float* column = &columns[first * channels];
            for (int k = 0; k < channels; ++k) {
                float sum = 0;
                for (int i = 0; i < factor; ++i)
                    sum += column[i * channels + k];
                cell[k] = sum * scale;
            }
            continue;
        }
        const Span span = spanOf(first, factor, source.width());
        for (int k = 0; k < channels; ++k) {
            float sum =
                (float(span.before) * firstColumn[k] + float(span.after) * lastColumn[k]) * edgeWeight;
            for (int x = span.first; x < span.end; ++x)
                sum += columns[x * channels + k];
            cell[k] = sum * scale;
        }
    }
}

// out[i] = the kernel applied around centre[i], for i in [0, count), the neighbours at distance t
// lying at centre[i -+ t * step]: along a row (step = channels) or down columns (step = row
// stride). Thirty-two sums at a time stay in registers over all taps.
QUILLORY_TARGET_CLONES void convolve(const float* centre, qsizetype step, int count, const float* weights,
                                     int radius, float* out)
{
    using Floats = float __attribute__((vector_size(32)));
    constexpr int lanes = 8;
    constexpr int block = 4 * lanes;
    int i = 0;
    for (; i + block <= count; i += block) {
        Floats sum[4];
        for (int k = 0; k < 4; ++k) {
            Floats middle;
            std::memcpy(&middle, centre + i + k * lanes, sizeof middle);
            sum[k] = middle * weights[0];
        }
        for (int t = 1; t <= radius; ++t) {
            for (int k = 0; k < 4; ++k) {
                Floats before, after;
                std::memcpy(&before, centre + i + k * lanes - t * step, sizeof before);
                std::memcpy(&after, centre + i + k * lanes + t * step, sizeof after);
                sum[k] += (before + after) * weights[t];
            }
        }
        for (int k = 0; k < 4; ++k)
            std::memcpy(out + i + k * lanes, &sum[k], sizeof sum[k]);
    }
    for (; i < count; ++i) {
        float sum = centre[i] * weights[0];
        for (int t = 1; t <= radius; ++t)
            sum += (centre[i - t * step] + centre[i + t * step]) * weights[t];
        out[i] = sum;
    }
}

void convolve(const float* centre, qsizetype step, int count, const Kernel& kernel, float* out)
{
    convolve(centre, step, count, kernel.weights.data(), kernel.radius(), out);
}

template <typename Value> Value mix(Value a, Value b, float t)
{
    return a + (b - a) * t;
}

// Enlarges one row of the blurred copy to the output's width.
template <int channels> void enlargeRow(const float* cells, const Axis& xs, float* out)
{
    for (int x = 0; x < xs.outCount; ++x) {
        const float* left = cells + xs.cell[x] * channels;
        if constexpr (channels == 4) {
            storePixel(out + 4 * x, mix(loadPixel(left), loadPixel(left + 4), xs.weight[x]));
        } else {
            out[x] = mix(left[0], left[1], xs.weight[x]);
        }
    }
}

// The cells of an axis as outputs of their own: cell i read whole, for a result kept reduced.
Axis cellsOf(const Axis& axis)
{
    Axis cells;
    cells.outCount = axis.cellCount;
    cells.cellBegin = axis.cellBegin;
    cells.cellCount = axis.cellCount + 1;
    cells.cell.resize(axis.cellCount);
    std::iota(cells.cell.begin(), cells.cell.end(), 0);
    cells.weight.assign(axis.cellCount, 0.0f);
    return cells;
}

// What a blur hands its sink: the rows of the full-size result, or the blurred cells of the
// reduced copy, which the caller enlarges as it reads them.
enum class Output
{
    FullSize,
    Reduced,
};

// Reduces and blurs along rows into a buffer, then blurs down columns and enlarges into the sink.
// Output rows go in bands whose row-blurred rows fit in bandBufferBytes, so that an exact kernel
// on a large image does not need a working copy four times the image's size; most reduced copies
// fit in one band.
template <typename Source, typename Sink>
bool blur(const Source& source, const Kernel& kernel, Edges edges, int margin, Output output,
          const Sink& sink)
{
    constexpr int channels = Source::channels;
    constexpr qsizetype bandBufferBytes = qsizetype(32) << 20;
    const int radius = kernel.radius();
    const int factor = kernel.factor;
    const Axis xs = axisFor(-margin, source.width() + 2 * margin, factor);
    const Axis fullRows = axisFor(-margin, source.height() + 2 * margin, factor);
    const bool enlarges = output == Output::FullSize && factor > 1;
    const Axis ys = output == Output::FullSize ? fullRows : cellsOf(fullRows);
    const int rowsPerCell = output == Output::FullSize ? factor : 1;

    const qsizetype stride = qsizetype(xs.cellCount) * channels;
    const qsizetype bandCells =
        std::max<qsizetype>(32, bandBufferBytes / qsizetype(sizeof(float)) / stride - 2 * radius);
    const int bandRows = int(std::min<qsizetype>(ys.outCount, (bandCells - 2) * rowsPerCell));
    const qsizetype bufferRows = std::min<qsizetype>(ys.cellCount, bandCells) + 2 * radius;
    const LargeBuffer::Array<float> rowBlurred = LargeBuffer::array<float>(std::size_t(stride) * bufferRows);
    if (!rowBlurred)
        return false;

    for (int bandBegin = 0; bandBegin < ys.outCount; bandBegin += bandRows) {
        const int bandEnd = std::min(ys.outCount, bandBegin + bandRows);
        // Row r of the buffer holds reduced row ys.cellBegin + bandCell - radius + r, blurred along x.
        const int bandCell = ys.cell[bandBegin];
        // Small copies are blurred on the calling thread alone.
        const qint64 rowSteps = stride * (2 * radius + 1);
        const int blurredRows = ys.cell[bandEnd - 1] + 2 - bandCell + 2 * radius;
        Parallel::forRanges(blurredRows, Parallel::grainFor(4, rowSteps), [&](int begin, int end) {
            std::vector<float> columns, cells;
            for (int r = begin; r < end; ++r) {
                reduceRow(source, edges, factor, ys.cellBegin + bandCell - radius + r, xs.cellBegin - radius,
                          xs.cellBegin + xs.cellCount + radius, columns, cells);
                convolve(cells.data() + radius * channels, channels, int(stride), kernel,
                         rowBlurred.get() + r * stride);
            }
        });

        const int columnGrain = Parallel::grainFor(std::max(32, 16 * rowsPerCell), rowSteps);
        Parallel::forRanges(bandEnd - bandBegin, columnGrain, [&](int begin, int end) {
            begin += bandBegin;
            end += bandBegin;
            // The task's rows of the blurred copy, made a strip of columns at a time so that the
            // rows each strip reads stay in the cache from one blurred row to the next.
            const int firstCell = ys.cell[begin];
            const int cells = ys.cell[end - 1] + 2 - firstCell;
            std::vector<float> blurred(std::size_t(cells) * stride);
            constexpr int strip = 256;
            for (qsizetype x0 = 0; x0 < stride; x0 += strip) {
                for (int c = 0; c < cells; ++c) {
                    convolve(rowBlurred.get() + (firstCell - bandCell + c + radius) * stride + x0, stride,
                             int(std::min<qsizetype>(strip, stride - x0)), kernel,
                             blurred.data() + c * stride + x0);
                }
            }
            std::vector<float> mixed(stride);
            std::vector<float> out(enlarges ? std::size_t(xs.outCount) * channels : 0);
            for (int y = begin; y < end; ++y) {
                const float* upper = blurred.data() + (ys.cell[y] - firstCell) * stride;
                if (const float t = ys.weight[y]; t != 0) {
                    const float* lower = upper + stride;
                    for (qsizetype i = 0; i < stride; ++i)
                        mixed[i] = mix(upper[i], lower[i], t);
                    upper = mixed.data();
                }
                if (enlarges) {
                    enlargeRow<channels>(upper, xs, out.data());
                    sink.writeRow(y, out.data());
                } else {
                    sink.writeRow(y, upper);
                }
            }
        });
    }
    return true;
}

// Sigmas from here up to the first reduction are blurred recursively: the exact kernel's cost grows
// with sigma, the recursion's does not, and from about here on it is the cheaper.
constexpr double smallestRecursiveSigma = 4;

// A Gaussian as the sum of a causal and an anticausal fourth-order recursive filter (Deriche's
// approximation), within 1e-3 of the sampled kernel from sigma 2 on. Both directions share the
// feedback; each has its own feed-forward, and both are normalised so that the sum of the two
// impulse responses is 1.
struct Recursion
{
    // y[n] = sum causal[m] x[n - m] (m = 0...3) - sum feedback[m] y[n - 1 - m] (m = 0...3)
    std::array<float, 4> causal{};
    // y[n] = sum anticausal[m] x[n + 1 + m] - sum feedback[m] y[n + 1 + m]
    std::array<float, 4> anticausal{};
    std::array<float, 4> feedback{};
    // Each direction's output for a constant input of 1, for starting at an edge that continues.
    float causalGain = 0;
    float anticausalGain = 0;
    // Rows or columns beyond a band that the recursion reads to settle; what lies further away
    // weighs less than 1e-4.
    int reach = 0;
};

Recursion recursionFor(double sigma)
{
    using Complex = std::complex<double>;
    const std::array<Complex, 4> alpha{Complex(0.84, 1.8675), Complex(0.84, -1.8675),
                                       Complex(-0.34015, -0.1299), Complex(-0.34015, 0.1299)};
    const std::array<Complex, 4> lambda{Complex(1.783, 0.6318), Complex(1.783, -0.6318),
                                        Complex(1.723, 1.997), Complex(1.723, -1.997)};
    std::array<Complex, 4> pole;
    std::array<Complex, 4> weight;
    for (int k = 0; k < 4; ++k) {
        pole[k] = std::exp(-lambda[k] / sigma);
        weight[k] = alpha[k] / (sigma * std::sqrt(2 * std::numbers::pi));
    }
    // The denominator prod (1 - pole w) and the numerator sum weight_k prod_{j != k} (1 - pole_j w).
    std::array<Complex, 5> denominator{1.0};
    for (int k = 0; k < 4; ++k) {
        for (int m = 4; m > 0; --m)
            denominator[m] -= pole[k] * denominator[m - 1];
    }
    std::array<Complex, 5> numerator{};
    for (int k = 0; k < 4; ++k) {
        std::array<Complex, 5> product{1.0};
        for (int j = 0; j < 4; ++j) {
            if (j == k)
                continue;
            for (int m = 4; m > 0; --m)
                product[m] -= pole[j] * product[m - 1];
        }
        for (int m = 0; m < 5; ++m)
            numerator[m] += weight[k] * product[m];
    }
    // The anticausal half is the causal response without its first tap.
    std::array<double, 5> b{}, bb{}, a{};
    for (int m = 0; m < 5; ++m) {
        b[m] = numerator[m].real();
        a[m] = denominator[m].real();
    }
    for (int m = 1; m < 5; ++m)
        bb[m] = b[m] - a[m] * b[0];
    const double feedbackSum = a[1] + a[2] + a[3] + a[4];
    const double causalSum = (b[0] + b[1] + b[2] + b[3]) / (1 + feedbackSum);
    const double anticausalSum = (bb[1] + bb[2] + bb[3] + bb[4]) / (1 + feedbackSum);
    const double scale = 1 / (causalSum + anticausalSum);
    Recursion recursion;
    for (int m = 0; m < 4; ++m) {
        recursion.causal[m] = float(b[m] * scale);
        recursion.anticausal[m] = float(bb[m + 1] * scale);
        recursion.feedback[m] = float(a[m + 1]);
    }
    recursion.causalGain = float(causalSum * scale);
    recursion.anticausalGain = float(anticausalSum * scale);
    // The slowest pole decays as exp(-1.723 n / sigma).
    recursion.reach = int(std::ceil(std::log(1e4) / 1.723 * sigma)) + 4;
    return recursion;
}

// Sixteen columns of a strip, blurred down together: enough to hide the recursion's latency, few
// enough to stay in registers.
using StripLanes = float __attribute__((vector_size(64)));

// Runs the recursion along `count` samples of one Lane (float, Pixel, StripLanes) each, inStep
// floats apart in `in` and outStep floats apart in `out` (which may not overlap); the samples before
// the first and after the last repeat the first and the last. All lanes are independent, so a run of them goes through the
// registers together.
template <typename Lane>
QUILLORY_TARGET_CLONES void recurse(const float* in, qsizetype inStep, int count, const Recursion& r,
                                    float* out, qsizetype outStep)
{
    // Through memory, not by value: a wide vector as an argument would change the calling convention.
    const auto load = [](Lane& value, const float* at) { std::memcpy(&value, at, sizeof value); };
    const auto store = [](float* at, const Lane& value) { std::memcpy(at, &value, sizeof value); };
    // Causal, into out.
    Lane x0, x1, x2, x3, y1, y2, y3, y4, y;
    load(x0, in);
    x1 = x2 = x3 = x0;
    y1 = y2 = y3 = y4 = x0 * r.causalGain;
    for (int n = 0; n < count; ++n) {
        x3 = x2;
        x2 = x1;
        x1 = x0;
        load(x0, in + n * inStep);
        // The newest output last: each step then waits for one product and one difference only.
        y = r.causal[0] * x0 + r.causal[1] * x1 + r.causal[2] * x2 + r.causal[3] * x3 - r.feedback[3] * y4 -
            r.feedback[2] * y3 - r.feedback[1] * y2 - r.feedback[0] * y1;
        y4 = y3;
        y3 = y2;
        y2 = y1;
        y1 = y;
        store(out + n * outStep, y);
    }
    // Anticausal, added.
    Lane a1, a2, a3, a4, sum;
    load(a1, in + qsizetype(count - 1) * inStep);
    a2 = a3 = a4 = a1;
    y1 = y2 = y3 = y4 = a1 * r.anticausalGain;
    for (int n = count - 1; n >= 0; --n) {
        y = r.anticausal[0] * a1 + r.anticausal[1] * a2 + r.anticausal[2] * a3 + r.anticausal[3] * a4 -
            r.feedback[3] * y4 - r.feedback[2] * y3 - r.feedback[1] * y2 - r.feedback[0] * y1;
        a4 = a3;
        a3 = a2;
        a2 = a1;
        load(a1, in + n * inStep);
        y4 = y3;
        y3 = y2;
        y2 = y1;
        y1 = y;
        load(sum, out + n * outStep);
        sum += y;
        store(out + n * outStep, sum);
    }
}

// The recursive blur at full size: rows are read with `reach` samples of edge beyond each end (as
// the reduction at factor 1 extends them), blurred along, kept in a band buffer with `reach` rows
// above and below the band, and blurred down strips of columns into the sink. The edges repeat
// (Clamp) or are transparent (Spread) for as far as the recursion looks, so they come out as exact
// as the middle.
template <typename Source, typename Sink>
bool recursiveBlur(const Source& source, const Recursion& recursion, Edges edges, int margin, int rowCount,
                   const Sink& sink)
{
    constexpr int channels = Source::channels;
    constexpr qsizetype bandBufferBytes = qsizetype(32) << 20;
    constexpr int strip = int(sizeof(StripLanes) / sizeof(float));
    const int reach = recursion.reach;
    const int columns = source.width() + 2 * margin + 1;
    const qsizetype rowLength = qsizetype(columns) * channels;
    // Rows padded to whole strips, so that no two threads write one cache line.
    const qsizetype stride = (rowLength + strip - 1) / strip * strip;
    const int bandRows = int(std::min<qsizetype>(
        rowCount, std::max<qsizetype>(64, bandBufferBytes / qsizetype(sizeof(float)) / stride - 2 * reach)));
    const LargeBuffer::Array<float> rowBlurred =
        LargeBuffer::array<float>(std::size_t(stride) * std::size_t(bandRows + 2 * reach));
    if (!rowBlurred)
        return false;

    for (int bandBegin = 0; bandBegin < rowCount; bandBegin += bandRows) {
        const int bandEnd = std::min(rowCount, bandBegin + bandRows);
        const int bufferRows = bandEnd - bandBegin + 2 * reach;
        // Buffer row r holds source row bandBegin - margin - reach + r.
        Parallel::forRanges(bufferRows, 4, [&](int begin, int end) {
            // Kept by each thread from task to task: giving large blocks back and taking them again
            // costs page faults that outweigh the recursion.
            thread_local std::vector<float> extended, cells, blurred;
            for (int r = begin; r < end; ++r) {
                reduceRow(source, edges, 1, bandBegin - margin - reach + r, -margin - reach,
                          -margin + columns + reach, extended, cells);
                blurred.resize(cells.size());
                if constexpr (channels == 4)
                    recurse<Pixel>(cells.data(), 4, int(cells.size() / 4), recursion, blurred.data(), 4);
                else
                    recurse<float>(cells.data(), 1, int(cells.size()), recursion, blurred.data(), 1);
                float* row = rowBlurred.get() + r * stride;
                std::copy_n(blurred.data() + reach * channels, rowLength, row);
                std::fill(row + rowLength, row + stride, 0.0f);
            }
        });
        Parallel::forRanges(int(stride / strip), 8, [&](int begin, int end) {
            thread_local std::vector<float> blurred;
            blurred.resize(std::size_t(bufferRows) * strip);
            for (int s = begin; s < end; ++s) {
                float* column = rowBlurred.get() + qsizetype(s) * strip;
                recurse<StripLanes>(column, stride, bufferRows, recursion, blurred.data(), strip);
                for (int r = reach; r < bufferRows - reach; ++r)
                    std::copy_n(blurred.data() + r * strip, strip, column + r * stride);
            }
        });
        Parallel::forRanges(bandEnd - bandBegin, 16, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                sink.writeRow(bandBegin + y, rowBlurred.get() + (y + reach) * stride);
        });
    }
    return true;
}

QImage inWorkingFormat(const QImage& image)
{
    return image.format() == workingFormat ? image : image.convertToFormat(workingFormat);
}

} // namespace

int spreadMargin(double sigma)
{
    if (!(sigma > 0))
        return 0;
    return int(std::min<double>(std::ceil(3 * sigma) + 1, std::numeric_limits<int>::max()));
}

namespace {

bool isRecursive(double sigma, const Kernel& kernel)
{
    return kernel.factor == 1 && sigma >= smallestRecursiveSigma;
}

int marginOf(double sigma, Edges edges)
{
    return edges == Edges::Spread ? spreadMargin(sigma) : 0;
}

// The size of a blur's result, or nothing when it cannot be made.
std::optional<QSize> blurredSize(QSize size, double sigma, Edges edges)
{
    if (size.isEmpty() || !std::isfinite(sigma))
        return std::nullopt;
    const qint64 margin = marginOf(sigma, edges);
    const qint64 width = size.width() + 2 * margin;
    const qint64 height = size.height() + 2 * margin;
    if (width * height > Platform::maxBitmapPixels)
        return std::nullopt;
    return QSize(int(width), int(height));
}

} // namespace

QImage gaussianBlur(const QImage& image, double sigma, Edges edges)
{
    const std::optional<QSize> size = blurredSize(image.size(), sigma, edges);
    if (!size)
        return QImage();
    const QImage source = inWorkingFormat(image);
    if (!(sigma > 0))
        return source;
    QImage result = LargeBuffer::image(size->width(), size->height(), workingFormat);
    if (result.isNull())
        return QImage();
    const Kernel kernel = kernelFor(sigma, smallestReducedImageSigma);
    const int margin = marginOf(sigma, edges);
    const bool blurred =
        isRecursive(sigma, kernel)
            ? recursiveBlur(ImageSource(source), recursionFor(sigma), edges, margin, size->height(),
                            ImageSink(result))
            : blur(ImageSource(source), kernel, edges, margin, Output::FullSize, ImageSink(result));
    return blurred ? result : QImage();
}

BlurredMask gaussianBlur(const FloatMask& mask, double sigma, Edges edges)
{
    const std::optional<QSize> size = blurredSize(QSize(mask.width(), mask.height()), sigma, edges);
    if (!size)
        return BlurredMask();
    BlurredMask blurred;
    blurred.m_width = size->width();
    blurred.m_height = size->height();
    if (!(sigma > 0)) {
        blurred.m_cells = mask;
        return blurred;
    }
    const Kernel kernel = kernelFor(sigma, smallestReducedMaskSigma);
    const int margin = marginOf(sigma, edges);
    const Axis xs = axisFor(-margin, size->width(), kernel.factor);
    const Axis ys = axisFor(-margin, size->height(), kernel.factor);
    blurred.m_cells = FloatMask::uninitialized(xs.cellCount, ys.cellCount);
    if (blurred.m_cells.isNull())
        return BlurredMask();
    const MaskSink sink{blurred.m_cells};
    const bool done =
        isRecursive(sigma, kernel)
            ? recursiveBlur(MaskSource{mask}, recursionFor(sigma), edges, margin, ys.cellCount, sink)
            : blur(MaskSource{mask}, kernel, edges, margin, Output::Reduced, sink);
    if (!done)
        return BlurredMask();
    blurred.m_factor = kernel.factor;
    blurred.m_firstRow = -margin;
    blurred.m_firstCellRow = ys.cellBegin;
    blurred.m_columnCell = xs.cell;
    blurred.m_columnWeight = xs.weight;
    return blurred;
}

void BlurredMask::readRow(double y, float* out) const
{
    const double above = std::floor(y);
    const auto isRow = [this](double row) { return row >= 0 && row <= m_height - 1; };
    if (isRow(above) && isRow(above + 1)) {
        readRowWithin(y, out);
        return;
    }
    // At the result's edge: between its first or last row and nothing.
    std::fill_n(out, m_width, 0.0f);
    std::vector<float> row(std::size_t(m_width), 0.0f);
    const auto addRow = [&](double index, float weight) {
        if (!isRow(index))
            return;
        readRowWithin(index, row.data());
        for (int x = 0; x < m_width; ++x)
            out[x] += weight * row[x];
    };
    const auto t = float(y - above);
    addRow(above, 1 - t);
    addRow(above + 1, t);
}

void BlurredMask::readRowWithin(double y, float* out) const
{
    const double cellRow = (y + m_firstRow + 0.5) / m_factor - 0.5 - m_firstCellRow;
    const double upperRow = std::floor(cellRow);
    const auto t = float(cellRow - upperRow);
    const int lastRow = m_cells.height() - 1;
    const float* upper = m_cells.row(std::clamp(int(upperRow), 0, lastRow));
    const float* lower = m_cells.row(std::clamp(int(upperRow) + 1, 0, lastRow));
    if (m_factor == 1) {
        for (int x = 0; x < m_width; ++x)
            out[x] = mix(upper[x], lower[x], t);
        return;
    }
    std::vector<float> cells(std::size_t(m_cells.width()));
    for (int i = 0; i < m_cells.width(); ++i)
        cells[i] = mix(upper[i], lower[i], t);
    for (int x = 0; x < m_width; ++x) {
        const float* left = cells.data() + m_columnCell[x];
        out[x] = mix(left[0], left[1], m_columnWeight[x]);
    }
}

namespace {

Pixel pixelAt(const QImage& image, int x, int y)
{
    PixelBytes pixel;
    std::memcpy(&pixel, image.constScanLine(y) + 4 * x, 4);
    return __builtin_convertvector(pixel, Pixel);
}

// Runs makeRow(y, row) for every row of a result of the image's size and stores the rows.
template <typename MakeRow> QImage mapRows(const QImage& image, const MakeRow& makeRow)
{
    if (image.isNull())
        return QImage();
    QImage result = LargeBuffer::image(image.width(), image.height(), workingFormat);
    if (result.isNull())
        return result;
    const ImageSink sink(result);
    Parallel::forRanges(image.height(), 16, [&](int begin, int end) {
        std::vector<float> row(std::size_t(image.width()) * 4);
        for (int y = begin; y < end; ++y) {
            makeRow(y, row.data());
            sink.writeRow(y, row.data());
        }
    });
    return result;
}

} // namespace

QImage colorMatrix(const QImage& image, const ColorMatrix& matrix)
{
    const QImage source = inWorkingFormat(image);
    const auto component = [](const std::array<double, 4>& vector, double bias, const double(&colour)[4]) {
        double value = bias;
        for (int i = 0; i < 4; ++i)
            value += vector[i] * colour[i];
        return std::clamp(value, 0.0, 1.0);
    };
    return mapRows(source, [&](int y, float* row) {
        for (int x = 0; x < source.width(); ++x) {
            const Pixel pixel = pixelAt(source, x, y);
            const double alpha = pixel[3] / 255.0;
            double colour[4] = {0, 0, 0, alpha};
            for (int i = 0; alpha > 0 && i < 3; ++i)
                colour[i] = std::min(1.0, pixel[i] / 255.0 / alpha);
            const double a = component(matrix.alpha, matrix.bias[3], colour);
            const double scale = 255 * a;
            storePixel(row + 4 * x,
                       Pixel{float(scale * component(matrix.red, matrix.bias[0], colour)),
                             float(scale * component(matrix.green, matrix.bias[1], colour)),
                             float(scale * component(matrix.blue, matrix.bias[2], colour)), float(255 * a)});
        }
    });
}

namespace {

// One block along an axis: the pixels [first, end) it covers, and how many more times it counts
// the first pixel (before) and the last one (after) for the part of it that lies beyond the image.
struct BlockSpan
{
    int first;
    int end;
    double before;
    double after;

    double count() const { return end - first + before + after; }
};

// The blocks of side blockSize with one edge on anchor that cover [0, length), in order. A pixel
// belongs to the block its centre lies in.
std::vector<BlockSpan> blockSpans(int length, double blockSize, double anchor)
{
    const auto blockOf = [&](int i) { return std::floor((i + 0.5 - anchor) / blockSize); };
    std::vector<BlockSpan> spans;
    for (int first = 0; first < length;) {
        const double block = blockOf(first);
        int end = first + 1;
        while (end < length && blockOf(end) == block)
            ++end;
        // The coordinates whose centres lie in the block, some of them beyond the image.
        const double from = std::ceil(anchor + block * blockSize - 0.5);
        const double to = std::ceil(anchor + (block + 1) * blockSize - 0.5);
        spans.push_back({first, end, first == 0 ? std::max(0.0, -from) : 0,
                         end == length ? std::max(0.0, to - length) : 0});
        first = end;
    }
    return spans;
}

// sums += times × the pixels of row, as doubles.
void addRow(const uchar* row, int width, double times, double* sums)
{
    for (int i = 0; i < 4 * width; ++i)
        sums[i] += times * row[i];
}

} // namespace

QImage pixellate(const QImage& image, double blockSize, QPointF anchor)
{
    if (!(blockSize > 0) || !std::isfinite(blockSize) || !std::isfinite(anchor.x()) ||
        !std::isfinite(anchor.y()))
        return QImage();
    const QImage source = inWorkingFormat(image);
    if (source.isNull())
        return QImage();
    QImage result = LargeBuffer::image(source.width(), source.height(), workingFormat);
    if (result.isNull())
        return result;
    const std::vector<BlockSpan> columns = blockSpans(source.width(), blockSize, anchor.x());
    const std::vector<BlockSpan> rows = blockSpans(source.height(), blockSize, anchor.y());
    // Raw bits: QImage::scanLine() detaches, which is not safe from several threads at once.
    const uchar* in = source.constBits();
    uchar* out = result.bits();
    const qsizetype inStride = source.bytesPerLine();
    const qsizetype outStride = result.bytesPerLine();
    const int width = source.width();
    Parallel::forRanges(int(rows.size()), 1, [&](int begin, int end) {
        std::vector<double> sums(std::size_t(width) * 4);
        for (int r = begin; r < end; ++r) {
            const BlockSpan& rowSpan = rows[r];
            std::fill(sums.begin(), sums.end(), 0.0);
            for (int y = rowSpan.first; y < rowSpan.end; ++y)
                addRow(in + y * inStride, width, 1, sums.data());
            addRow(in + rowSpan.first * inStride, width, rowSpan.before, sums.data());
            addRow(in + (rowSpan.end - 1) * inStride, width, rowSpan.after, sums.data());
            for (const BlockSpan& column : columns) {
                const double count = rowSpan.count() * column.count();
                uchar mean[4];
                for (int k = 0; k < 4; ++k) {
                    double sum = sums[4 * column.first + k] * column.before +
                                 sums[4 * (column.end - 1) + k] * column.after;
                    for (int x = column.first; x < column.end; ++x)
                        sum += sums[4 * x + k];
                    mean[k] = uchar(sum / count + 0.5);
                }
                for (int y = rowSpan.first; y < rowSpan.end; ++y) {
                    for (int x = column.first; x < column.end; ++x)
                        std::memcpy(out + y * outStride + 4 * x, mean, 4);
                }
            }
        }
    });
    return result;
}

QImage smoothlyStretched(const QImage& image, const QSize& size, QImage::Format format)
{
    if (image.isNull() || size.isEmpty())
        return {};
    QImage result = LargeBuffer::image(size.width(), size.height(), format);
    if (result.isNull())
        return {};
    uchar* const bits = result.bits();
    const qsizetype rowBytes = result.bytesPerLine();
    const QTransform stretch =
        QTransform::fromScale(double(size.width()) / image.width(), double(size.height()) / image.height());
    Parallel::forRanges(size.height(), Parallel::grainFor(8, size.width()), [&](int begin, int end) {
        // Each band is drawn with the whole picture's transform, so bands meet without a seam.
        QImage band(bits + begin * rowBytes, size.width(), end - begin, rowBytes, result.format());
        QPainter painter(&band);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(0, -begin);
        painter.setTransform(stretch, true);
        painter.drawImage(0, 0, image);
    });
    return result;
}

} // namespace ImageFilters
