/*
 * Measures the blurs in ImageFilters against a slow reference Gaussian, and checks pixellating,
 * colour matrices and stretching against values worked out by hand or drawn directly. For the
 * blurs, repeatable noise goes through both the filter and exactBlur, the results are unpacked
 * into planes of doubles, and the largest single difference must stay within a tolerance.
 * Edges::Clamp keeps the size and repeats the border pixels. Edges::Spread takes everything
 * outside as zero and grows the result by spreadMargin on each side.
 */
#include "QuilloryCore/Image/ImageFilters.h"

#include <QPainter>
#include <QThreadPool>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using ImageFilters::Edges;

namespace {

// A reproducible premultiplied image with sharp detail everywhere, the borders included.
QImage noiseImage(int width, int height)
{
    // This format stores red, green, blue and alpha as bytes in that order on every platform,
    // which the indexing by channel here and in channel() relies on.
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    std::uint32_t state = 12345;
    const auto next = [&state] {
        // Unsigned overflow wraps, so the sequence is the same everywhere. The top byte is used
        // because the low bits of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        return int(state >> 24);
    };
    for (int y = 0; y < height; ++y) {
        uchar* pixel = image.scanLine(y);
        for (int x = 0; x < width; ++x, pixel += 4) {
            // A draw below 64, about one in four, makes the pixel fully transparent; otherwise a
            // second draw gives the alpha.
            const int alpha = next() < 64 ? 0 : next();
            // Scaling by alpha keeps each colour byte at or below the alpha, as premultiplied
            // pixels require: a draw of 255 with alpha 100 stores 100.
            for (int c = 0; c < 3; ++c)
                pixel[c] = uchar(next() * alpha / 255);
            pixel[3] = uchar(alpha);
        }
    }
    return image;
}

// Values of one channel as doubles, row after row.
struct Plane
{
    int width = 0;
    int height = 0;
    std::vector<double> values;
    // There is no bounds check; callers clamp or test the position first.
    double at(int x, int y) const { return values[std::size_t(y) * width + x]; }
};

// Takes channel c, 0 to 3 for red, green, blue and alpha, as stored, so colours stay
// premultiplied. The image must have four bytes per pixel.
Plane channel(const QImage& image, int c)
{
    Plane plane{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            plane.values.push_back(image.constScanLine(y)[4 * x + c]);
    }
    return plane;
}

// The exact Gaussian: the sampled kernel to five sigmas, normalised, edges as the mode says.
Plane exactBlur(const Plane& in, double sigma, Edges edges)
{
    // At five sigmas the weight has fallen to about 4 millionths of the centre's, so cutting the
    // kernel there does not matter beside the tolerances. Sigma 0.4 gives a radius of 2.
    const int radius = int(std::ceil(5 * sigma));
    std::vector<double> kernel;
    double total = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel.push_back(std::exp(-0.5 * i * i / (sigma * sigma)));
        total += kernel.back();
    }
    // With weights that add up to one, a uniform area keeps its value.
    for (double& weight : kernel)
        weight /= total;
    const int margin = edges == Edges::Spread ? ImageFilters::spreadMargin(sigma) : 0;
    // Reading outside the plane gives zero when spreading and the nearest border value when
    // clamping.
    const auto sample = [&](const Plane& p, int x, int y) {
        if (edges == Edges::Spread)
            return x < 0 || y < 0 || x >= p.width || y >= p.height ? 0.0 : p.at(x, y);
        return p.at(std::clamp(x, 0, p.width - 1), std::clamp(y, 0, p.height - 1));
    };
    // A two-dimensional Gaussian is the product of two one-dimensional ones, so the rows are
    // blurred first and the columns of that result after. This pass widens the plane; the height
    // grows in the second one. Output column x lies over input column x - margin.
    Plane rows{in.width + 2 * margin, in.height, {}};
    for (int y = 0; y < rows.height; ++y) {
        for (int x = 0; x < rows.width; ++x) {
            double sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += kernel[i + radius] * sample(in, x - margin + i, y);
            rows.values.push_back(sum);
        }
    }
    Plane out{rows.width, in.height + 2 * margin, {}};
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            double sum = 0;
            for (int i = -radius; i <= radius; ++i) {
                // Moves from the output's rows back to those of the first pass, which has no
                // margin above or below. Columns need no shift, since they were widened already.
                const int row = y - margin + i;
                sum += kernel[i + radius] * (edges == Edges::Spread
                                                 ? (row < 0 || row >= rows.height ? 0.0 : rows.at(x, row))
                                                 : rows.at(x, std::clamp(row, 0, rows.height - 1)));
            }
            out.values.push_back(sum);
        }
    }
    return out;
}

