/*
 * Covers how covered regions and ink layers are drawn onto a painter. Region layers hide part of a
 * shot by blur, pixelation, a blended colour or black, and the tests check both the covered area
 * and the source of its content: a prepared copy of the shot, a median of nearby pixels, or
 * nothing at all. Ink layers are decoded, rasterised at a scale fitted to the device and stretched
 * onto the layer's bounds. Two pieces of shared state matter here: a cache of pixelated copies
 * with its counter, and a switch for ink decoding that has to be set back after use.
 */
#include "QuilloryCore/Render/RegionRenderer.h"

#include "QuilloryCore/Annotation/InkDrawing.h"
#include "QuilloryCore/Geometry.h"
#include "Support/PainterProbe.h"
#include "Support/RenderedImages.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return image;
}

// One-pixel black and white squares: every 8-pixel block is mid grey, and so is its blur away from
// the corners, where the clamped edges repeat one colour.
QImage checkerboard(int side)
{
    QImage image = filled(QSize(side, side), Qt::white);
    for (int y = 0; y < side; ++y) {
        // The first black pixel alternates between column 0 and column 1 from row to row, which
        // gives any even-sided block as many black as white pixels.
        for (int x = (y % 2); x < side; x += 2)
            image.setPixelColor(x, y, Qt::black);
    }
    return image;
}

// The size is the shot's extent in layer units, while the canvas is the bitmap drawn on. They are
// separate so that a test can pass a size of zero and still have pixels to inspect.
QImage regionDrawn(const RegionLayer& layer, const QImage& shot, QSizeF size, QSize canvas = QSize(80, 80))
{
    return drawn([&](QPainter& painter) { RegionRenderer::draw(layer, shot, size, painter); }, canvas.width(),
                 canvas.height());
}

// Half of 255 is 127.5, rounded up. The probes that use it allow a few steps for rounding in the
// blur.
const QColor grey(128, 128, 128);

// Two points 4 wide at (10, 10) and (30, 30) reach 2 beyond their centres, so the drawing's bounds
// are (8, 8, 24, 24). The ink tests below build on that rectangle.
InkDrawing diagonal()
{
    InkDrawing drawing;
    InkDrawing::Stroke stroke{QTransform(), RGBA{0, 0, 1, 1}, {}};
    for (const QPointF location : {QPointF(10, 10), QPointF(30, 30)})
        stroke.points.push_back({location, QSizeF(4, 4), 1});
    drawing.strokes.push_back(stroke);
    return drawing;
}

} // namespace

TEST(RegionRenderer, RegionWithoutAreasDrawsNothing)
{
    // The shot and size are valid, so the missing areas alone are the reason for drawing nothing.
    const QImage shot = filled(QSize(20, 20), Qt::red);
    for (const RegionEffect effect : allCases<RegionEffect>()) {
        const RegionLayer layer(effect);
        EXPECT_FALSE(touchesPainter([&](QPainter& painter) {
            RegionRenderer::draw(layer, shot, QSizeF(20, 20), painter);
        })) << rawValue(effect).toStdString();
    }
}

TEST(RegionRenderer, BlurAndPixelateShowTheirCopyThroughRectanglesAndStroke)
{
    const QImage shot = checkerboard(80);
    for (const RegionEffect effect : {RegionEffect::Blur, RegionEffect::Pixelate}) {
        // Overlapping rectangles leave no hole; the stroke is a separate area.
        const RegionLayer layer(effect, {QRectF(0, 0, 24, 24), QRectF(12, 12, 24, 24)}, {QPointF(60, 60)},
                                10);
        const QImage image = regionDrawn(layer, shot, QSizeF(80, 80));

        // (18, 12) and (18, 18) lie where the two rectangles overlap, which an even-odd fill would
        // leave open. The stroke has a single point and still has to give a dot of width 10. (50,
        // 50) lies between the areas and must stay untouched.
        RenderedImages::expectProbes(image,
                                     {{QPoint(18, 12), grey},
                                      {QPoint(18, 18), grey},
                                      {QPoint(30, 30), grey},
                                      {QPoint(60, 60), grey},
                                      {QPoint(4, 40), Qt::transparent},
                                      {QPoint(40, 4), Qt::transparent},
                                      {QPoint(50, 50), Qt::transparent}},
                                     3);
        // The copy is shown through the areas of the region, and whatever that changes on the
        // painter must be undone for the layers drawn next.
        EXPECT_TRUE(keepsPainterState(
            [&](QPainter& painter) { RegionRenderer::draw(layer, shot, QSizeF(80, 80), painter); }));
        RenderedImages::keepIfFailed(image, "region-" + rawValue(effect));
    }
}

