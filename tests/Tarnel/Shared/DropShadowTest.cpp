/*
 * Paints shadows onto transparent images and judges them in two ways: by the cache key of the
 * picture the shadow keeps, and by the alpha of single pixels. The same DropShadow must be used
 * for all paints of a test, because the kept picture lives in it. An unchanged key means the
 * picture was reused, a different one that it was made again.
 */
#include "Tarnel/Shared/DropShadow.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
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

QPainterPath ellipse(const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

} // namespace

TEST(DropShadow, ThePictureIsKeptForTheSameShapeAndMadeAgainForAnother)
{
    DropShadow shadow(QColor(0, 0, 0, 64), 12, QPointF(0, 4));

    painted(shadow, ellipse(QRectF(10, 10, 60, 40)));
    const qint64 first = shadow.pixmap().cacheKey();
    // Same size at another position: only the place of drawing differs, so the kept picture still
    // fits.
    painted(shadow, ellipse(QRectF(30, 50, 60, 40)));
    EXPECT_EQ(shadow.pixmap().cacheKey(), first);

    // One pixel wider, so the kept picture no longer fits and a new one is made.
    painted(shadow, ellipse(QRectF(30, 50, 61, 40)));
    EXPECT_NE(shadow.pixmap().cacheKey(), first);
}

TEST(DropShadow, RectanglesOfEverySizeShareOneSmallPictureAndLookAsIfBlurredWhole)
{
    DropShadow shadow(QColor(0, 0, 0, 64), 12, QPointF(0, 4));
    const QRectF shape(40, 30, 150, 90);
    const QImage stretched = painted(shadow, rectangle(shape), QSize(260, 180));
    const qint64 picture = shadow.pixmap().cacheKey();
    // Narrower than the 150 pixels of the shape, so painting has to stretch it.
    EXPECT_LT(shadow.pixmap().width(), shape.width());
    painted(shadow, rectangle(QRectF(10, 10, 900, 700)), QSize(260, 180));
    EXPECT_EQ(shadow.pixmap().cacheKey(), picture);

    // The same rectangle with a point more on one side is blurred whole.
    QPainterPath whole(shape.topLeft());
    whole.lineTo(shape.center().x(), shape.top());
    whole.lineTo(shape.topRight());
    whole.lineTo(shape.bottomRight());
    whole.lineTo(shape.bottomLeft());
    whole.closeSubpath();
    const QImage blurred = painted(shadow, whole, QSize(260, 180));
    // Proves that the extra point led to another picture; otherwise the comparison below would
    // hold the stretched picture against itself.
    EXPECT_NE(shadow.pixmap().cacheKey(), picture);
    int largest = 0;
    for (int y = 0; y < blurred.height(); ++y)
        for (int x = 0; x < blurred.width(); ++x)
            largest =
                std::max(largest, std::abs(qAlpha(blurred.pixel(x, y)) - qAlpha(stretched.pixel(x, y))));
    // Stretching and blurring may round differently, so two of 255 alpha levels are allowed.
    EXPECT_LE(largest, 2);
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
    // 255 * 0.25 / 2 is about 31.9. Pixel 59 lies just outside the moved top edge and pixel 60
    // just inside it.
    const double half = 255 * opacity / 2;
    EXPECT_LT(alphaAt(59), half);
    EXPECT_GT(alphaAt(60), half);
    EXPECT_GT(alphaAt(119), half);
    EXPECT_LT(alphaAt(120), half);
    // Twenty pixels above the moved edge, out of reach of a blur of 4.
    EXPECT_EQ(alphaAt(40), 0);
    EXPECT_EQ(DropShadow::sigmaFor(12), 6);
}
