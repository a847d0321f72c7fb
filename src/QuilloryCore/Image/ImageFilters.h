#pragma once

// The pixel filters of the whole program: Gaussian blur, pixellate and colour matrix, on
// Format_RGBA8888_Premultiplied images (other formats are converted first) and, for the blur, on
// float masks. Every filter returns a new image and leaves its input alone; a result that cannot
// be made (null input, a size beyond Platform::maxBitmapPixels, a sigma that is not finite) is a null
// image or mask.
//
// The blur is a Gaussian of the given sigma within 2/255 (8-bit) or 2e-3 (masks) of the exact
// one, edges included, in a time nearly independent of sigma. Sigmas below 4 use an exact
// separable kernel, those up to 10 a fourth-order recursion along each axis. Larger ones blur a
// copy reduced by a power of two f, so that sigma / f stays between 5 and 10, and enlarge it back
// with linear interpolation: the reduction's box and the interpolation's tent together add f² / 4
// to the variance, which the reduced kernel leaves out. The copy is reduced from the edge-extended
// image, so edges stay as exact as the middle. A mask is enlarged only as it is read
// (BlurredMask). The work is split across the global thread pool, and large buffers come from
// LargeBuffer.

#include "QuilloryCore/Image/FloatMask.h"

#include <QImage>
#include <QPointF>
#include <array>
#include <vector>

namespace ImageFilters {

enum class Edges
{
    // Edge pixels repeat outwards without end; the result has the input's size and a uniform
    // image stays exactly uniform.
    Clamp,
    // Transparent outside; the result grows by spreadMargin(sigma) on every side.
    Spread,
};

// ceil(3 sigma) + 1 for a positive sigma, 0 otherwise.
int spreadMargin(double sigma);

// A mask blurred and kept at the resolution the blur worked at: for a large sigma, the reduced copy,
// enlarged only as its rows are read. It stands for the full-size result (the source grown by the
// spread margin on every side), so that a caller reading each row once, like the shadow, needs no
// full-size pass or buffer. Safe to read from several threads at once.
class BlurredMask
{
public:
    BlurredMask() = default;

    bool isNull() const { return m_cells.isNull(); }
    // The full-size result's size.
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Row y of the full-size result, width() values. A fractional y lies between two rows and is
    // interpolated linearly; rows beyond the result count as 0.
    void readRow(double y, float* out) const;

private:
    friend BlurredMask gaussianBlur(const FloatMask& mask, double sigma, Edges edges);

    // Row y of the result, for 0 <= y <= height() − 1.
    void readRowWithin(double y, float* out) const;

    FloatMask m_cells;
    int m_factor = 1;
    int m_width = 0;
    int m_height = 0;
    // The result's first row in source rows (−margin), and the source cell of the cells' first row:
    // row y of the result lies at cell row (y + m_firstRow + 0.5) / factor − 0.5 − m_firstCellRow.
    int m_firstRow = 0;
    int m_firstCellRow = 0;
    // Per column of the result: its left cell and the weight of the cell after it.
    std::vector<int> m_columnCell;
    std::vector<float> m_columnWeight;
};

// A sigma that is not positive returns the input unchanged.
QImage gaussianBlur(const QImage& image, double sigma, Edges edges);
BlurredMask gaussianBlur(const FloatMask& mask, double sigma, Edges edges);

// Each output component is the dot product of its vector with the unpremultiplied input colour
// (r, g, b, a, each 0 to 1) plus its bias, clamped to 0 to 1; the result is premultiplied again.
struct ColorMatrix
{
    std::array<double, 4> red{1, 0, 0, 0};
    std::array<double, 4> green{0, 1, 0, 0};
    std::array<double, 4> blue{0, 0, 1, 0};
    std::array<double, 4> alpha{0, 0, 0, 1};
    std::array<double, 4> bias{0, 0, 0, 0};
};

QImage colorMatrix(const QImage& image, const ColorMatrix& matrix);

// Square blocks of side blockSize, one of whose corners lies on `anchor`, each filled with the mean
// of its pixels; where a block reaches beyond the image, the edge pixels repeat outwards into it.
// A pixel belongs to the block its centre lies in. The result has the input's size. A block size
// that is not positive or finite returns a null image.
QImage pixellate(const QImage& image, double blockSize, QPointF anchor);

// The image stretched to `size` with bilinear smoothing, in `format`, its bands of rows drawn in
// parallel: Qt's own smooth enlargement runs on one thread, a long wait for a 5K result. A null
// image or an empty size gives a null image.
QImage smoothlyStretched(const QImage& image, const QSize& size, QImage::Format format);

} // namespace ImageFilters