TEST(RegionRenderer, ZeroSizeShowsNoCopyAndBlendsNothingButStillRedacts)
{
    const QImage shot = filled(QSize(40, 40), Qt::red);
    // With a size of zero there is no way to relate the shot's pixels to layer units, so the three
    // effects that read the shot leave the canvas transparent. Redaction does not depend on the
    // shot and must still hide its area.
    const std::pair<RegionEffect, int> cases[] = {{RegionEffect::Blur, 0},
                                                  {RegionEffect::Pixelate, 0},
                                                  {RegionEffect::Blend, 0},
                                                  {RegionEffect::Redact, 255}};
    for (const auto& [effect, alpha] : cases) {
        const RegionLayer layer(effect, {QRectF(10, 10, 20, 20)});
        const QImage image = regionDrawn(layer, shot, QSizeF(0, 0), QSize(40, 40));
        EXPECT_EQ(alphaAt(image, 20, 20), alpha) << rawValue(effect).toStdString();
    }
}

TEST(RegionRenderer, RedactFillsEveryAreaOpaqueBlack)
{
    const RegionLayer layer(RegionEffect::Redact, {QRectF(0, 0, 20, 20)}, {QPointF(60, 60), QPointF(70, 60)},
                            10);
    // The shot is a null image on purpose: black is filled without reading it, so missing pixels
    // can never uncover a redacted area.
    const QImage image = regionDrawn(layer, QImage(), QSizeF(80, 80));

    // (65, 60) lies between the stroke's two points and shows that the line joining them is
    // filled, not just its ends.
    RenderedImages::expectProbes(
        image, {{QPoint(10, 10), Qt::black}, {QPoint(65, 60), Qt::black}, {QPoint(40, 40), Qt::transparent}});
}

TEST(RegionRenderer, BlendFillsEachRectangleAndTheStrokeWithTheColourAroundThem)
{
    // A red word on blue at (10, 10, 20, 20), a green one on magenta at (50, 10, 20, 20), and a
    // black dot on yellow under the stroke's first point.
    QImage shot = filled(QSize(80, 80), Qt::blue);
    {
        // The painter works on a copy of the layout in order: backgrounds go down before the word
        // or dot on top of them, and the block ends the painter before the shot is read.
        QPainter painter(&shot);
        painter.fillRect(QRect(40, 0, 40, 40), Qt::magenta);
        painter.fillRect(QRect(10, 10, 20, 20), Qt::red);
        painter.fillRect(QRect(50, 10, 20, 20), Qt::green);
        painter.fillRect(QRect(0, 40, 40, 40), Qt::yellow);
        painter.fillRect(QRect(15, 55, 10, 10), Qt::black);
    }
    // Each rectangle starts 2 inside its word, so growing it by 2 covers the word exactly, from 10
    // to 30. The colour has to come from beyond that edge, or red and green would be mixed in.
    const RegionLayer layer(RegionEffect::Blend, {QRectF(12, 12, 16, 16), QRectF(52, 12, 16, 16)},
                            {QPointF(20, 60), QPointF(60, 60)}, 10);
    // The stroke takes one colour for its whole length, found around its first point: (60, 60)
    // lies on blue in the shot and still turns yellow.
    const QImage image = regionDrawn(layer, shot, QSizeF(80, 80));

    // The rectangles are covered 2 beyond their edges, the stroke along its whole length.
    RenderedImages::expectProbes(image, {{QPoint(20, 20), Qt::blue},
                                         {QPoint(10, 10), Qt::blue},
                                         {QPoint(60, 20), Qt::magenta},
                                         {QPoint(20, 60), Qt::yellow},
                                         {QPoint(60, 60), Qt::yellow},
                                         {QPoint(8, 20), Qt::transparent},
                                         {QPoint(20, 40), Qt::transparent}});
    RenderedImages::keepIfFailed(image, "region-blend");
}

