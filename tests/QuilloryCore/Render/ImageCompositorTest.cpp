/*
 * Renders small synthetic shots with a chosen look and judges the outcome by size, single pixels,
 * whole pictures or stored images. The helpers build the inputs: flat colour where a probe needs a
 * known value, noise where a misplaced pixel must show, and a marked corner where orientation
 * matters. Layers are given in the shot's logical units, while probes read canvas pixels, so a
 * layer position has to be shifted by the margin before it is compared. Returned inputs are
 * recognised by their cache key, not by their content. The tests near the end run renders on
 * several threads at once and compare them with renders made one after another.
 */
#include "QuilloryCore/Render/ImageCompositor.h"

#include "QuilloryCore/Annotation/InkDrawing.h"
#include "QuilloryCore/Image/OffscreenRender.h"
#include "QuilloryCore/Look/BeautifyPresets.h"
#include "QuilloryCore/Render/ImageCompositorShadow.h"
#include "QuilloryCore/Render/OverlayEffects.h"
#include "Support/RenderedImages.h"

#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <thread>

using ImageCompositor::composite;
using RenderedImages::expectProbes;

namespace {

const QColor white(255, 255, 255);
const QColor navy(0x20, 0x30, 0x60);

QImage filled(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return image;
}

// Opaque pixels of random colours, so that any misplaced pixel shows.
QImage noise(const QSize& size)
{
    // The fixed seed gives the same pixels in every run, so a failure can be reproduced and two
    // calls for the same size are equal.
    QRandomGenerator random(7);
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        // The alpha bits are forced to 255 because the random value fills all 32 bits; any lower
        // alpha would let the background or shadow through.
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    }
    return image;
}

// A shot with a dark square in its top-left quarter, so that crops and turns can be followed.
QImage marked(const QSize& size)
{
    // The halves use integer division: for 100 × 80 the square covers columns 0 to 49 and rows 0
    // to 39. It touches one corner alone, so each quarter turn puts it somewhere else.
    QImage image = filled(size, white);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height() / 2, navy);
    return image;
}

// The padding is a fraction of the shot, not a length: 0.2 on a 100 × 60 shot gives a margin of 20
// on all four sides. The shadow is a strength, and its default of 0 keeps it out of tests that
// probe the background.
BeautifyOptions solidLook(QRgb color, double padding, double shadow = 0)
{
    BeautifyOptions options;
    options.background = BeautifyBackground::solid(RGB(color));
    options.padding = padding;
    options.shadow = shadow;
    return options;
}

// The crop is given in fractions of the unturned shot, so QRectF(0, 0, 0.5, 1) is its left half
// whatever its size. Positive turns go clockwise.
BeautifyOptions turnedLook(qint64 quarterTurns, std::optional<QRectF> crop = std::nullopt)
{
    BeautifyOptions options;
    options.rotationQuarterTurns = quarterTurns;
    options.crop = crop;
    return options;
}

// Both sides are brought to one format first, because QImage's own comparison calls images of
// different formats unequal even when they look the same.
bool samePixels(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_RGBA8888_Premultiplied) ==
           b.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

int luminance(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

} // namespace

TEST(ImageCompositor, SizeWithoutAreaReturnsTheInputItself)
{
    // NaN is a case of its own, since every ordering comparison with it is false and a plain test
    // for sides below or equal to zero would let it pass.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QImage image = filled({20, 10}, white);
    image.setDevicePixelRatio(2);
    // Shallow copies share a cache key, while a newly painted image gets another. An equal key
    // therefore shows that the input itself came back, not a picture that happens to look the
    // same.
    const qint64 key = image.cacheKey();

    for (const QSizeF& size : {QSizeF(0, 500), QSizeF(-10, 10), QSizeF(nan, 10), QSizeF(10, nan)}) {
        const QImage result = composite(image, size, {}, solidLook(0x336699, 0.1));

        EXPECT_EQ(result.cacheKey(), key) << size.width() << " x " << size.height();
        // A rendered canvas has ratio 1, so the kept ratio of 2 is a second sign that nothing was
        // rendered.
        EXPECT_EQ(result.devicePixelRatio(), 2);
    }
    // The overload without a size takes it from the image, so a null image leads to the same early
    // return.
    EXPECT_EQ(composite(QImage(), {}, solidLook(0x336699, 0.1)).cacheKey(), QImage().cacheKey());
}

