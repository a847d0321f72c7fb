/*
 * Draws device and window frames offscreen and checks path shapes, single pixels and whole
 * pictures. The steps meet in drawFrame, which computes a layout, renders a canvas of its size and
 * passes the frame drawer a callback that draws the shot. The rectangles the callback receives are
 * kept, so a test can also check where and how often the shot was drawn.
 */
#include "QuilloryCore/Render/FrameRenderer.h"

#include "QuilloryCore/Image/OffscreenRender.h"
#include "Support/RenderedImages.h"

#include <QPainter>
#include <gtest/gtest.h>

using RenderedImages::expectProbes;

namespace {

// Renders at scale 1, so layout units are pixels. A failed render is reported and yields a null
// image rather than ending the test.
QImage render(const QSizeF& size, const ImageCompositor::DrawingStep& draw)
{
    const std::optional<QImage> image = ImageCompositor::renderOffscreen(size, 1, draw);
    EXPECT_TRUE(image);
    return image.value_or(QImage());
}

} // namespace

TEST(FrameRenderer, RoundedClampsTheRadiusBetweenZeroAndACapsule)
{
    const QRectF rect(0, 0, 100, 40);

    const QPainterPath square = FrameRenderer::rounded(rect, -5);
    // The radius is cut to half the shorter side, 20. The point (3, 3) lies about 24 from the
    // corner's centre (20, 20) and so falls outside.
    const QPainterPath capsule = FrameRenderer::rounded(rect, 1000);

    EXPECT_TRUE(square.contains(QPointF(0.2, 0.2)));
    EXPECT_FALSE(capsule.contains(QPointF(3, 3)));
    EXPECT_TRUE(capsule.contains(QPointF(0.5, 20)));
    EXPECT_TRUE(capsule.contains(QPointF(20, 0.5)));
    EXPECT_EQ(capsule.boundingRect(), rect);
    EXPECT_EQ(capsule.fillRule(), Qt::WindingFill);
}

TEST(FrameRenderer, RoundedCornersTakeTheirOwnRadiusClampedToHalfTheShorterSide)
{
    // Top-left square, top-right 10, bottom-right clamped from 100 to 30, bottom-left 30.
    const QPainterPath path = FrameRenderer::rounded(QRectF(0, 0, 100, 60), 0, 10, 100, 30);

    struct Case
    {
        QPointF point;
        bool inside;
    };
    // (99, 1) is about 12.7 from the centre (90, 10) of the radius-10 corner and outside, (95, 5)
    // about 7.1 and inside. The clamped corner has its centre at (70, 30), so (99, 59) is 41 away
    // and outside.
    for (const Case& c :
         {Case{{0.5, 0.5}, true}, Case{{99, 1}, false}, Case{{95, 5}, true}, Case{{99, 59}, false},
          Case{{99.5, 30}, true}, Case{{1, 59}, false}, Case{{30, 59.5}, true}, Case{{50, 30}, true}}) {
        EXPECT_EQ(path.contains(c.point), c.inside) << c.point.x() << ", " << c.point.y();
    }
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
}

TEST(FrameRenderer, ClippedDrawsOnlyInsideThePathAndThenRestores)
{
    const QImage image = render({20, 20}, [](QPainter& painter) {
        FrameRenderer::clipped(painter, FrameRenderer::rounded(QRectF(0, 0, 10, 20), 0),
                               [&] { painter.fillRect(QRectF(0, 0, 20, 20), Qt::black); });
        // Lies outside the clip path, so it shows up only if the clip was undone.
        painter.fillRect(QRectF(15, 0, 5, 5), Qt::black);
    });

    EXPECT_EQ(qAlpha(image.pixel(5, 10)), 255);
    EXPECT_EQ(qAlpha(image.pixel(15, 10)), 0);
    EXPECT_EQ(qAlpha(image.pixel(17, 2)), 255);
}

TEST(FrameRenderer, ColorIsSRGBFromHexWithAlpha)
{
    const QColor color = FrameRenderer::color(0xFF8000, 0.5);

    EXPECT_EQ(color.red(), 255);
    EXPECT_EQ(color.green(), 128);
    EXPECT_EQ(color.blue(), 0);
    EXPECT_EQ(color.alpha(), 128);
    EXPECT_EQ(FrameRenderer::color(0x123456), QColor(0x12, 0x34, 0x56));
}

