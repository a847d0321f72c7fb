/*
 * Checks how annotation layers are sorted into groups, drawn over a shot and mapped to the canvas.
 * Layers are split by groupLayers into pixel effects and the rest; drawShot paints the first group
 * together with the shot, drawOtherLayers paints the second above it, and drawFlattened does both
 * in one go. Most tests render to a 100 × 100 canvas and probe pixels chosen to tell two possible
 * outcomes apart. Painter state is part of what is tested: it carries over from layer to layer
 * within drawLayers, but drawShot and drawOtherLayers must hand the painter back as they got it.
 */
#include "QuilloryCore/Render/ImageCompositorLayers.h"

#include "QuilloryCore/Annotation/InkDrawing.h"
#include "QuilloryCore/Image/OffscreenRender.h"
#include "Support/PainterProbe.h"
#include "Support/RenderedImages.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

const RGBA black{0, 0, 0, 1};
const RGBA red{1, 0, 0, 1};

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return image;
}

// A 100 × 100 render with the compositor's starting painter state.
QImage rendered(const ImageCompositor::DrawingStep& step)
{
    // An empty result throws here, so a failed render ends the test at once and no probe reads a
    // null image.
    return ImageCompositor::renderOffscreen(QSizeF(100, 100), 1, step).value();
}

// Reduces layers to their identities, so that grouping can be compared by membership and order
// without comparing contents.
std::vector<QUuid> ids(const std::vector<AnyAnnotationLayer>& layers)
{
    std::vector<QUuid> result;
    for (const AnyAnnotationLayer& layer : layers)
        result.push_back(layer.id());
    return result;
}

} // namespace

TEST(ImageCompositorLayers, BlurAndRegionLayersFormThePixelEffectGroup)
{
    // One layer of each kind. RedactLayer belongs with the others even though a RegionLayer with
    // the Redact effect is a pixel effect, so the layer's type decides and not what it looks like.
    const std::vector<AnyAnnotationLayer> layers = {
        ArrowLayer(red, 4, {0, 0}, {10, 10}),
        BlurLayer({{5, 5}}, 10),
        PenLayer(red, 4, {{0, 0}, {5, 5}}),
        RegionLayer(RegionEffect::Redact, {QRectF(0, 0, 5, 5)}),
        RectangleLayer(red, 2, QRectF(0, 0, 5, 5), false),
        TextLayer("a", red, 12, {5, 5}),
        HighlightLayer(red, {{0, 0}}, 10),
        RedactLayer(QRectF(0, 0, 5, 5)),
        TextMarkLayer(TextMarkStyle::Underline, red, {QRectF(0, 0, 5, 5)}),
        DrawingLayer(QByteArray(), QRectF(0, 0, 5, 5)),
    };
    const ImageCompositor::LayerGroups groups = ImageCompositor::groupLayers(layers);

    // Both groups keep the order of the array, which decides what covers what within a group.
    EXPECT_EQ(ids(groups.pixelEffects), (std::vector<QUuid>{layers[1].id(), layers[3].id()}));
    EXPECT_EQ(ids(groups.others),
              (std::vector<QUuid>{layers[0].id(), layers[2].id(), layers[4].id(), layers[5].id(),
                                  layers[6].id(), layers[7].id(), layers[8].id(), layers[9].id()}));
}

TEST(ImageCompositorLayers, LayersWithNothingToShowDrawNothing)
{
    const QImage shot = filled(QSize(20, 20), Qt::white);
    const std::pair<const char*, AnyAnnotationLayer> cases[] = {
        {"pen with one point", PenLayer(red, 4, {{5, 5}})},
        {"blur without a shot", BlurLayer({{5, 5}, {10, 10}}, 10)},
        {"region without areas", RegionLayer(RegionEffect::Blur)},
        {"ink that does not decode", DrawingLayer(QByteArray("ink"), QRectF(0, 0, 10, 10))},
    };
    for (const auto& [name, layer] : cases) {
        // Only the blur case is about a missing shot. The pen gets a real one, so its lack of
        // points is the only reason for it to draw nothing.
        const QImage image = layer.blur() ? QImage() : shot;
        // Before C++20 a lambda cannot capture a structured binding, hence the reference made from
        // layer in the capture list.
        EXPECT_FALSE(touchesPainter([&, &layer = layer](QPainter& painter) {
            ImageCompositor::drawLayer(layer, image, QSizeF(20, 20), painter);
        })) << name;
    }
}