TEST(ImageCompositor, FrontDoorReadsTheLogicalSizeAndGivesRatioOne)
{
    QImage image = filled({200, 100}, white);
    image.setDevicePixelRatio(2);

    // 200 × 100 pixels at ratio 2 are 100 × 50 logical units. A tenth of 100 is a margin of 10,
    // which gives 120 × 70; reading pixels instead would give 240 × 140.
    const QImage result = composite(image, {}, solidLook(0x336699, 0.1));

    EXPECT_EQ(result.size(), QSize(120, 70));
    EXPECT_EQ(result.devicePixelRatio(), 1);
    // The caller's image must keep its ratio, as the same shot may be rendered again.
    EXPECT_EQ(image.devicePixelRatio(), 2);
}

TEST(ImageCompositor, ResultMeasuresTheCanvasWithinTheMaximumPixelSide)
{
    struct Case
    {
        QSizeF size;
        // Without a value the canvas keeps its logical size, one pixel per unit.
        std::optional<double> maxPixelSide;
        QSize expected;
    };
    // The bound applies to the longer side and only shrinks: 3000 × 2000 held to 1600 gives 2000 ×
    // 1600 / 3000 = 1066.7, rounded to 1067, while a bound of 5000 enlarges nothing. Fractional
    // sides are rounded one by one, 100.4 to 100 and 50.6 to 51.
    const Case cases[] = {
        {{3000, 2000}, 1600, {1600, 1067}},         {{3000, 2000}, 5000, {3000, 2000}},
        {{3000, 2000}, std::nullopt, {3000, 2000}}, {{2000, 3000}, 1600, {1067, 1600}},
        {{100.4, 50.6}, std::nullopt, {100, 51}},
    };
    // The pixels of the shot do not matter: it is drawn into its logical rectangle.
    const QImage image = filled({30, 20}, white);

    for (const Case& c : cases) {
        const QImage result = composite(image, c.size, {}, BeautifyOptions(), c.maxPixelSide);

        EXPECT_EQ(result.size(), c.expected) << c.size.width() << " x " << c.size.height();
    }
}

TEST(ImageCompositor, PlainLookGivesTheShotUnchanged)
{
    // Noise makes this strict: a shift by one pixel or a smoothing resample would alter the
    // picture, which a flat colour would hide.
    const QImage image = noise({37, 23});

    const QImage result = composite(image, {}, BeautifyOptions());

    EXPECT_TRUE(samePixels(result, image));
}

TEST(ImageCompositor, CanvasHoldsBackgroundShadowAndDevice)
{
    // A margin of 20 around a 100 × 60 shot: the canvas is 140 × 100 with the shot at (20, 20).
    const QImage image = filled({100, 60}, white);

    const QImage result = composite(image, {}, solidLook(0x336699, 0.2, 1));

    // Fatal on purpose, as the probes below use fixed coordinates that mean nothing on a canvas of
    // another size.
    ASSERT_EQ(result.size(), QSize(140, 100));
    expectProbes(result, {{{0, 0}, QColor(0x33, 0x66, 0x99)},
                          {{139, 0}, QColor(0x33, 0x66, 0x99)},
                          {{20, 20}, white},
                          {{119, 79}, white},
                          {{70, 50}, white}});
    // The shadow falls below the device, darker close to it than further down.
    EXPECT_LT(luminance(result, 70, 83), luminance(result, 70, 99));
    // Row 99 is the last one, 20 pixels below the shot's last row 79, and is still darkened. The
    // plain background has a grey value of 92, from (11 × 51 + 16 × 102 + 5 × 153) / 32.
    EXPECT_LT(luminance(result, 70, 99), qGray(QColor(0x33, 0x66, 0x99).rgb()));
    // Above the shot the background keeps its colour, which shows that the shadow is shifted
    // downwards and does not spread evenly.
    expectProbes(result, {{{70, 2}, QColor(0x33, 0x66, 0x99)}});
    RenderedImages::keepIfFailed(result, "compositor-canvas");
}