TEST(FrameRenderer, FillVerticalRunsTopToBottomThroughEvenlySpreadColours)
{
    const QImage image = render({10, 40}, [](QPainter& painter) {
        // Three colours sit at 0, 0.5 and 1 of the height, which puts pure green at y = 10 + 15 =
        // 25.
        FrameRenderer::fillVertical(painter, QRectF(0, 10, 10, 30), {Qt::red, Qt::green, Qt::blue});
        // An empty list paints nothing; the pixel at (5, 5) stays transparent.
        FrameRenderer::fillVertical(painter, QRectF(0, 0, 10, 10), {});
    });

    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
    EXPECT_GT(qRed(image.pixel(5, 10)), 240);
    EXPECT_GT(qGreen(image.pixel(5, 25)), 240);
    EXPECT_GT(qBlue(image.pixel(5, 39)), 240);
}

namespace {

constexpr QRgb shotColor = 0xFF3366CC;

QImage uniformShot(const QSize& size)
{
    QImage shot(size, QImage::Format_RGBA8888_Premultiplied);
    shot.fill(QColor::fromRgba(shotColor));
    return shot;
}

// Four coloured quadrants and a disc, so that a golden image shows how the shot is placed and cut.
QImage patternShot(const QSize& size)
{
    QImage shot(size, QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&shot);
    const int w = size.width(), h = size.height();
    painter.fillRect(0, 0, w / 2, h / 2, QColor(0xE0, 0x40, 0x40));
    // w - w / 2 gives the odd pixel to the right half, so no column stays unpainted; the heights
    // do likewise.
    painter.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0x40, 0xA0, 0x40));
    painter.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0x40, 0x60, 0xE0));
    painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(0xF0, 0xD0, 0x40));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(w / 2.0, h / 2.0), h / 4.0, h / 4.0);
    return shot;
}

struct FramedShot
{
    QImage image;
    // Every rectangle the drawer asked the shot to be drawn into, in order.
    std::vector<QRectF> shotRects;
};

FramedShot drawFrame(FrameStyle style, const QImage& shot, double cornerRadius = 0)
{
    const QSizeF shotSize = shot.size();
    const FrameRenderer::Layout layout = FrameRenderer::layout(shotSize, style, cornerRadius);
    FramedShot framed;
    framed.image = render(layout.size, [&](QPainter& painter) {
        FrameRenderer::draw(style, layout, shotSize, painter, [&](const QRectF& rect) {
            framed.shotRects.push_back(rect);
            ImageCompositor::drawImage(shot, rect, painter);
        });
    });
    return framed;
}

// fromRgb ignores the alpha byte, so a plain 0xD6D3CE still gives an opaque colour.
QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

const QColor transparent(0, 0, 0, 0);
// The expected colour wherever the shot shows unchanged. Tests that declare a local shot image
// hide it.
const QColor shot = rgb(shotColor);

} // namespace

TEST(FrameRendererDraw, WindowHasItsBarButtonsSeparatorAndRoundedBorder)
{
    struct Case
    {
        FrameStyle style;
        QColor separator;
        // The right border over the shot.
        QColor border;
    };
    // The light border darkens the shot's (51, 102, 204) by about 0.14, 0.86 × 51 = 43.9 giving
    // 44; the dark one lightens it instead.
    const Case cases[] = {
        {FrameStyle::MacLight, rgb(0xD6D3CE), QColor(44, 88, 175)},
        {FrameStyle::MacDark, rgb(0x1C1C20), QColor(75, 120, 210)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.style).toStdString());

        const FramedShot framed = drawFrame(c.style, uniformShot({1400, 900}));

        ASSERT_EQ(framed.image.size(), QSize(1400, 930));
        ASSERT_EQ(framed.shotRects.size(), 1u);
        EXPECT_EQ(framed.shotRects[0], QRectF(0, 30, 1400, 900));
        // The buttons lie on the middle line of the 30-pixel bar, the separator on its last row,
        // and the corners stay clear because the window is rounded.
        expectProbes(framed.image, {{{20, 15}, rgb(0xFF5F57)},
                                    {{40, 15}, rgb(0xFEBC2E)},
                                    {{60, 15}, rgb(0x28C840)},
                                    {{700, 29}, c.separator},
                                    {{700, 500}, shot},
                                    {{1399, 500}, c.border},
                                    {{0, 0}, transparent},
                                    {{0, 929}, transparent},
                                    {{1399, 929}, transparent}});
        RenderedImages::keepIfFailed(framed.image, "window-" + rawValue(c.style));
    }
}