TEST(ImageCompositorLayers, APenThroughOneSpotPaintsADiscOfItsWidth)
{
    // Unlike a single point, which draws nothing, repeated points count as a stroke of zero length
    // and must leave a dot, whether there are two or more of them.
    for (const QList<QPointF>& points :
         {QList<QPointF>{{50, 50}, {50, 50}}, QList<QPointF>{{50, 50}, {50, 50}, {50, 50}}}) {
        const AnyAnnotationLayer pen = PenLayer(red, 20, points);
        const QImage image = rendered(
            [&](QPainter& painter) { ImageCompositor::drawLayer(pen, QImage(), QSizeF(100, 100), painter); });

        // The disc has radius 10. Pixel (58, 58) is about 8.5 from the centre on each axis, so 12
        // along the diagonal: outside a disc but inside a square of the same width, which rules
        // out square caps.
        RenderedImages::expectProbes(image, {{QPoint(50, 50), Qt::red},
                                             {QPoint(58, 50), Qt::red},
                                             {QPoint(50, 41), Qt::red},
                                             {QPoint(62, 50), Qt::transparent},
                                             {QPoint(58, 58), Qt::transparent}});
        RenderedImages::keepIfFailed(image, "layers-pen-spot");
    }
}

TEST(ImageCompositorLayers, PenAndRectangleStayStrokedWithTheirStateForLaterLayers)
{
    const AnyAnnotationLayer rectangle = RectangleLayer(red, 20, QRectF(30, 30, 40, 40), true);
    // The stroke covers y from 85 down, clear of the rectangle's outline, which ends at 80. The
    // pen can thus influence the rectangle only through the painter's state.
    const AnyAnnotationLayer pen = PenLayer(black, 20, {{10, 95}, {90, 95}});
    const auto drawnInOrder = [&](std::vector<AnyAnnotationLayer> layers) {
        // Each order gets a fresh painter, so the join left behind in one render cannot leak into
        // the other.
        return rendered([&](QPainter& painter) {
            ImageCompositor::drawLayers(layers, QImage(), QSizeF(100, 100), painter);
        });
    };

    // The outer corner of a 20-wide outline is square with a miter join, and round after the pen
    // left its round join behind. A filled rectangle is only outlined.
    const QImage mitered = drawnInOrder({rectangle, pen});
    const QImage rounded = drawnInOrder({pen, rectangle});
    RenderedImages::expectProbes(mitered, {{QPoint(21, 21), Qt::red}, {QPoint(50, 50), Qt::transparent}});
    // The corner of the path is at (30, 30). A round join reaches 10 from it, and pixel (21, 21)
    // is about 12 away, so it is bare here but filled by the miter above.
    RenderedImages::expectProbes(rounded, {{QPoint(21, 21), Qt::transparent}, {QPoint(30, 30), Qt::red}});
    RenderedImages::keepIfFailed(rounded, "layers-rectangle-after-pen");
}

TEST(ImageCompositorLayers, FlattenedDrawsPixelEffectsBeneathEveryOtherLayer)
{
    const QImage shot = filled(QSize(50, 50), Qt::white);
    // The blur stroke is 20 wide and covers y 15 to 35, enough to hide both the arrow's shaft and
    // the redacted area when it is painted after them.
    const std::vector<AnyAnnotationLayer> layers = {
        ArrowLayer(black, 6, {5, 25}, {45, 25}),
        RegionLayer(RegionEffect::Redact, {QRectF(0, 20, 20, 10)}),
        BlurLayer({{5, 25}, {45, 25}}, 20),
    };

    // In array order the blurred white shot hides the arrow; grouped, the arrow lies on top.
    const QImage inOrder = rendered(
        [&](QPainter& painter) { ImageCompositor::drawLayers(layers, shot, QSizeF(50, 50), painter); });
    const QImage flattened = rendered([&](QPainter& painter) {
        // Stretches the shot's 50 × 50 units over the whole canvas, so the probes below are at
        // twice the shot's coordinates.
        painter.scale(2, 2);
        ImageCompositor::drawFlattened(shot, QSizeF(50, 50), ImageCompositor::groupLayers(layers), painter);
    });

    RenderedImages::expectProbes(inOrder, {{QPoint(30, 25), Qt::white}});
    // Pixel (60, 50) is (30, 25) on the shot, where the arrow now shows. Pixel (20, 40) falls
    // inside the redacted area but is white: the blur comes later in its group and paints the
    // blurred shot, not the blackened canvas. The far corner shows that the shot itself is drawn
    // too.
    RenderedImages::expectProbes(
        flattened, {{QPoint(60, 50), Qt::black}, {QPoint(20, 40), Qt::white}, {QPoint(99, 99), Qt::white}});
    RenderedImages::keepIfFailed(flattened, "layers-flattened");
}