TEST(ImageCompositor, ShadowShowsThroughTheShotWhereverItIsNotOpaque)
{
    // The shadow is left out only under the device's opaque pixels: a canvas made from the whole
    // shadow laid with QPainter under the shot matches, inside the see-through band and around it.
    QImage image = noise({200, 120});
    {
        // The inner block ends the painter before the image is read again.
        QPainter painter(&image);
        // Source mode replaces the pixels together with their alpha. With the default mode,
        // filling with a transparent colour would change nothing and the band would stay opaque.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(80, 0, 30, 120, Qt::transparent);
        // This patch is partly transparent, so the shadow has to show through it in proportion,
        // besides showing fully in the clear band.
        painter.fillRect(130, 30, 20, 60, QColor(255, 255, 255, 100));
    }
    const BeautifyOptions look = solidLook(0x336699, 0.1, 1);

    const QImage result = composite(image, {}, look);

    // A margin of 20, frame none without rounding: the device is the shot itself at (20, 20).
    QImage expected = filled({240, 160}, QColor(0x33, 0x66, 0x99));
    const std::optional<ImageCompositor::Shadow> shadow = ImageCompositor::shadowImage(image, 1, 0.45, 1);
    ASSERT_TRUE(shadow);
    {
        // The shadow's frame is placed relative to the device rectangle, which here is the shot's
        // own 200 × 120 at the margin of 20.
        const QRectF rect =
            ImageCompositor::shadowRectOnCanvas(shadow->frame, QRectF(20, 20, 200, 120), image.size());
        QPainter painter(&expected);
        // The order matters: the shadow goes down first and the shot over it, so the shot's alpha
        // decides how much shadow remains visible. The corner is rounded to a whole pixel, so the
        // shadow is copied without resampling.
        painter.drawImage(rect.topLeft().toPoint(), shadow->image);
        painter.drawImage(20, 20, image);
    }
    ASSERT_EQ(result.size(), expected.size());
    // One step per channel is allowed because the two ways of blending may round 8-bit values
    // differently.
    EXPECT_LE(RenderedImages::largestDifference(result, expected), 1);
    RenderedImages::keepIfFailed(result, "compositor-see-through");
}

TEST(ImageCompositor, ShadowStrengthZeroDrawsNoShadow)
{
    const QImage image = filled({100, 60}, white);

    const QImage result = composite(image, {}, solidLook(0x336699, 0.2, 0));

    // These are the places below the shot where full strength darkens the background; here they
    // must match the colour exactly.
    expectProbes(result, {{{70, 83}, QColor(0x33, 0x66, 0x99)}, {{70, 99}, QColor(0x33, 0x66, 0x99)}}, 0);
}

TEST(ImageCompositor, BlurredBackgroundIsMadeFromTheShot)
{
    // The solid colour is a filler that the next line replaces; the call is used for its padding.
    BeautifyOptions options = solidLook(0, 0.2);
    options.background = BeautifyBackground::blurred();

    // A flat shot stays flat when blurred, so the expected colour can be worked out: 200 × 0.92 =
    // 184 and 40 × 0.92 = 36.8, rounded to 37. The corners are probed because transparent
    // surroundings mixed in by the blur would show there first.
    const QImage result = composite(filled({100, 60}, QColor(200, 40, 40)), {}, options);

    // The shot blurred with its edges repeated, darkened by 8 %.
    expectProbes(result, {{{0, 0}, QColor(184, 37, 37)}, {{139, 99}, QColor(184, 37, 37)}});
}

