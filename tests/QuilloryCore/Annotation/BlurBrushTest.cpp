#include "QuilloryCore/Annotation/BlurBrush.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage uniformImage(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor::fromRgba(colour));
    return image;
}

} // namespace

TEST(BlurBrush, StrokePathOutlinesTheStroke)
{
    EXPECT_TRUE(BlurBrush::strokePath({}, 10).isEmpty());
    EXPECT_TRUE(BlurBrush::strokePath({{5, 5}, {20, 5}}, 0).isEmpty());

    struct Case
    {
        QList<QPointF> points;
        QRectF bounds;
    };
    const Case cases[] = {
        {{{50, 40}}, QRectF(45, 35, 10, 10)},
        // Qt's stroker would give nothing here: the brush still leaves a dot.
        {{{50, 40}, {50, 40}, {50, 40}}, QRectF(45, 35, 10, 10)},
        // A capsule whose round ends reach half the width beyond both points.
        {{{10, 20}, {60, 20}}, QRectF(5, 15, 60, 10)},
    };
    for (const Case& c : cases) {
        const QPainterPath path = BlurBrush::strokePath(c.points, 10);
        EXPECT_EQ(path.fillRule(), Qt::WindingFill);
        const QRectF bounds = path.boundingRect();
        EXPECT_NEAR(bounds.left(), c.bounds.left(), 0.01);
        EXPECT_NEAR(bounds.top(), c.bounds.top(), 0.01);
        EXPECT_NEAR(bounds.width(), c.bounds.width(), 0.01);
        EXPECT_NEAR(bounds.height(), c.bounds.height(), 0.01);
        EXPECT_TRUE(path.contains(c.points.front()));
        EXPECT_FALSE(path.contains(c.bounds.topLeft() + QPointF(0.5, 0.5)));
    }
}

TEST(BlurBrush, SigmaIsTheLongerSideOverNinetyAtLeastTen)
{
    EXPECT_DOUBLE_EQ(BlurBrush::sigma(QSizeF(900, 600)), 10);
    EXPECT_DOUBLE_EQ(BlurBrush::sigma(QSizeF(1800, 1200)), 20);
    EXPECT_DOUBLE_EQ(BlurBrush::sigma(QSizeF(300, 4000)), 4000.0 / 90);
    EXPECT_DOUBLE_EQ(BlurBrush::sigma(QSizeF(20, 10)), 10);
}

TEST(BlurBrush, BlurredCopyIsCachedByImageIdentity)
{
    const QImage image = uniformImage(QSize(64, 48), qRgba(10, 200, 30, 255));
    const int before = BlurBrush::computationsForTesting();

    const QImage first = BlurBrush::blurredCopy(image);
    const QImage again = BlurBrush::blurredCopy(QImage(image));
    EXPECT_EQ(BlurBrush::computationsForTesting(), before + 1);
    EXPECT_EQ(again.cacheKey(), first.cacheKey());
    // Edge pixels repeat outwards: nothing darkens at the border, and the size is kept.
    EXPECT_EQ(first, image);

    EXPECT_TRUE(BlurBrush::blurredCopy(QImage()).isNull());
    BlurBrush::blurredCopy(image);
    EXPECT_EQ(BlurBrush::computationsForTesting(), before + 1);

    // Each picture keeps its own copy while it is held: the first is not blurred again.
    const QImage equalButSeparate = image.copy();
    BlurBrush::blurredCopy(equalButSeparate);
    EXPECT_EQ(BlurBrush::computationsForTesting(), before + 2);
    BlurBrush::blurredCopy(image);
    EXPECT_EQ(BlurBrush::computationsForTesting(), before + 2);
    EXPECT_TRUE(BlurBrush::preparedBlurredCopy(equalButSeparate).has_value());
    EXPECT_FALSE(BlurBrush::preparedBlurredCopy(image.copy()).has_value());
}

TEST(BlurBrush, BlurredCopyKeepsPixelSizeAndRatio)
{
    QImage image = uniformImage(QSize(40, 30), qRgba(0, 0, 0, 255));
    image.setDevicePixelRatio(2);
    const QImage blurred = BlurBrush::blurredCopy(image);
    EXPECT_EQ(blurred.size(), QSize(40, 30));
    EXPECT_EQ(blurred.devicePixelRatio(), 2);
}

TEST(BlurBrush, DrawShowsTheCopyUprightInsideStrokeAndCallersClip)
{
    // Top half red, bottom half blue: a flipped copy would swap them.
    QImage blurred = uniformImage(QSize(100, 100), qRgba(0, 0, 255, 255));
    QPainter(&blurred).fillRect(0, 0, 100, 50, QColor(255, 0, 0));
    QImage canvas = uniformImage(QSize(100, 100), 0);
    // A stroke that crosses itself: the crossing must stay covered.
    const QPainterPath stroke = BlurBrush::strokePath({{10, 10}, {90, 90}, {90, 10}, {10, 90}}, 12);
    {
        QPainter painter(&canvas);
        painter.setClipRect(0, 0, 80, 100);
        BlurBrush::draw(blurred, QRectF(0, 0, 100, 100), stroke, painter);
        EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 80, 100));
    }
    EXPECT_EQ(canvas.pixel(12, 12), qRgba(255, 0, 0, 255));
    EXPECT_EQ(canvas.pixel(12, 88), qRgba(0, 0, 255, 255));
    EXPECT_EQ(canvas.pixel(50, 51), qRgba(0, 0, 255, 255));
    EXPECT_EQ(canvas.pixel(50, 30), 0u);
    EXPECT_EQ(canvas.pixel(88, 88), 0u);
}
