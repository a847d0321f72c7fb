#include "Tarnel/Shared/DropShadow.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QPainterPath rectangle(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// The shadow alone, painted on a transparent image.
QImage painted(DropShadow& shadow, const QPainterPath& shape, QSize size = QSize(200, 200))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    shadow.paint(painter, shape);
    return image;
}

} // namespace

TEST(DropShadow, ThePictureIsKeptForTheSameShapeAndMadeAgainForAnother)
{
    DropShadow shadow(QColor(0, 0, 0, 64), 12, QPointF(0, 4));

    painted(shadow, rectangle(QRectF(10, 10, 60, 40)));
    const qint64 first = shadow.pixmap().cacheKey();
    painted(shadow, rectangle(QRectF(30, 50, 60, 40)));
    EXPECT_EQ(shadow.pixmap().cacheKey(), first);

    painted(shadow, rectangle(QRectF(30, 50, 61, 40)));
    EXPECT_NE(shadow.pixmap().cacheKey(), first);
}

TEST(DropShadow, ARectanglesShadowHasItsOpacityUnderTheMiddleAndLiesAtTheOffset)
{
    const double opacity = 0.25;
    DropShadow shadow(QColor::fromRgbF(0, 0, 0, opacity), 4, QPointF(0, 10));
    const QRectF shape(50, 50, 100, 60);

    const QImage image = painted(shadow, rectangle(shape));

    EXPECT_NEAR(qAlpha(image.pixel(100, 80)), 255 * opacity, 2);
    // Moved down by the offset: the blurred edges, where half the opacity is reached, lie at y = 60
    // and y = 120 instead of 50 and 110.
    const auto alphaAt = [&](int y) { return qAlpha(image.pixel(100, y)); };
    const double half = 255 * opacity / 2;
    EXPECT_LT(alphaAt(59), half);
    EXPECT_GT(alphaAt(60), half);
    EXPECT_GT(alphaAt(119), half);
    EXPECT_LT(alphaAt(120), half);
    EXPECT_EQ(alphaAt(40), 0);
    EXPECT_EQ(DropShadow::sigmaFor(12), 6);
}