TEST(ImageCompositor, OtherLayersLieOnTopUnclippedAndPixelEffectsInsideTheShot)
{
    // The shot lies at (20, 20) of a 140 × 100 canvas. Both layers reach from the shot into the
    // padding: the pen over everything, the redaction region cut by the device's screen.
    const QImage image = filled({100, 60}, white);
    const std::vector<AnyAnnotationLayer> layers = {
        PenLayer(RGBA{1, 0, 0, 1}, 6, {{50, 10}, {130, 10}}),
        RegionLayer(RegionEffect::Redact, {QRectF(-20, 40, 60, 40)}),
    };

    const QImage result = composite(image, layers, solidLook(0x336699, 0.2));

    // With the margin of 20 the pen runs along y = 30 from x = 70 past the canvas edge, so (135,
    // 30) is red in the padding. The redaction would span (0, 60) to (60, 100), but the shot ends
    // at x = 20 and y = 80: (30, 70) is black, while (10, 70) and (30, 90) keep the background.
    expectProbes(result, {{{100, 30}, QColor(255, 0, 0)},
                          {{135, 30}, QColor(255, 0, 0)},
                          {{30, 70}, QColor(0, 0, 0)},
                          {{10, 70}, QColor(0x33, 0x66, 0x99)},
                          {{30, 90}, QColor(0x33, 0x66, 0x99)}});
    RenderedImages::keepIfFailed(result, "compositor-layers");
}

TEST(ImageCompositor, PixelEffectsLieUnderEveryOtherLayer)
{
    // The redaction comes later in the array, yet the arrow's pen stays above it.
    const std::vector<AnyAnnotationLayer> layers = {
        PenLayer(RGBA{1, 0, 0, 1}, 6, {{10, 30}, {90, 30}}),
        RegionLayer(RegionEffect::Redact, {QRectF(0, 0, 100, 60)}),
    };

    // The plain look adds no margin, so canvas and shot coordinates are the same.
    const QImage result = composite(filled({100, 60}, white), layers, BeautifyOptions());

    // The first probe lies on the pen's line, the second well above it. Since the redaction covers
    // the whole shot, drawing in array order would turn both black.
    expectProbes(result, {{{50, 30}, QColor(255, 0, 0)}, {{50, 10}, QColor(0, 0, 0)}});
}

TEST(ImageCompositor, LayersAreBakedInBeforeTheCropAndTheTurn)
{
    // The crop keeps the left half; one redaction lies in it, one outside it.
    const std::vector<AnyAnnotationLayer> layers = {
        RedactLayer(QRectF(0, 0, 10, 10)),
        RedactLayer(QRectF(80, 40, 20, 20)),
    };

    const QImage result = composite(filled({100, 60}, white), layers, turnedLook(1, QRectF(0, 0, 0.5, 1)));

    // Turned clockwise, the cut's top-left corner lies at the top right.
    ASSERT_EQ(result.size(), QSize(60, 50));
    // A clockwise turn moves the cut's pixel (x, y) to (59 − y, x), so the redacted corner lands
    // in columns 50 to 59 of the top rows. Layers drawn after the turn would blacken (5, 5)
    // instead, and (5, 45) would show a trace of the redaction outside the crop.
    expectProbes(result, {{{55, 5}, QColor(0, 0, 0)}, {{5, 45}, white}, {{5, 5}, white}});
}

TEST(ImageCompositor, BlurredBackgroundShowsTheLayers)
{
    BeautifyOptions options = solidLook(0, 0.2);
    options.background = BeautifyBackground::blurred();
    // The redaction covers the whole shot, so a backdrop made from it is black. A backdrop made
    // from the bare white shot would be light grey and would reveal what the layer hides.
    const std::vector<AnyAnnotationLayer> layers = {RedactLayer(QRectF(0, 0, 100, 60))};

    const QImage result = composite(filled({100, 60}, white), layers, options);

    expectProbes(result, {{{0, 0}, QColor(0, 0, 0)}, {{139, 99}, QColor(0, 0, 0)}});
}

TEST(ImageCompositor, FrontParticlesAreLeftOutOnRequestOnly)
{
    BeautifyOptions options = solidLook(0x336699, 0.2);
    const QImage image = filled({400, 300}, white);
    const QImage plain = composite(image, {}, options);
    options.effect = OverlayEffect::Confetti;
    // The arguments repeat the canvas that composite() lays out: a fifth of 400 is a margin of 80,
    // giving 560 × 460 with the shot at (80, 80).
    const std::vector<OverlayEffects::Piece> pieces =
        OverlayEffects::pieces(options.effect, QSizeF(560, 460), QRectF(80, 80, 400, 300));
    // Without a front piece on this canvas the two renders below would be equal and the comparison
    // would mean nothing.
    ASSERT_TRUE(std::any_of(pieces.begin(), pieces.end(), [](const auto& piece) { return piece.front; }));

    const QImage withFront = composite(image, {}, options);
    const QImage withoutFront = composite(image, {}, options, std::nullopt, false);

    // Leaving out the front particles must not drop those behind the shot, so this render still
    // differs from the one without an effect.
    EXPECT_FALSE(samePixels(withoutFront, plain));
    EXPECT_FALSE(samePixels(withFront, withoutFront));
    // Front pieces reach into the shot only by a little; the middle stays clear.
    expectProbes(withFront, {{{280, 230}, white}}, 0);
}