TEST(ImageCompositorLayers, ShotAndItsPixelEffectsAreStretchedOntoTheRectangle)
{
    // The image has twice as many pixels as the shot has units. The redaction is given in units,
    // so it covers the whole shot; read as pixels it would cover a quarter and leave the probe at
    // (77, 47) red.
    const QImage shot = filled(QSize(20, 10), Qt::red);
    const std::vector<AnyAnnotationLayer> effects = {
        RegionLayer(RegionEffect::Redact, {QRectF(0, 0, 10, 5)})};
    const auto drawShot = [&](QPainter& painter) {
        ImageCompositor::drawShot(shot, QSizeF(10, 5), effects, QRectF(20, 20, 60, 30), painter);
    };
    const QImage image = rendered(drawShot);

    RenderedImages::expectProbes(image, {{QPoint(22, 22), Qt::black},
                                         {QPoint(77, 47), Qt::black},
                                         {QPoint(18, 30), Qt::transparent},
                                         {QPoint(50, 52), Qt::transparent}});
    // Without effects the shot must still be drawn, and to the same rectangle.
    const std::vector<AnyAnnotationLayer> none;
    const QImage plain = rendered([&](QPainter& painter) {
        ImageCompositor::drawShot(shot, QSizeF(10, 5), none, QRectF(20, 20, 60, 30), painter);
    });
    RenderedImages::expectProbes(plain, {{QPoint(50, 35), Qt::red}, {QPoint(50, 52), Qt::transparent}});
    EXPECT_TRUE(keepsPainterState(drawShot));
}

TEST(ImageCompositorLayers, OtherLayersAreRegisteredToTheShotAndNotClipped)
{
    // A 10 × 10 shot on a 20 × 20 rectangle doubles everything: the pen's end at (25, 5) lands at
    // 10 + 2 × 25 = 60, and its width of 2 becomes 4.
    const QImage shot = filled(QSize(10, 10), Qt::white);
    const std::vector<AnyAnnotationLayer> others = {PenLayer(red, 2, {{5, 5}, {25, 5}}),
                                                    RectangleLayer(black, 1, QRectF(2, 2, 2, 2), false)};
    const auto drawOthers = [&](QPainter& painter) {
        ImageCompositor::drawOtherLayers(others, shot, QSizeF(10, 10), QRectF(10, 10, 20, 20), painter);
    };
    const QImage image = rendered(drawOthers);

    // The pen runs from the shot's middle (20, 20) well past its right edge at 30, twice as wide.
    RenderedImages::expectProbes(image, {{QPoint(25, 20), Qt::red},
                                         {QPoint(55, 20), Qt::red},
                                         {QPoint(65, 20), Qt::transparent},
                                         {QPoint(20, 25), Qt::transparent}});
    // A pen changes the join for whatever follows it, so this holds only if the state is restored
    // after the layers.
    EXPECT_TRUE(keepsPainterState(drawOthers));
    // With no layers the painter may not be touched at all, not even to set up the mapping.
    EXPECT_FALSE(touchesPainter([&](QPainter& painter) {
        ImageCompositor::drawOtherLayers({}, shot, QSizeF(10, 10), QRectF(10, 10, 20, 20), painter);
    }));
}