TEST(FrameRendererDraw, BrowserHasArrowsAddressFieldAndPadlock)
{
    const FramedShot framed = drawFrame(FrameStyle::BrowserLight, uniformShot({1400, 900}));

    ASSERT_EQ(framed.image.size(), QSize(1400, 946));
    // The field is 560 wide and centred, from 420 to 980, so x = 430 lies just inside its left
    // end.
    expectProbes(framed.image, {{{22, 23}, rgb(0xFF5F57)},
                                {{42, 23}, rgb(0xFEBC2E)},
                                {{62, 23}, rgb(0x28C840)},
                                {{430, 23}, rgb(0xFFFFFF)},
                                // Padlock body, black at 0.4 over the white field.
                                {{700, 26}, QColor(153, 153, 153)},
                                // Inside the shackle's ring, above the body.
                                {{700, 20}, rgb(0xFFFFFF)},
                                {{700, 500}, shot}});
    // The shackle arcs above the body, and the arrows meet at (89, 23) and (113, 23).
    EXPECT_LT(framed.image.pixelColor(700, 19).red(), 200);
    // Strokes blend with the toolbar at their edges, so a bound is checked and not an exact
    // colour; x = 100 lies between the arrows.
    EXPECT_LT(framed.image.pixelColor(89, 23).red(), 200);
    EXPECT_LT(framed.image.pixelColor(112, 23).red(), 200);
    EXPECT_GT(framed.image.pixelColor(100, 23).red(), 230);
    RenderedImages::keepIfFailed(framed.image, "browser-light");
}

TEST(FrameRendererDraw, NarrowBrowserFieldTakesPartOfTheWindowWidth)
{
    // u = 1, and 0.56 × 800 is narrower than 560.
    const FramedShot framed = drawFrame(FrameStyle::BrowserDark, uniformShot({800, 1400}));

    const QImage& image = framed.image;
    // The field is 448 wide, from 176 to 624, so 178 and 621 lie inside it and 173 and 626
    // outside.
    EXPECT_EQ(image.pixelColor(178, 23), rgb(0x1F1F23));
    EXPECT_EQ(image.pixelColor(621, 23), rgb(0x1F1F23));
    EXPECT_NE(image.pixelColor(173, 23), rgb(0x1F1F23));
    EXPECT_NE(image.pixelColor(626, 23), rgb(0x1F1F23));
    RenderedImages::keepIfFailed(image, "browser-narrow");
}

TEST(FrameRendererDraw, SmallWindowKeepsHairlinesOnePixelWide)
{
    // u = 0.5: a 15-pixel bar, yet a whole pixel of separator and a border one pixel wide.
    const FramedShot framed = drawFrame(FrameStyle::MacLight, uniformShot({700, 450}));

    // 0.75 × 0.14 = 0.105 of black on the last column turns the shot's 204 into 204 × 0.895 =
    // 182.6, that is 183. Column 697 shows that the border reaches no further in.
    expectProbes(framed.image, {{{350, 14}, rgb(0xD6D3CE)},
                                {{350, 15}, shot},
                                {{697, 200}, shot},
                                // Three quarters of the border's pixel lie on the last column.
                                {{699, 200}, QColor(46, 91, 183)}});
    RenderedImages::keepIfFailed(framed.image, "window-small");
}