TEST(ImageCompositor, QuarterTurnsArePixelExact)
{
    const QImage image = noise({6, 4});

    // Turn counts wrap around in both directions: 5 & 3 is 1 and −1 & 3 is 3, so one turn back
    // equals three turns forward. The 6 × 4 shot also makes swapped sides visible.
    for (const qint64 turns : {1, 2, 3, 5, -1}) {
        const QImage expected = image.transformed(QTransform().rotate(90.0 * double(turns & 3)));

        const QImage result = composite(image, {}, turnedLook(turns));

        EXPECT_TRUE(samePixels(result, expected)) << turns << " turns";
    }
}

TEST(ImageCompositor, LooksThatTransformNothingTakeTheOrdinaryPath)
{
    const QImage image = noise({6, 4});
    const QImage ordinary = composite(image, {}, BeautifyOptions());

    // Four quarter turns come back to the start, and a crop of the full unit square cuts nothing;
    // both must equal the render without any transform.
    EXPECT_TRUE(samePixels(composite(image, {}, turnedLook(4)), ordinary));
    EXPECT_TRUE(samePixels(composite(image, {}, turnedLook(0, QRectF(0, 0, 1, 1))), ordinary));
}

TEST(ImageCompositor, CropCutsWholePixelsAndKeepsTheLogicalCrop)
{
    const QImage image = noise({10, 10});

    // (1.5, 2.5) to (6.5, 7.5) in pixels widens to (1, 2) to (7, 8).
    const std::optional<ImageCompositor::TransformedShot> shot =
        ImageCompositor::transformedShot(image, {10, 10}, {}, turnedLook(0, QRectF(0.15, 0.25, 0.5, 0.5)));

    ASSERT_TRUE(shot);
    // The pixel cut is 6 × 6 because partly covered edge pixels are kept whole.
    EXPECT_TRUE(samePixels(shot->image, image.copy(1, 2, 6, 6)));
    // The logical size is not widened along with the pixels: half of 10 stays 5, so layout follows
    // the requested crop.
    EXPECT_EQ(shot->size, QSizeF(5, 5));
}

TEST(ImageCompositor, TransformedShotWithoutCropOrTurnIsTheFlattenedShot)
{
    const QImage image = noise({10, 8});

    const std::optional<ImageCompositor::TransformedShot> shot =
        ImageCompositor::transformedShot(image, {10, 8}, {}, BeautifyOptions());

    // A value comes back even when there is nothing to transform, so an empty result is not a sign
    // for "no crop or turn".
    ASSERT_TRUE(shot);
    EXPECT_TRUE(samePixels(shot->image, image));
    EXPECT_EQ(shot->size, QSizeF(10, 8));
}

TEST(ImageCompositor, CropAndTurnRenderTheCanvasOfTheTransformedShot)
{
    // A quarter of a 1000 × 800 shot is 500 × 400, turned 400 × 500; its top-left pixels come from
    // the dark square, which after a clockwise turn lies on the right.
    const QImage image = marked({100, 80});

    // The 100 × 80 pixels stand for 1000 × 800 units. The crop takes columns 25 to 74 and rows 20
    // to 59, of which the dark square fills the top-left quarter; after the turn that is the top
    // right, x from 200 and y up to 250.
    const QImage result = composite(image, {1000, 800}, {}, turnedLook(1, QRectF(0.25, 0.25, 0.5, 0.5)));

    ASSERT_EQ(result.size(), QSize(400, 500));
    expectProbes(result, {{{390, 10}, navy}, {{10, 10}, white}, {{390, 490}, white}});
}