TEST(RegionRenderer, MedianColourSamplesTheRingAroundTheExcludedRectangle)
{
    QImage shot = filled(QSize(40, 40), QColor(0, 0, 200));
    // The temporary painter ends with the statement, so the shot is free to be read afterwards.
    QPainter(&shot).fillRect(QRect(10, 10, 20, 20), Qt::white);

    // The ring between (10, 10, 20, 20) and (7, 7, 26, 26) lies wholly in the blue.
    EXPECT_EQ(RegionRenderer::medianColor(shot, QSizeF(40, 40), QRectF(7, 7, 26, 26), QRectF(10, 10, 20, 20)),
              QColor(0, 0, 200));
    // The same ring in layer units half as large as the pixels.
    EXPECT_EQ(
        RegionRenderer::medianColor(shot, QSizeF(20, 20), QRectF(3.5, 3.5, 13, 13), QRectF(5, 5, 10, 10)),
        QColor(0, 0, 200));
    // A ring wholly outside the shot leaves every pixel under it: the median of all of them.
    EXPECT_EQ(
        RegionRenderer::medianColor(shot, QSizeF(40, 40), QRectF(-3, -3, 46, 46), QRectF(-5, -5, 50, 50)),
        QColor(0, 0, 200));
    // Here the excluded rectangle covers the whole shot, so the pixels under the sampled rectangle
    // are used after all, and those are all white. In the case above, 1200 of the 1600 pixels are
    // blue, which makes blue the median.
    EXPECT_EQ(
        RegionRenderer::medianColor(shot, QSizeF(40, 40), QRectF(12, 12, 10, 10), QRectF(-5, -5, 50, 50)),
        QColor(Qt::white));
}

TEST(RegionRenderer, MedianColourIsNothingWithoutPixelsToSample)
{
    const QImage shot = filled(QSize(40, 40), Qt::blue);
    const QRectF none = Geometry::null();
    // A side of zero cannot be mapped to pixels, so the answer is empty instead of a division by
    // zero.
    EXPECT_FALSE(RegionRenderer::medianColor(shot, QSizeF(0, 40), QRectF(0, 0, 10, 10), none));
    EXPECT_FALSE(RegionRenderer::medianColor(shot, QSizeF(40, 40), QRectF(100, 100, 10, 10), none));
    // The last column is 39, so a rectangle starting at 40 touches the shot without covering a
    // pixel.
    EXPECT_FALSE(RegionRenderer::medianColor(shot, QSizeF(40, 40), QRectF(40, 0, 5, 10), none));
    EXPECT_FALSE(RegionRenderer::medianColor(shot, QSizeF(40, 40), none, none));
    // Starting at 39.5 covers half of column 39, and a partly covered pixel counts as a sample.
    EXPECT_TRUE(RegionRenderer::medianColor(shot, QSizeF(40, 40), QRectF(39.5, 0, 5, 10), none));
}

TEST(RegionRenderer, MedianColourTakesTheUpperMiddleOfEachChannelAndUndoesPremultiplication)
{
    // Builds a shot one pixel high from the given values and samples all of it with nothing
    // excluded. setPixel stores the values as they are, so they have to be premultiplied already.
    const auto median = [](std::vector<QRgb> premultiplied) {
        QImage shot(int(premultiplied.size()), 1, QImage::Format_RGBA8888_Premultiplied);
        for (int x = 0; x < shot.width(); ++x)
            shot.setPixel(x, 0, premultiplied[x]);
        return RegionRenderer::medianColor(shot, QSizeF(shot.size()), QRectF(0, 0, shot.width(), 1),
                                           Geometry::null());
    };
    // With an even count the upper of the two middle values is taken and no average is formed: 20,
    // not 15. Among four, the sorted reds 0, 0, 100, 200 give the third value, 100.
    EXPECT_EQ(median({qRgba(10, 10, 10, 255), qRgba(20, 20, 20, 255)}), QColor(20, 20, 20));
    // Each channel on its own: the result is no pixel's colour.
    EXPECT_EQ(median({qRgba(200, 0, 0, 255), qRgba(0, 200, 0, 255), qRgba(0, 0, 200, 255),
                      qRgba(100, 100, 100, 255)}),
              QColor(100, 100, 100));
    // Alpha 0 leaves nothing to divide by, and the result is opaque black.
    EXPECT_EQ(median({qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0)}), QColor(Qt::black));
    // Dividing by the alpha restores the colour: 60 / 120 is 0.5 and 30 / 120 is 0.25. The result
    // is opaque even though the samples are not.
    EXPECT_EQ(median({qRgba(60, 30, 0, 120)}), QColor::fromRgbF(60.0 / 120, 30.0 / 120, 0));
}