// The count of a alone bounds the loop, so b must hold at least as many values, in the same
// layout.
double largestDifference(const Plane& a, const Plane& b)
{
    double largest = 0;
    for (std::size_t i = 0; i < a.values.size(); ++i)
        largest = std::max(largest, std::abs(a.values[i] - b.values[i]));
    return largest;
}

// One float mask per channel value of the noise image, scaled to 0...1.
FloatMask maskOf(const Plane& plane)
{
    FloatMask mask(plane.width, plane.height);
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x)
            mask.row(y)[x] = float(plane.at(x, y) / 255);
    }
    return mask;
}

// The full-size result, read row by row.
Plane planeOf(const ImageFilters::BlurredMask& mask)
{
    Plane plane{mask.width(), mask.height(), {}};
    // readRow is given just a pointer, so the buffer must have room for a full row.
    std::vector<float> row(std::size_t(mask.width()));
    for (int y = 0; y < mask.height(); ++y) {
        mask.readRow(y, row.data());
        plane.values.insert(plane.values.end(), row.begin(), row.end());
    }
    return plane;
}

} // namespace

TEST(ImageFilters, BlurIsWithinTwoLevelsOfTheExactGaussian)
{
    // Both sides are odd, so a copy reduced by 2, 4 or 8 cannot divide the image evenly and the
    // borders are put to the test.
    const QImage image = noiseImage(61, 47);
    // Exact kernels, the recursion, then copies reduced by 2, 4 and 8; the largest sigma only where
    // the reference stays quick to compute.
    for (const Edges edges : {Edges::Clamp, Edges::Spread}) {
        for (const double sigma : {0.4, 1.6, 2.0, 4.0, 6.9, 7.0, 7.3, 9.9, 10.0, 13.0, 24.0, 45.0}) {
            if (edges == Edges::Spread && sigma > 40)
                continue;
            const QImage blurred = ImageFilters::gaussianBlur(image, sigma, edges);
            // The assertions stop the test here because the comparison below indexes both planes
            // by the same count.
            ASSERT_FALSE(blurred.isNull());
            const int margin = edges == Edges::Spread ? ImageFilters::spreadMargin(sigma) : 0;
            ASSERT_EQ(blurred.size(), image.size() + QSize(2 * margin, 2 * margin));
            for (int c = 0; c < 4; ++c) {
                // Channels are blurred independently, on premultiplied values, so each can be
                // compared alone. The error is in levels of 0 to 255.
                const double error =
                    largestDifference(channel(blurred, c), exactBlur(channel(image, c), sigma, edges));
                EXPECT_LE(error, 2) << "sigma " << sigma << " channel " << c << " spread "
                                    << (edges == Edges::Spread);
            }
        }
    }
}

TEST(ImageFilters, MaskBlurIsWithinTwoThousandthsOfTheExactGaussian)
{
    const Plane plane = channel(noiseImage(61, 47), 3);
    const FloatMask mask = maskOf(plane);
    for (const Edges edges : {Edges::Clamp, Edges::Spread}) {
        for (const double sigma : {0.4, 2.0, 4.0, 9.9, 19.9, 20.0, 45.0}) {
            if (edges == Edges::Spread && sigma > 40)
                continue;
            Plane expected = exactBlur(plane, sigma, edges);
            // The reference was computed from bytes, whereas the mask holds 0 to 1. On that scale
            // the tolerance of 0.002 is about half a byte level.
            for (double& value : expected.values)
                value /= 255;
            const double error =
                largestDifference(planeOf(ImageFilters::gaussianBlur(mask, sigma, edges)), expected);
            EXPECT_LE(error, 2e-3) << "sigma " << sigma << " spread " << (edges == Edges::Spread);
        }
    }
}

TEST(ImageFilters, ClampedBlurKeepsAUniformImageExactlyUniform)
{
    QImage image(37, 23, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(40, 80, 120, 200));
    // Clamping does not enlarge the result, so even a sigma of 1e9 must work. The comparison is
    // exact: weights that did not add up to one, or a rounding drift, would show as a changed
    // level.
    for (const double sigma : {0.5, 3.0, 9.9, 10.0, 37.0, 100.0, 1e9}) {
        const QImage blurred = ImageFilters::gaussianBlur(image, sigma, Edges::Clamp);
        EXPECT_EQ(blurred, image) << "sigma " << sigma;
    }
}