TEST(ImageCompositor, TransformedShotIsBoundedByTheMaximumPixelSide)
{
    const QImage image = marked({1000, 800});

    const std::optional<ImageCompositor::TransformedShot> shot =
        ImageCompositor::transformedShot(image, {1000, 800}, {}, turnedLook(1), 500);

    ASSERT_TRUE(shot);
    // The turned shot of 800 × 1000 is halved so that its longer side is 500 pixels, while its
    // logical size below stays unscaled.
    EXPECT_EQ(shot->image.size(), QSize(400, 500));
    EXPECT_EQ(shot->size, QSizeF(800, 1000));
}

// Failure is all or nothing: the caller gets its own image back. The second case crops to 27000
// units a side, still too large for a canvas, though the cut itself has just 27 × 27 pixels.
TEST(ImageCompositor, CanvasThatCannotBeMadeReturnsTheInput)
{
    // Logical sizes far beyond the largest bitmap; the shot's own pixels are few.
    const QImage image = filled({30, 30}, white);

    EXPECT_EQ(composite(image, {30000, 30000}, {}, BeautifyOptions()).cacheKey(), image.cacheKey());
    // The crop and the turn succeed, the canvas of the transformed shot does not: nothing partly
    // transformed comes back.
    EXPECT_EQ(composite(image, {30000, 30000}, {}, turnedLook(1, QRectF(0, 0, 0.9, 0.9))).cacheKey(),
              image.cacheKey());
}

TEST(ImageCompositor, PieceThatCannotBeMadeIsTheOnlyOneLeftOut)
{
    // A picture without pixels cannot be drawn: the background stays transparent, while the
    // shadow, the device and a pen stroke reaching into the padding are drawn as ever.
    BeautifyOptions options = solidLook(0, 0.2, 1);
    // The shared image is present but null, so the background fails when it is drawn, not for lack
    // of a picture.
    options.background = BeautifyBackground::image(std::make_shared<const QImage>());
    const std::vector<AnyAnnotationLayer> layers = {PenLayer(RGBA{1, 0, 0, 1}, 6, {{50, 10}, {130, 10}})};

    const QImage result = composite(filled({100, 60}, white), layers, options);

    ASSERT_EQ(result.size(), QSize(140, 100));
    expectProbes(result, {{{0, 0}, Qt::transparent},
                          {{139, 0}, Qt::transparent},
                          {{20, 20}, white},
                          {{70, 50}, white},
                          {{135, 30}, QColor(255, 0, 0)}});
    // With nothing behind it, any alpha four rows below the shot's last row 79 must come from the
    // shadow.
    EXPECT_GT(qAlpha(result.pixel(70, 83)), 0);
    RenderedImages::keepIfFailed(result, "compositor-without-picture");
}

TEST(ImageCompositor, ConcurrentRendersEqualSequentialOnes)
{
    const QImage image = noise({160, 100});
    std::vector<BeautifyOptions> looks;
    // Every template takes part, so that the threads run different looks at the same time.
    for (const BeautifyPresets::Template& look : BeautifyPresets::templates())
        looks.push_back(look.options());
    std::vector<QImage> sequential;
    for (const BeautifyOptions& look : looks)
        sequential.push_back(composite(image, {}, look, 300));

    // The vector has its full length before any thread starts. Each thread then writes its own
    // element, and no reallocation can move the others.
    std::vector<QImage> concurrent(looks.size());
    std::vector<std::thread> threads;
    // The index is captured by value because the loop variable changes while threads run; the rest
    // is shared by reference and outlives them.
    for (std::size_t i = 0; i < looks.size(); ++i)
        threads.emplace_back([&, i] { concurrent[i] = composite(image, {}, looks[i], 300); });
    // Joining comes before the comparison so that every element is written, and a std::thread
    // destroyed while joinable would end the program.
    for (std::thread& thread : threads)
        thread.join();

    for (std::size_t i = 0; i < looks.size(); ++i)
        EXPECT_TRUE(samePixels(concurrent[i], sequential[i])) << "template " << i;
}