TEST(RegionRenderer, PixelScaleIsTheLongerSideOverEightyAtLeastEight)
{
    // 639 / 80 is just under 8 and is raised to the minimum. The other two divide the longer side,
    // whichever it is: 4000 / 80 = 50 and 1000 / 80 = 12.5.
    EXPECT_DOUBLE_EQ(RegionRenderer::pixelScale(QSize(639, 400)), 8);
    EXPECT_DOUBLE_EQ(RegionRenderer::pixelScale(QSize(4000, 100)), 50);
    EXPECT_DOUBLE_EQ(RegionRenderer::pixelScale(QSize(300, 1000)), 12.5);
}

TEST(RegionRenderer, PixelatedBlocksLineUpWithTheBottomEdge)
{
    // 20 rows in 8-pixel blocks from the bottom: rows 12-19, 4-11 and 0-3.
    QImage shot(20, 20, QImage::Format_RGBA8888_Premultiplied);
    // Green rises by 10 per row, so every row has its own value and a block's average tells which
    // rows went into it.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x)
            shot.setPixel(x, y, qRgba(0, y * 10, 0, 255));
    }
    const QImage copy = RegionRenderer::pixelatedCopy(shot);

    ASSERT_EQ(copy.size(), shot.size());
    // These are opposite corners of one block, so equality shows that it is flat in both
    // directions.
    EXPECT_EQ(copy.pixel(0, 12), copy.pixel(7, 19));
    EXPECT_NE(copy.pixel(0, 11), copy.pixel(0, 12));
    EXPECT_EQ(copy.pixel(0, 4), copy.pixel(0, 11));
    // The rows left over, fewer than a full block, end up at the top and form a colour of their
    // own.
    EXPECT_NE(copy.pixel(0, 3), copy.pixel(0, 4));
    // Rows 12 to 19 hold 120 to 190, whose mean is 155. Blocks counted from the top would cover
    // rows 8 to 15 and 16 to 19 and give other values.
    EXPECT_EQ(copy.pixel(0, 12), qRgba(0, 155, 0, 255));
}

TEST(RegionRenderer, PixelatedCopyIsCachedByImageIdentity)
{
    const QImage shot = checkerboard(32);
    // The counter is shared by everything in the process, so the test compares against its
    // starting value and not against zero.
    const int before = RegionRenderer::pixelationsForTesting();

    const QImage first = RegionRenderer::pixelatedCopy(shot);
    // Copying a QImage shares its data and its cache key, so this call must find the stored copy.
    const QImage again = RegionRenderer::pixelatedCopy(QImage(shot));
    EXPECT_EQ(RegionRenderer::pixelationsForTesting(), before + 1);
    EXPECT_EQ(again.cacheKey(), first.cacheKey());

    // An equal image made separately renders again; each keeps its copy while it is held.
    const QImage equal = shot.copy();
    // The pixels are the same but the key is new. The first call renders, the second finds the
    // result, which together add one to the counter.
    RegionRenderer::pixelatedCopy(equal);
    RegionRenderer::pixelatedCopy(equal);
    EXPECT_EQ(RegionRenderer::pixelationsForTesting(), before + 2);
    // Going back to the first shot must not render again, so the second entry has not pushed out
    // the first.
    RegionRenderer::pixelatedCopy(shot);
    EXPECT_EQ(RegionRenderer::pixelationsForTesting(), before + 2);
    EXPECT_EQ(RegionRenderer::preparedPixelatedCopy(shot)->cacheKey(), first.cacheKey());
    // A null shot gives a null copy.
    EXPECT_TRUE(RegionRenderer::pixelatedCopy(QImage()).isNull());
}