TEST(ImageFilters, SpreadingBlurGrowsByItsReachAndFadesOut)
{
    QImage image(10, 10, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::black);
    const QImage blurred = ImageFilters::gaussianBlur(image, 1, Edges::Spread);
    // A margin of 4 on each side turns 10 into 18, and the square now fills columns and rows 4 to
    // 13. The centre is more than four sigmas from its edges and so stays fully opaque.
    EXPECT_EQ(ImageFilters::spreadMargin(1), 4);
    ASSERT_EQ(blurred.size(), QSize(18, 18));
    EXPECT_EQ(qAlpha(blurred.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(blurred.pixel(9, 9)), 255);
    // The edge of the square (between output columns 3 and 4) is half covered.
    EXPECT_NEAR(qAlpha(blurred.pixel(3, 9)) + qAlpha(blurred.pixel(4, 9)), 255, 2);
}

TEST(ImageFilters, BlurWithoutAResultGivesInputOrNothing)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    // With sigma 0 nothing is blurred, but the result still comes in the filters' working format
    // rather than in the input's.
    const QImage unchanged = ImageFilters::gaussianBlur(image, 0, Edges::Spread);
    EXPECT_EQ(unchanged.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(unchanged.size(), image.size());
    EXPECT_EQ(unchanged.pixel(3, 3), image.pixel(3, 3));
    EXPECT_TRUE(ImageFilters::gaussianBlur(image, std::nan(""), Edges::Clamp).isNull());
    EXPECT_TRUE(ImageFilters::gaussianBlur(image, INFINITY, Edges::Clamp).isNull());
    // Spreading enlarges the result along with sigma, so this one is refused, while clamping
    // accepts a far larger sigma.
    EXPECT_TRUE(ImageFilters::gaussianBlur(image, 1e6, Edges::Spread).isNull());
    EXPECT_TRUE(ImageFilters::gaussianBlur(QImage(), 3, Edges::Clamp).isNull());
    EXPECT_TRUE(ImageFilters::gaussianBlur(FloatMask(), 3, Edges::Clamp).isNull());
}

TEST(ImageFilters, PixellateFillsEachBlockWithTheMeanOfItsPixels)
{
    // Red depends on the column alone and green on the row alone, so each tells which block was
    // averaged along its axis.
    QImage image(16, 16, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgba(x * 10, y * 10, 0, 255));
    }
    // Blocks anchored on the bottom-left corner: columns 0-7 and 8-15 average 35 and 115.
    const QImage aligned = ImageFilters::pixellate(image, 8, QPointF(0, 16));
    EXPECT_EQ(aligned.pixel(0, 0), qRgba(35, 35, 0, 255));
    // Column 7 is in the left block and row 15 in the lower one, hence red 35 and green 115.
    EXPECT_EQ(aligned.pixel(7, 15), qRgba(35, 115, 0, 255));
    EXPECT_EQ(aligned.pixel(8, 9), qRgba(115, 115, 0, 255));
    // Anchored at y = 12, the blocks are rows -4 to 3, 4 to 11 and 12 to 19: the edge rows repeat
    // into the parts beyond the image, (4 × 0 + 0 + 10 + 20 + 30) / 8 = 7.5 and
    // (120 + 130 + 140 + 4 × 150) / 8 = 142.5, rounded up.
    const QImage shifted = ImageFilters::pixellate(image, 8, QPointF(0, 12));
    EXPECT_EQ(shifted.pixel(0, 0), qRgba(35, 8, 0, 255));
    EXPECT_EQ(shifted.pixel(0, 4), qRgba(35, 75, 0, 255));
    EXPECT_EQ(shifted.pixel(0, 15), qRgba(35, 143, 0, 255));
    // A block size of zero has no blocks to average and gives a null image.
    EXPECT_TRUE(ImageFilters::pixellate(image, 0, QPointF()).isNull());
}

