#include "QuilloryCore/Render/ImageCompositorShadow.h"

#include "QuilloryCore/Geometry.h"
#include "Support/NearGeometry.h"
#include "Support/RenderedImages.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using ImageCompositor::shadowImage;

namespace {

QImage filled(const QSize& size, QColor color)
{
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return image;
}

// The blur of a run of opaque pixels [0, length) by a sampled Gaussian normalised to 1, read at a
// pixel centre; an unblurred run is 1 inside and 0 outside.
double blurredRun(double centre, int length, double sigma)
{
    if (sigma <= 0.01)
        return centre >= 0 && centre < length ? 1 : 0;
    const int reach = int(std::ceil(6 * sigma));
    double total = 0;
    for (int k = -reach; k <= reach; ++k)
        total += std::exp(-0.5 * (k / sigma) * (k / sigma));
    double sum = 0;
    for (int i = 0; i < length; ++i) {
        const double d = centre - (i + 0.5);
        if (std::abs(d) <= reach)
            sum += std::exp(-0.5 * (d / sigma) * (d / sigma));
    }
    return sum / total;
}

struct ReferenceLayer
{
    double alpha;
    double sigma;
    int margin;
    double offset;
};

std::vector<ReferenceLayer> referenceLayers(double amount, double unitScale)
{
    const std::array<std::array<double, 3>, 3> table = {{{3, 1, 0.16}, {22, 10, 0.18}, {70, 34, 0.26}}};
    std::vector<ReferenceLayer> layers;
    for (const auto& [blur, y, opacity] : table) {
        const double sigma = blur * unitScale * 0.47;
        layers.push_back({std::min(0.6, opacity * amount * 1.4), sigma,
                          sigma > 0.01 ? int(std::ceil(3 * sigma)) + 1 : 0, y * unitScale});
    }
    return layers;
}

// The shadow of an opaque rectangular device computed directly: each layer's blurred rectangle,
// cropped to its margin, moved down with linear interpolation between rows, tinted and laid over
// the others, at every pixel of the frame.
QImage referenceShadow(const QSize& device, const QRectF& frame, double amount, double unitScale)
{
    const int width = int(frame.width()), height = int(frame.height());
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    const double top = device.height() - (frame.y() + frame.height());
    std::vector<double> transparency(std::size_t(width) * height, 1.0);
    for (const ReferenceLayer& layer : referenceLayers(amount, unitScale)) {
        const auto rowValue = [&](double centre) {
            const bool cropped = centre < -layer.margin || centre >= device.height() + layer.margin;
            return cropped ? 0.0 : blurredRun(centre, device.height(), layer.sigma);
        };
        std::vector<double> rowValues(width);
        for (int x = 0; x < width; ++x)
            rowValues[x] = blurredRun(frame.x() + x + 0.5, device.width(), layer.sigma);
        for (int y = 0; y < height; ++y) {
            const double sample = top + y + 0.5 - layer.offset;
            const double above = std::floor(sample - 0.5) + 0.5;
            const double weight = sample - above;
            const double column = (1 - weight) * rowValue(above) + weight * rowValue(above + 1);
            for (int x = 0; x < width; ++x) {
                const double value = column * rowValues[x];
                transparency[std::size_t(y) * width + x] *= 1 - layer.alpha * value;
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int alpha = int(std::lround(255 * (1 - transparency[std::size_t(y) * width + x])));
            image.setPixel(x, y, qRgba(0, 0, 0, alpha));
        }
    }
    return image;
}

int largestAlphaDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            worst = std::max(worst, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
    }
    return worst;
}

} // namespace

TEST(ImageCompositorShadow, ReachesFurthestBelowTheDevice)
{
    // With u = 1 and scale 1 the widest layer spreads 100 pixels and lies 34 lower.
    const std::optional<ImageCompositor::Shadow> shadow = shadowImage(filled({100, 80}, Qt::white), 1, 1, 1);

    ASSERT_TRUE(shadow);
    EXPECT_TRUE(Geometry::equal(shadow->frame, QRectF(-100, -134, 300, 280)));
    EXPECT_EQ(shadow->image.size(), QSize(300, 280));
    EXPECT_EQ(shadow->image.format(), QImage::Format_RGBA8888_Premultiplied);
    const QRectF onCanvas =
        ImageCompositor::shadowRectOnCanvas(shadow->frame, QRectF(50, 60, 100, 80), {100, 80});
    expectNear(onCanvas, QRectF(-50, -6, 300, 280));
    // A device image at twice the canvas's scale gives the same rectangle.
    expectNear(ImageCompositor::shadowRectOnCanvas(QRectF(-200, -268, 600, 560), QRectF(50, 60, 100, 80),
                                                   {200, 160}),
               QRectF(-50, -6, 300, 280));
}

TEST(ImageCompositorShadow, MatchesTheLayersComputedDirectly)
{
    struct Case
    {
        const char* name;
        QSize device;
        double amount;
        double unit;
        double scale;
    };
    const Case cases[] = {
        // Fractional offsets, small sigmas.
        {"preview", {60, 40}, 0.5, 1, 0.5},
        // The widest layer's sigma is 98.7.
        {"full size at u = 3", {200, 150}, 1, 3, 1},
        // Every sigma below 0.01: the device's own shape, unblurred.
        {"tiny", {8, 6}, 1, 0.45, 0.0001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);

        const std::optional<ImageCompositor::Shadow> shadow =
            shadowImage(filled(c.device, Qt::white), c.amount, c.unit, c.scale);

        ASSERT_TRUE(shadow);
        const QImage expected = referenceShadow(c.device, shadow->frame, c.amount, c.unit * c.scale);
        EXPECT_LE(largestAlphaDifference(shadow->image, expected), 2);
        EXPECT_EQ(qRed(shadow->image.pixel(shadow->image.width() / 2, shadow->image.height() / 2)), 0);
        RenderedImages::keepIfFailed(shadow->image, QString("shadow-") + c.name);
        RenderedImages::keepIfFailed(expected, QString("shadow-expected-") + c.name);
    }
}

TEST(ImageCompositorShadow, StrengthSetsTheLayersOpacityUpToACap)
{
    struct Case
    {
        double amount;
        int alpha;
    };
    // Under a large device every layer is fully covered: 1 − (1 − 0.224)(1 − 0.252)(1 − 0.364) at
    // strength 1, and each layer capped at 0.6 for strengths above 1.
    for (const Case& c : {Case{1, 161}, Case{10, 239}, Case{0, 0}}) {
        const std::optional<ImageCompositor::Shadow> shadow =
            shadowImage(filled({300, 300}, Qt::white), c.amount, 1, 1);

        ASSERT_TRUE(shadow);
        // The device's centre lies at (250, 216) of the frame.
        EXPECT_EQ(qAlpha(shadow->image.pixel(250, 216)), c.alpha) << c.amount;
    }
}

TEST(ImageCompositorShadow, TransparentDeviceCastsATransparentShadowWithAFrame)
{
    const std::optional<ImageCompositor::Shadow> shadow =
        shadowImage(filled({100, 80}, Qt::transparent), 1, 1, 1);

    ASSERT_TRUE(shadow);
    EXPECT_TRUE(Geometry::equal(shadow->frame, QRectF(-100, -134, 300, 280)));
    EXPECT_EQ(largestAlphaDifference(shadow->image, filled({300, 280}, Qt::transparent)), 0);
}

TEST(ImageCompositorShadow, DeviceWithoutPixelsCastsNoShadow)
{
    EXPECT_FALSE(shadowImage(QImage(), 1, 1, 1));
}
