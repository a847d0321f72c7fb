/*
 * Checks FrameRenderer's shapes by asking whether chosen points lie inside a path, and its
 * painting by reading pixels back from an offscreen image. The painting tests go through render,
 * whose image is drawn so that pixel positions match drawing coordinates.
 */
#include "QuilloryCore/FrameRenderer.h"

#include "QuilloryCore/OffscreenRender.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A missing image is recorded as a failure and replaced by a null QImage, so the calling test goes
// on without reading an empty optional.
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
    const QPainterPath capsule = FrameRenderer::rounded(rect, 1000);

    EXPECT_TRUE(square.contains(QPointF(0.2, 0.2)));
    // The radius is cut to half the height, 20. The corner's centre is (20, 20), and (3, 3) lies
    // about 24 from it.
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
    // At the top right the centre is (90, 10): (99, 1) is about 12.7 away, beyond the radius of
    // 10, and (95, 5) about 7.1.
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
        // This lies outside the clip path, so it appears only if the clip was taken off again.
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
    // 0.5 of 255 is 127.5, rounded up.
    EXPECT_EQ(color.alpha(), 128);
    EXPECT_EQ(FrameRenderer::color(0x123456), QColor(0x12, 0x34, 0x56));
}

TEST(FrameRenderer, FillVerticalRunsTopToBottomThroughEvenlySpreadColours)
{
    const QImage image = render({10, 40}, [](QPainter& painter) {
        // The colours fall at y = 10, 25 and 40. Pixels are sampled at their centres, half a unit
        // off the stops, so the checks allow a little less than 255.
        FrameRenderer::fillVertical(painter, QRectF(0, 10, 10, 30), {Qt::red, Qt::green, Qt::blue});
        // An empty list of colours paints nothing.
        FrameRenderer::fillVertical(painter, QRectF(0, 0, 10, 10), {});
    });

    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
    EXPECT_GT(qRed(image.pixel(5, 10)), 240);
    EXPECT_GT(qGreen(image.pixel(5, 25)), 240);
    EXPECT_GT(qBlue(image.pixel(5, 39)), 240);
}