TEST(RegionRenderer, InkScaleFollowsTheDeviceWithinItsLimits)
{
    struct Case
    {
        QRectF drawing;
        QRectF layer;
        double deviceScale;
        double scale;
    };
    // The cases follow layer width over drawing width, times the device scale, which counts as at
    // least 1. The second is 48 / 24 × 1 = 2. The third would be 4, but its 10000 units are held
    // to 4096 pixels, so 0.4096; the fourth gives 4096 / 20000 = 0.2048 by its height. The last
    // would be 10 / 1000 = 0.01 and is raised to 0.1.
    const Case cases[] = {
        {QRectF(8, 8, 24, 24), QRectF(8, 8, 24, 24), 2, 2},
        // A device that shrinks counts as one pixel per unit.
        {QRectF(8, 8, 24, 24), QRectF(0, 0, 48, 10), 0.5, 2},
        {QRectF(0, 0, 10000, 10), QRectF(0, 0, 10000, 10), 4, 0.4096},
        {QRectF(0, 0, 10, 20000), QRectF(0, 0, 100, 10), 1, 0.2048},
        {QRectF(0, 0, 1000, 10), QRectF(0, 0, 10, 10), 1, 0.1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RegionRenderer::inkScale(c.drawing, c.layer, c.deviceScale), c.scale);
}

TEST(RegionRenderer, InkIsRenderedAtTheDeviceScaleOntoTheLayerBounds)
{
    const InkDrawing drawing = diagonal();
    const QRectF own = drawing.bounds();
    // Fatal, because the pixel rectangle compared below is this one doubled.
    ASSERT_EQ(own, QRectF(8, 8, 24, 24));
    const DrawingLayer layer(drawing.encode(), own);

    const QImage image = drawn(
        [&](QPainter& painter) {
            // The scale reaches the renderer through the painter's transform alone; it has to read
            // it there to choose the raster size.
            painter.scale(2, 2);
            RegionRenderer::draw(layer, painter);
        },
        80, 80);

    // Rendered at scale 2 and laid pixel for pixel on the doubled bounds.
    const std::optional<QImage> expected = drawing.render(own, 2);
    ASSERT_TRUE(expected);
    // (8, 8, 24, 24) doubled is (16, 16, 48, 48). The formats are matched first because image
    // equality requires it, and the exact match shows that no second resampling took place.
    EXPECT_EQ(image.copy(16, 16, 48, 48), expected->convertToFormat(image.format()));
    EXPECT_EQ(alphaAt(image, 10, 10), 0);
}

TEST(RegionRenderer, InkIsStretchedOntoTheLayerBoundsOnEachAxis)
{
    const InkDrawing drawing = diagonal();
    // The drawing's 24 × 24 bounds become 80 × 20, so x grows by 3.33 while y shrinks to 0.83. The
    // stroke's start, 2 units inside its bounds, lands near (6.7, 41.7) and its end near (73.3,
    // 58.3).
    const DrawingLayer layer(drawing.encode(), QRectF(0, 40, 80, 20));
    const QImage image = drawn([&](QPainter& painter) { RegionRenderer::draw(layer, painter); }, 80, 80);

    // The line still runs from top left to bottom right: its middle and its start are painted,
    // while the top right corner and the space above the layer stay clear.
    EXPECT_GT(alphaAt(image, 40, 50), 200);
    EXPECT_GT(alphaAt(image, 8, 42), 100);
    EXPECT_EQ(alphaAt(image, 72, 42), 0);
    EXPECT_EQ(alphaAt(image, 40, 30), 0);
    EXPECT_TRUE(keepsPainterState([&](QPainter& painter) { RegionRenderer::draw(layer, painter); }));
}

TEST(RegionRenderer, InkThatCannotBeShownDrawsNothing)
{
    const QByteArray ink = diagonal().encode();
    InkDrawing empty;
    // The stroke exists but has no points, so the data decodes and there is still nothing to show.
    empty.strokes.push_back(InkDrawing::Stroke{QTransform(), RGBA{}, {}});
    // Each entry fails for one reason: unreadable data, ink without extent, no width, no height,
    // or null bounds.
    const DrawingLayer layers[] = {
        DrawingLayer(QByteArray("not ink"), QRectF(0, 0, 50, 50)),
        DrawingLayer(empty.encode(), QRectF(0, 0, 50, 50)),
        DrawingLayer(ink, QRectF(10, 10, 0, 50)),
        DrawingLayer(ink, QRectF(10, 10, 50, 0)),
        DrawingLayer(ink, Geometry::null()),
    };
    for (const DrawingLayer& layer : layers)
        EXPECT_FALSE(touchesPainter([&](QPainter& painter) { RegionRenderer::draw(layer, painter); }));

    // The switch is static and affects the whole process. It is turned off just for one layer that
    // is otherwise drawable, so the switch alone explains the missing ink.
    InkDrawing::setDecodingEnabled(false);
    const DrawingLayer readable(ink, QRectF(0, 0, 50, 50));
    // A non-fatal check, so that a failure still reaches the line that turns decoding back on for
    // the tests that follow.
    EXPECT_FALSE(touchesPainter([&](QPainter& painter) { RegionRenderer::draw(readable, painter); }));
    InkDrawing::setDecodingEnabled(true);
}
