/*
 * Renders each kind of background offscreen and compares single pixels with colours that can be
 * worked out by hand. Every test goes through paintBackground, which draws onto a fresh canvas, so
 * pixels the background does not reach stay transparent and probes there reveal any spill past the
 * rectangle. The mesh comparison also calls paintMesh on a prepared image and takes the drawn mesh
 * as its reference. Pictures and blur sources are plain stripes or a uniform fill, so scaling,
 * cropping and tinting can be read from where a colour lands and how dark it is.
 */
#include "QuilloryCore/Render/ImageCompositorBackground.h"

#include "QuilloryCore/Image/OffscreenRender.h"
#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Support/RenderedImages.h"

#include <QPainter>
#include <gtest/gtest.h>

using RenderedImages::expectProbes;

namespace {

const QColor transparent(0, 0, 0, 0);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);

QImage paint(const QSizeF& canvas, const std::function<void(QPainter&)>& draw)
{
    // A render that yields nothing becomes a null image, so the failure shows up in the checks on
    // the image and not as an exception from an empty optional.
    return ImageCompositor::renderOffscreen(canvas, 1, draw).value_or(QImage());
}

// The default blur source supplies no picture, which is enough for every background that is not
// blurred; the tests of the blurred kind pass their own.
QImage paintBackground(
    const BeautifyBackground& background, const QSizeF& canvas, const QRectF& rect,
    const ImageCompositor::BlurSource& blurSource = [] { return std::nullopt; })
{
    return paint(canvas, [&](QPainter& painter) {
        ImageCompositor::drawBackground(background, rect, painter, blurSource);
    });
}

QImage paintGradient(std::vector<RGB> stops, double angle, const QSizeF& canvas, const QRectF& rect)
{
    return paintBackground(BeautifyBackground::gradient(GradientPreset("test", std::move(stops), angle)),
                           canvas, rect);
}

// Vertical stripes of equal width, one per colour.
QImage stripes(const QSize& size, const std::vector<QColor>& colors)
{
    // QImage leaves new pixels uninitialised, so the stripes must cover all of them: the width has
    // to be a multiple of the number of colours, as in 100 / 4 = 25. A width of 102 would leave
    // two undefined columns at the right, and an empty colour list would divide by zero.
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&image);
    const int width = size.width() / int(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i)
        painter.fillRect(int(i) * width, 0, width, size.height(), colors[i]);
    return image;
}

} // namespace

TEST(ImageCompositorBackground, SolidFillsTheRectangle)
{
    const QImage image = paintBackground(BeautifyBackground::solid(RGB(0x336699u)), {40, 30}, {0, 0, 40, 30});

    expectProbes(image, {{{0, 0}, QColor(0x33, 0x66, 0x99)}, {{39, 29}, QColor(0x33, 0x66, 0x99)}}, 0);
}

TEST(ImageCompositorBackground, NoneLeavesTheCanvasTransparent)
{
    const QImage image = paintBackground(BeautifyBackground::none(), {40, 30}, {0, 0, 40, 30});

    expectProbes(image, {{{0, 0}, transparent}, {{20, 15}, transparent}}, 0);
}