TEST(FrameRendererDraw, DrawersLeaveTheLineStateTheySetOutsideASave)
{
    const FrameRenderer::Layout layout = FrameRenderer::layout({1400, 900}, FrameStyle::BrowserLight, 0);
    QPen pen;

    // The shot callback draws nothing, since only the painter's state matters.
    render(layout.size, [&](QPainter& painter) {
        FrameRenderer::draw(FrameStyle::BrowserLight, layout, {1400, 900}, painter, [](const QRectF&) {});
        pen = painter.pen();
    });

    // This pen stays on the painter after draw, so code that strokes next inherits its caps,
    // joins, width and colour unless it sets its own.
    EXPECT_EQ(pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin);
    EXPECT_EQ(pen.widthF(), 1);
    EXPECT_EQ(pen.color(), FrameRenderer::color(0x000000, 0.14));
}

TEST(FrameRendererDraw, PhoneHasButtonsBezelAndIslandOverTheShot)
{
    struct Case
    {
        const char* name;
        FrameStyle style;
        QSize shot;
        QColor buttons;
        std::vector<QPoint> buttonPixels;
        QPoint island;
        QPoint bezel;
    };
    // The landscape bezel probe lies between the body's edge at 9 and the screen's at 46.8. In
    // portrait, (494, 308) is past the body's right edge, 4.5 + 487.8 = 492.3, so only a button
    // can colour it.
    const Case cases[] = {
        // Landscape: body (9, 9, 2025.6, 975.6); buttons on the top and bottom edges.
        {"landscape",
         FrameStyle::IphoneBlack,
         {1400, 900},
         rgb(0x1E1E22),
         {{365, 3}, {600, 988}},
         {114, 496},
         {35, 496}},
        {"landscape silver",
         FrameStyle::IphoneSilver,
         {1400, 900},
         rgb(0xC8C9CD),
         {{365, 3}},
         {114, 496},
         {35, 496}},
        // Portrait: body (4.5, 4.5, 487.8, 1012.8); the left buttons start at x = -0.9.
        {"portrait",
         FrameStyle::IphoneBlack,
         {450, 900},
         rgb(0x1E1E22),
         {{0, 190}, {494, 308}},
         {248, 57},
         {248, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);

        const FramedShot framed = drawFrame(c.style, uniformShot(c.shot));

        for (const QPoint& button : c.buttonPixels)
            expectProbes(framed.image, {{button, c.buttons}});
        // The shot fills the screen, so black at the island shows that the island is painted after
        // it.
        expectProbes(framed.image,
                     {{c.island, rgb(0x000000)}, {c.bezel, rgb(0x050505)}, {{0, 0}, transparent}});
        RenderedImages::keepIfFailed(framed.image, QString("phone-") + c.name);
    }
}

TEST(FrameRendererDraw, TabletCameraSitsOnTheTopEdgeInBothOrientations)
{
    struct Case
    {
        const char* name;
        QSize shot;
        QPoint camera;
    };
    // Landscape body (0, 0, 1083.9, 783.2), camera at (541.96, 20.98); portrait body (0, 0, 672, 930),
    // camera at (336, 18).
    for (const Case& c :
         {Case{"landscape", {1000, 1000}, {541, 20}}, Case{"portrait", {600, 900}, {335, 17}}}) {
        SCOPED_TRACE(c.name);

        const FramedShot framed = drawFrame(FrameStyle::Ipad, uniformShot(c.shot));

        // Going down from the camera, y = 30 is still bezel, which ends at 41.96 or 36, and y = 60
        // is already shot. The camera is centred in the bezel: 41.96 / 2 = 20.98.
        expectProbes(framed.image, {{c.camera, rgb(0x2C2C30)},
                                    {{c.camera.x(), 30}, rgb(0x1C1C1E)},
                                    {{2, 400}, rgb(0x3A3A3E)},
                                    {{c.camera.x(), 60}, shot}});
        RenderedImages::keepIfFailed(framed.image, QString("tablet-") + c.name);
    }
}

TEST(FrameRendererDraw, LaptopHasSquareScreenCornersNotchAndBase)
{
    const FramedShot framed = drawFrame(FrameStyle::Macbook, uniformShot({1400, 900}));

    const QImage& image = framed.image;
    // The screen runs from (148.94, 44.68) to (1548.94, 953.77), so (149, 45) and (1547, 952) are
    // the outermost whole pixels in two opposite corners. The shot's colour there proves that they
    // are not rounded.
    expectProbes(image, {{{848, 60}, rgb(0x0B0B0D)},
                         {{149, 45}, shot},
                         {{1547, 952}, shot},
                         {{105, 0}, transparent},
                         {{848, 1025}, rgb(0x8E9094)}});
    const QColor deck = image.pixelColor(300, 1025);
    const QColor base = image.pixelColor(300, 1050);
    EXPECT_TRUE(deck.red() >= 0xB7 && deck.red() <= 0xE2) << deck.red();
    EXPECT_TRUE(base.red() >= 0x6E && base.red() <= 0xA7) << base.red();
    RenderedImages::keepIfFailed(image, "laptop");
}

TEST(FrameRendererDraw, StackDrawsTwoTranslucentCardsBehindTheShot)
{
    const FramedShot framed = drawFrame(FrameStyle::Stack, uniformShot({1400, 900}), 12);

    ASSERT_EQ(framed.shotRects.size(), 3u);
    // The cards are the shot at 0.86 and 0.93 of its size, back to front: 0.86 × 1400 = 1204
    // leaves 98 on each side. Above y = 31.5 only the back card shows, and its two layers of 0.35
    // give an alpha of 1 - 0.65 × 0.65 = 0.5775, or 147.
    EXPECT_EQ(framed.shotRects[0], QRectF(98, 0, 1204, 774));
    EXPECT_EQ(framed.shotRects[1], QRectF(49, 31.5, 1302, 837));
    EXPECT_EQ(framed.shotRects[2], QRectF(0, 63, 1400, 900));
    // The back card alone: white at 0.35, then the shot at 0.35 over it.
    expectProbes(framed.image,
                 {{{700, 10}, QColor(131, 162, 224, 147)}, {{700, 500}, shot}, {{0, 63}, transparent}}, 3);
    RenderedImages::keepIfFailed(framed.image, "stack");
}

TEST(FrameRendererDraw, EveryStyleMatchesItsGoldenImage)
{
    const QImage shot = patternShot({240, 160});
    for (const FrameStyle style : allCases<FrameStyle>()) {
        SCOPED_TRACE(rawValue(style).toStdString());

        const FramedShot framed = drawFrame(style, shot, 12);

        // The golden's name comes from the raw value, so a new style or a changed raw value needs
        // an image under that name.
        EXPECT_TRUE(RenderedImages::matchesGolden(framed.image, "frame-" + rawValue(style)));
    }
}

// Told that the shot is opaque, the stack leaves out what its screen hides: the same picture, at
// full size and at scales where the screen's corners and edges span only a pixel or two.
TEST(FrameRenderer, StackOverAnOpaqueShotDrawsTheSameWithoutWhatTheScreenHides)
{
    // The quadrants cover the whole image with opaque colour, so passing opaqueShot as true
    // matches the picture.
    const QImage shot = patternShot({1400, 900});
    // A radius of 0 still gives the stack corners of 10, which shrink to about 2.3 pixels at scale
    // 0.23 and 0.6 at 0.061.
    const FrameRenderer::Layout layout = FrameRenderer::layout(shot.size(), FrameStyle::Stack, 0);
    for (const double scale : {1.0, 0.23, 0.061}) {
        const auto drawn = [&](bool opaqueShot) {
            const std::optional<QImage> image =
                ImageCompositor::renderOffscreen(layout.size, scale, [&](QPainter& painter) {
                    FrameRenderer::draw(
                        FrameStyle::Stack, layout, shot.size(), painter,
                        [&](const QRectF& rect) { ImageCompositor::drawImage(shot, rect, painter); },
                        opaqueShot);
                });
            EXPECT_TRUE(image);
            return image.value_or(QImage());
        };
        // Not even one level may differ: on antialiased edge pixels the cards shine through, so
        // the part left out has to stop short of them.
        EXPECT_EQ(RenderedImages::largestDifference(drawn(true), drawn(false)), 0) << scale;
    }
}
