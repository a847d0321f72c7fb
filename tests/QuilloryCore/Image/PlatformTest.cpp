#include "QuilloryCore/Image/Platform.h"

#include <QColorSpace>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(Platform, ImageWithoutPixelsBecomesATransparentBitmapOfItsRoundedSize)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        QSizeF points;
        std::optional<QSize> pixels;
    };
    const Case cases[] = {
        {{100.4, 0.3}, QSize(100, 1)},
        {{2.5, 2.5}, QSize(3, 3)},
        {{0.4, 7.49}, QSize(1, 7)},
        {{0, 100}, std::nullopt},
        {{100, -1}, std::nullopt},
        {{std::nan(""), 10}, std::nullopt},
        {{10, infinity}, std::nullopt},
        {{1e300, 1}, std::nullopt},
        // One pixel beyond the largest bitmap that is made (2^28 pixels).
        {{16384, 16384.5}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points.width()) + " x " + std::to_string(c.points.height()));
        const std::optional<QImage> bitmap = Platform::imageForDrawing(c.points);
        ASSERT_EQ(bitmap.has_value(), c.pixels.has_value());
        if (!bitmap)
            continue;
        EXPECT_EQ(bitmap->size(), *c.pixels);
        EXPECT_EQ(bitmap->format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(bitmap->pixel(0, 0), 0u);
    }
}

TEST(Platform, ImageWithPixelsKeepsEveryPixel)
{
    QImage highDensity(20, 10, QImage::Format_ARGB32);
    highDensity.fill(QColor(255, 0, 0, 128));
    highDensity.setDevicePixelRatio(2);

    const std::optional<QImage> bitmap = Platform::imageForDrawing(highDensity);

    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->size(), QSize(20, 10));
    EXPECT_EQ(bitmap->devicePixelRatio(), 1);
    EXPECT_EQ(bitmap->format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(bitmap->pixelColor(19, 9), QColor(255, 0, 0, 128));
}

TEST(Platform, ImageInAnotherColourSpaceIsConvertedToSRGB)
{
    QImage linear(2, 2, QImage::Format_RGB32);
    linear.fill(QColor(128, 128, 128));
    linear.setColorSpace(QColorSpace(QColorSpace::Primaries::SRgb, 1.0f));

    const std::optional<QImage> bitmap = Platform::imageForDrawing(linear);

    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_NEAR(qRed(bitmap->pixel(1, 1)), 188, 1);
}

TEST(Platform, NullImageGivesNothing)
{
    EXPECT_FALSE(Platform::imageForDrawing(QImage()));
    QImage null;
    EXPECT_FALSE(Platform::convertForDrawing(null));
}

TEST(Platform, ConvertingInPlaceGivesTheBitmapACopyWouldHave)
{
    QImage highDensity(20, 10, QImage::Format_ARGB32);
    highDensity.fill(QColor(255, 0, 0, 128));
    highDensity.setDevicePixelRatio(2);
    QImage linear(2, 2, QImage::Format_RGB32);
    linear.fill(QColor(128, 128, 128));
    linear.setColorSpace(QColorSpace(QColorSpace::Primaries::SRgb, 1.0f));
    QImage gray(3, 2, QImage::Format_Grayscale8);
    gray.fill(90);

    for (const QImage& image : {highDensity, linear, gray}) {
        SCOPED_TRACE(image.format());
        const std::optional<QImage> copy = Platform::imageForDrawing(image);
        QImage converted = image.copy();

        ASSERT_TRUE(Platform::convertForDrawing(converted));

        ASSERT_TRUE(copy);
        EXPECT_EQ(converted, *copy);
        EXPECT_EQ(converted.format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(converted.devicePixelRatio(), 1);
        EXPECT_EQ(converted.colorSpace(), copy->colorSpace());
    }
}