TEST(ImageCompositorBackground, GradientRunsInTheDirectionOfItsCssAngle)
{
    struct Case
    {
        double angle;
        QPoint first;
        QPoint last;
    };
    // On 200 × 100: 0° runs from the bottom up, 90° from left to right, 180° down, 270° leftwards; at
    // 45° the corners (0, 100) and (200, 0) lie on the lines through the ends.
    const Case cases[] = {
        {0, {100, 99}, {100, 0}},  {90, {0, 50}, {199, 50}}, {180, {100, 0}, {100, 99}},
        {270, {199, 50}, {0, 50}}, {45, {0, 99}, {199, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);

        const QImage image =
            paintGradient({RGB(1, 0, 0), RGB(0, 0, 1)}, c.angle, {200, 100}, {0, 0, 200, 100});

        // Pixel centres lie half a pixel inside the ends. At 0° the first one is already 0.5 / 100
        // along the line, which mixes in about 1.3 of 255 levels of the other colour.
        expectProbes(image, {{c.first, red}, {c.last, blue}}, 4);
        // The centre of pixel (100, 50) is (100.5, 50.5), just off the middle. At 0° that is 49.5
        // % of the way, so blue is about 126 where an exact half would give 128.
        expectProbes(image, {{{100, 50}, QColor(128, 0, 128)}}, 2);
        RenderedImages::keepIfFailed(image, "gradient-" + QString::number(c.angle));
    }
}

TEST(ImageCompositorBackground, GradientOfOneColourPaintsTheWholeRectangleAndNothingOutside)
{
    const QImage one = paintGradient({RGB(0x20C060u)}, 30, {200, 100}, {50, 25, 100, 50});
    // A gradient without any stops has no colour to fall back on and must leave the canvas
    // untouched.
    const QImage none = paintGradient({}, 30, {200, 100}, {0, 0, 200, 100});

    expectProbes(one,
                 {{{50, 25}, QColor(0x20, 0xC0, 0x60)},
                  {{149, 74}, QColor(0x20, 0xC0, 0x60)},
                  {{49, 25}, transparent},
                  {{150, 74}, transparent}},
                 0);
    expectProbes(none, {{{100, 50}, transparent}}, 0);
}

TEST(ImageCompositorBackground, MeshBlobsFadeFromTheirCentreToTheBase)
{
    // A 400 × 200 rectangle at (20, 20): the blob is centred at (220, 120) and fades out at radius 200.
    const MeshPreset mesh("test", RGB(0x202020u), {MeshPreset::Blob(0.5, 0.5, 0.5, RGB(1, 1, 1))});

    const QImage image = paintBackground(BeautifyBackground::mesh(mesh), {440, 240}, {20, 20, 400, 200});

    // The centre is 0.95 × 255 + 0.05 × 32 ≈ 244. The corners show the bare base because they lie
    // about 224 from the centre, beyond the radius of 0.5 × 400 = 200.
    expectProbes(image, {// White at 0.95 over the base at the centre, about half of that halfway out.
                         {{220, 120}, QColor(244, 244, 244)},
                         {{320, 120}, QColor(137, 137, 137)},
                         {{20, 20}, QColor(0x20, 0x20, 0x20)},
                         {{419, 219}, QColor(0x20, 0x20, 0x20)},
                         {{10, 120}, transparent},
                         {{430, 120}, transparent}});
}

TEST(ImageCompositorBackground, MeshPaintedOnPixelsMatchesTheDrawnMeshWhereAsked)
{
    // Pixels outside the region or the rectangle keep their colour; inside both, every preset
    // within a level or two of QPainter's own drawing.
    const QSize canvas(330, 190);
    const QRect rect(10, 5, 300, 180);
    // The hole lies wholly inside the rectangle, so the region cuts into the mesh itself and not
    // just into the border around it.
    const QRegion region = QRegion(0, 0, 330, 190).subtracted(QRegion(60, 40, 200, 100));
    for (const MeshPreset& mesh : BeautifyPresets::meshes()) {
        QImage painted(canvas, QImage::Format_RGBA8888_Premultiplied);
        // Both images start out red, so a pixel that paintMesh touches outside the region or the
        // rectangle differs visibly from the reference.
        painted.fill(red);

        ImageCompositor::paintMesh(mesh, rect, painted, region);

        QImage expected(canvas, QImage::Format_RGBA8888_Premultiplied);
        expected.fill(red);
        QPainter painter(&expected);
        // The clip needs the rectangle as well as the region: the drawn mesh is transparent around
        // the rectangle, and in Source mode those pixels would replace the red.
        painter.setClipRegion(region.intersected(rect));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, paintBackground(BeautifyBackground::mesh(mesh), canvas, rect));
        painter.end();
        EXPECT_LE(RenderedImages::largestDifference(painted, expected), 2) << mesh.id().toStdString();
    }
}