TEST(ImageCompositor, APreviewWithSparklesAndInkRendersWhileAnotherThreadIsInsideA5KRender)
{
    InkDrawing ink;
    InkDrawing::Stroke stroke{QTransform(), RGBA{0, 0.5, 1, 1}, {}};
    for (const QPointF location : {QPointF(100, 100), QPointF(900, 600), QPointF(1400, 200)})
        stroke.points.push_back({location, QSizeF(12, 12), 1});
    ink.strokes.push_back(stroke);
    // The ink is passed encoded, so the preview also has to decode and rasterise it while the
    // other render is held.
    const std::vector<AnyAnnotationLayer> layers = {DrawingLayer(ink.encode(), ink.bounds())};
    BeautifyOptions look = solidLook(navy.rgb(), 0.1);
    look.effect = OverlayEffect::Sparkles;
    const QImage shot = noise({1600, 900});
    // One promise reports that the large render has entered its callback, the other keeps it
    // there. Together they force the overlap without relying on timing.
    std::promise<void> inside;
    std::promise<void> release;
    std::thread held([&] {
        ImageCompositor::renderOffscreen(QSizeF(5120, 2880), 1, [&](QPainter&) {
            inside.set_value();
            release.get_future().wait();
        });
    });
    // The preview must not start earlier, or it could finish before the large render has begun.
    inside.get_future().wait();

    // Had it to wait for the held render, it would time out rather than hang: the held render ends
    // only after the wait.
    std::future<QImage> preview =
        std::async(std::launch::async, [&] { return composite(shot, layers, look, 1600); });
    // The limit bounds a blocked run and does not measure speed.
    const std::future_status status = preview.wait_for(std::chrono::seconds(60));
    // Release and join come before the fatal assertion below: returning from the test with the
    // thread still joinable would end the program, and a preview that had been waiting can now
    // finish as well.
    release.set_value();
    held.join();

    ASSERT_EQ(status, std::future_status::ready);
    // The result must also equal a render made with nothing else running.
    EXPECT_TRUE(samePixels(preview.get(), composite(shot, layers, look, 1600)));
}

TEST(ImageCompositor, LooksMatchTheirGoldenImages)
{
    const QImage image = marked({160, 100});
    struct Case
    {
        const char* name;
        BeautifyOptions options;
    };
    BeautifyOptions window = solidLook(0, 0.1, 0.8);
    window.background = BeautifyBackground::gradient(BeautifyPresets::gradients().at(2));
    window.frame = FrameStyle::MacLight;
    window.aspect = AspectRatio::Square;
    window.position = ContentPosition::Top;
    // Templates and gradients are picked by index, so reordering their lists changes these
    // pictures and calls for new golden images.
    BeautifyOptions phone = BeautifyPresets::templates().at(7).options();
    phone.effect = OverlayEffect::Sparkles;
    BeautifyOptions turned = BeautifyPresets::templates().at(9).options();
    // On the 160 × 100 shot this crop keeps 128 × 75 units, which three clockwise turns make 75 ×
    // 128 before the template adds its parts.
    turned.crop = QRectF(0.1, 0, 0.8, 0.75);
    turned.rotationQuarterTurns = 3;
    const Case cases[] = {
        {"compositor-window", window}, {"compositor-phone", phone}, {"compositor-turned", turned}};
    // The positions are in the uncropped shot's units. The arrow ends at x = 180, beyond the
    // shot's width of 160, to cover drawing outside the shot.
    const std::vector<AnyAnnotationLayer> layers = {
        BlurLayer({{20, 20}, {60, 30}}, 16),
        ArrowLayer(RGBA{0.9, 0.2, 0.1, 1}, 4, {100, 80}, {180, 20}),
        HighlightLayer(RGBA{1, 0.9, 0, 1}, {{90, 60}, {150, 60}}, 12),
    };

    for (const Case& c : cases) {
        // Each look has two golden images, one bare and one with layers, so a mismatch in the
        // second alone points at the layers.
        EXPECT_TRUE(RenderedImages::matchesGolden(composite(image, {}, c.options), c.name));
        EXPECT_TRUE(
            RenderedImages::matchesGolden(composite(image, layers, c.options), QString(c.name) + "-layers"));
    }
}