TEST(ImageFilters, ColorMatrixWorksOnUnpremultipliedColour)
{
    QImage image(2, 1, QImage::Format_RGBA8888_Premultiplied);
    // The bytes are stored as they are, already premultiplied: over alpha 200 they stand for red
    // 0.5, green 0.25 and blue 0.1.
    image.setPixel(0, 0, qRgba(100, 50, 20, 200));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));

    ImageFilters::ColorMatrix shadowTint;
    shadowTint.red = shadowTint.green = shadowTint.blue = {0, 0, 0, 0};
    // The coefficients of a row apply to red, green, blue and alpha in that order. Colour is
    // dropped and alpha halved, 200 to 100.
    shadowTint.alpha = {0, 0, 0, 0.5};
    const QImage tinted = ImageFilters::colorMatrix(image, shadowTint);
    EXPECT_EQ(tinted.pixel(0, 0), qRgba(0, 0, 0, 100));
    EXPECT_EQ(tinted.pixel(1, 0), qRgba(0, 0, 0, 0));

    ImageFilters::ColorMatrix swapRedAndBlue;
    swapRedAndBlue.red = {0, 0, 1, 0};
    swapRedAndBlue.blue = {1, 0, 0, 0};
    // The bias is added after the matrix. It lifts alpha above 1, which is limited to 1. Green is
    // not set here and comes through at 0.25, stored as 64.
    swapRedAndBlue.bias = {0.5, 0, 0, 1};
    const QImage swapped = ImageFilters::colorMatrix(image, swapRedAndBlue);
    // Red 0.1 + 0.5 and blue 0.5 of alpha 1; the transparent pixel becomes half red, opaque.
    EXPECT_EQ(swapped.pixel(0, 0), qRgba(153, 64, 128, 255));
    // A transparent pixel has no colour to divide out and counts as black, so the bias alone
    // decides the result.
    EXPECT_EQ(swapped.pixel(1, 0), qRgba(128, 0, 0, 255));
}

TEST(ImageFilters, LargeImagesAreBlurredInBandsThatJoinSeamlessly)
{
    // Wide enough that the working copy is split into bands of rows; a product of a column
    // profile and a row profile blurs into the product of their one-dimensional blurs.
    const int width = 9000, height = 960;
    std::uint32_t state = 7;
    const auto profile = [&state](int length) {
        Plane plane{length, 1, {}};
        for (int i = 0; i < length; ++i) {
            state = state * 1664525u + 1013904223u;
            // Dropping the low 8 bits leaves 24, which divided by 2^24 gives a value from 0 up to
            // but not including 1.
            plane.values.push_back((state >> 8) / double(1 << 24));
        }
        return plane;
    };
    // Both profiles are drawn from the same state, so swapping their order would change the data.
    // Each is a plane of a single row, even the one used down the columns.
    const Plane across = profile(width), down = profile(height);
    FloatMask mask(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            mask.row(y)[x] = float(across.values[x] * down.values[y]);
    }
    // An exact kernel, and the recursion, which settles from the rows beyond each band.
    for (const auto& [sigma, tolerance] : {std::pair(0.8, 1e-5), std::pair(5.0, 1e-3)}) {
        // On a plane one row high, the clamped vertical pass reads that row over and over and
        // leaves it as it was, so the reference yields a purely one-dimensional blur.
        const Plane blurredAcross = exactBlur(across, sigma, Edges::Clamp);
        const Plane blurredDown = exactBlur(down, sigma, Edges::Clamp);

        const ImageFilters::BlurredMask blurred = ImageFilters::gaussianBlur(mask, sigma, Edges::Clamp);
        double largest = 0;
        std::vector<float> row(width);
        for (int y = 0; y < height; ++y) {
            blurred.readRow(y, row.data());
            // Bands meet between rows, so each row is checked, while every seventh column is
            // enough.
            for (int x = 0; x < width; x += 7)
                largest =
                    std::max(largest, std::abs(row[x] - blurredAcross.values[x] * blurredDown.values[y]));
        }
        EXPECT_LE(largest, tolerance) << "sigma " << sigma;
    }
}

TEST(ImageFilters, AStretchDrawnInBandsEqualsOneDrawnWhole)
{
    QImage small(37, 23, QImage::Format_RGB32);
    std::uint32_t state = 11;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // The alpha byte is set to opaque and the upper 24 bits of the state supply the
            // colour.
            small.setPixel(x, y, 0xff000000u | (state >> 8));
        }
    }
    const QSize size(2000, 400);
    QImage whole(size, QImage::Format_RGB32);
    QPainter painter(&whole);
    // The new image's pixels are uninitialised; Source mode replaces them instead of blending with
    // them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(), size), small);
    // Painting has to be finished before the image is compared.
    painter.end();

    // Equality is exact, so each band must sample the small image at the same positions as the
    // single drawing; a band stretched on its own would differ at the seams.
    EXPECT_EQ(ImageFilters::smoothlyStretched(small, size, QImage::Format_RGB32), whole);
    EXPECT_TRUE(ImageFilters::smoothlyStretched(QImage(), size, QImage::Format_RGB32).isNull());
    EXPECT_TRUE(ImageFilters::smoothlyStretched(small, QSize(0, 5), QImage::Format_RGB32).isNull());
}