TEST(ImageCompositorBackground, PictureIsAspectFilledAndCutToTheRectangle)
{
    const std::vector<QColor> colors = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    const auto picture = std::make_shared<const QImage>(stripes({100, 50}, colors));

    // Scaled by 8 to 800 × 400 at (-200, 0): the canvas shows the middle two stripes.
    const QImage whole = paintBackground(BeautifyBackground::image(picture), {400, 400}, {0, 0, 400, 400});
    // Scaled by 4 to 400 × 200 at (0, 100) and cut to (100, 100, 200, 200).
    const QImage cut = paintBackground(BeautifyBackground::image(picture), {400, 400}, {100, 100, 200, 200});

    // Each 25-pixel stripe is 200 wide after scaling, so green fills x 0 to 200 and blue 200 to
    // 400. The probes at 190 and 210 stay clear of the blended edge.
    expectProbes(
        whole,
        {{{10, 10}, Qt::green}, {{190, 390}, Qt::green}, {{210, 10}, Qt::blue}, {{390, 390}, Qt::blue}});
    // The stripes are now 100 wide. Without the cut, (50, 150) would be red and (350, 150) yellow,
    // so the transparent probes there prove the clipping.
    expectProbes(cut, {{{110, 150}, Qt::green},
                       {{290, 150}, Qt::blue},
                       {{50, 150}, transparent},
                       {{150, 99}, transparent},
                       {{350, 150}, transparent}});
}

TEST(ImageCompositorBackground, PictureWithoutPixelsPaintsNothing)
{
    // The pointer is valid but the image it holds is null, a case that a check of the pointer
    // alone would miss.
    const QImage image = paintBackground(BeautifyBackground::image(std::make_shared<const QImage>()),
                                         {40, 30}, {0, 0, 40, 30});

    expectProbes(image, {{{20, 15}, transparent}}, 0);
}

TEST(ImageCompositorBackground, BlurredSourceIsBlurredAspectFilledAndDarkened)
{
    // 40 × 20, black on the left and white on the right, blurred with sigma 2 and scaled by 10 to
    // 400 × 200 at (-100, 0) on a 200 × 200 canvas: the edge runs down the middle.
    const QImage source = stripes({40, 20}, {Qt::black, Qt::white});
    int calls = 0;

    const QImage image = paintBackground(BeautifyBackground::blurred(), {200, 200}, {0, 0, 200, 200}, [&] {
        ++calls;
        return std::optional<QImage>(source);
    });

    // The source may be costly to produce, so one drawing may ask for it only once.
    EXPECT_EQ(calls, 1);
    // Every pixel is darkened by black at 0.08.
    expectProbes(image, {{{2, 100}, QColor(0, 0, 0)}, {{197, 100}, QColor(235, 235, 235)}});
    // The edge is soft: 1.5 sigma to its left, some light has spread.
    const int nearEdge = image.pixelColor(70, 100).red();
    // The blur's sigma is 2 × 10 = 20 canvas pixels, so x = 70 is 1.5 sigma from the edge at 100.
    // A Gaussian edge passes about 6.7 % there: 0.067 × 255 × 0.92 ≈ 16.
    EXPECT_GT(nearEdge, 5);
    EXPECT_LT(nearEdge, 60);
    // On the edge itself half the white remains: 0.5 × 255 × 0.92 ≈ 117.
    EXPECT_NEAR(image.pixelColor(100, 100).red(), 117, 12);
    RenderedImages::keepIfFailed(image, "blurred-background");
}

TEST(ImageCompositorBackground, BlurredUniformSourceStaysUniformUnderTheTint)
{
    QImage source(48, 24, QImage::Format_RGBA8888_Premultiplied);
    source.fill(QColor(100, 150, 200));

    const QImage image = paintBackground(BeautifyBackground::blurred(), {200, 100}, {0, 0, 200, 100},
                                         [&] { return std::optional<QImage>(source); });

    // The source colour times 0.92, the part that black at 0.08 leaves: 100, 150 and 200 become
    // 92, 138 and 184.
    const QColor tinted(92, 138, 184);
    // The corner probes matter most: a blur that mixed in empty pixels from beyond the source's
    // border would change the colour there first.
    expectProbes(image, {{{0, 0}, tinted}, {{199, 99}, tinted}, {{100, 50}, tinted}}, 1);
}

TEST(ImageCompositorBackground, BlurredWithoutASourcePaintsNothing)
{
    const QImage image = paintBackground(BeautifyBackground::blurred(), {40, 30}, {0, 0, 40, 30},
                                         [] { return std::optional<QImage>(); });

    // Full transparency also means that the dark tint is left out when there is no picture beneath
    // it.
    expectProbes(image, {{{20, 15}, transparent}}, 0);
}
