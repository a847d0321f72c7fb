/*
 * Checks how pictures are brought into the one form used for drawing: premultiplied RGBA8888, sRGB
 * colours and a device pixel ratio of 1. imageForDrawing returns a new bitmap, either a
 * transparent one for a bare size or a converted one for an image, and returns nothing when it
 * cannot. convertForDrawing changes the image it is given and reports success. The later tests use
 * imageForDrawing as the reference for convertForDrawing, for pictures held once and pictures
 * shared with another holder.
 */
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
    // Sides round to the nearest pixel with a minimum of one: 100.4 gives 100, 7.49 gives 7 and
    // 0.3 gives 1. The minimum applies to positive sides only, as zero and negative ones give
    // nothing.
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
    // At ratio 2 the image measures 10 × 5 logical units; the bitmap must keep all 20 × 10 pixels
    // and not shrink to that size.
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
    // A gamma of 1.0 with the sRGB primaries stores light linearly. 128 / 255 = 0.502 encodes in
    // sRGB as about 0.737, and 0.737 × 255 gives the 188 expected below.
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

// A picture held elsewhere too (a capture the library is also saving) is copied into the drawing
// form in bands; the copy must equal Qt's conversion, and the other holder's picture stay as it was.
TEST(Platform, ConvertingASharedPictureGivesQtsPixelsAndLeavesTheOtherHolderAlone)
{
    QImage premultiplied(613, 401, QImage::Format_ARGB32_Premultiplied);
    QImage opaque(1031, 517, QImage::Format_RGB32);
    for (QImage* image : {&premultiplied, &opaque}) {
        for (int y = 0; y < image->height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
            for (int x = 0; x < image->width(); ++x) {
                // Gives the picture with an alpha channel changing alphas, such as 10 × 7 + 5 × 3
                // = 85 at (10, 5). RGB32 has no alpha channel, so it gets 255, which qPremultiply
                // leaves unchanged.
                const int alpha = image->hasAlphaChannel() ? (x * 7 + y * 3) % 256 : 255;
                const QColor colour((x * 13) % 256, (y * 11) % 256, (x + y) % 256, alpha);
                row[x] = qPremultiply(colour.rgba());
            }
        }
    }
    QImage linear = opaque.copy(0, 0, 40, 30);
    linear.setColorSpace(QColorSpace(QColorSpace::Primaries::SRgb, 1.0f));
    QImage highDensity = premultiplied.copy(0, 0, 50, 20);
    highDensity.setDevicePixelRatio(2);

    for (const QImage& original : {premultiplied, opaque, linear, highDensity}) {
        SCOPED_TRACE(original.format());
        // A deep copy taken before the conversion, which serves as its reference and shows whether
        // the original was altered. The next line, by contrast, only adds a second holder of the
        // original's pixels.
        const QImage kept = original.copy();
        QImage shared = original;

        ASSERT_TRUE(Platform::convertForDrawing(shared));

        EXPECT_EQ(shared, *Platform::imageForDrawing(kept));
        EXPECT_EQ(shared.format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(shared.devicePixelRatio(), 1);
        EXPECT_EQ(original, kept);
        EXPECT_EQ(original.format(), kept.format());
    }
}

TEST(Platform, ConvertingInPlaceGivesTheBitmapACopyWouldHave)
{
    QImage highDensity(20, 10, QImage::Format_ARGB32);
    highDensity.fill(QColor(255, 0, 0, 128));
    highDensity.setDevicePixelRatio(2);
    QImage linear(2, 2, QImage::Format_RGB32);
    linear.fill(QColor(128, 128, 128));
    linear.setColorSpace(QColorSpace(QColorSpace::Primaries::SRgb, 1.0f));
    // One byte per pixel, so the converted bitmap needs more room than the source's pixels take.
    QImage gray(3, 2, QImage::Format_Grayscale8);
    gray.fill(90);

    for (const QImage& image : {highDensity, linear, gray}) {
        SCOPED_TRACE(image.format());
        const std::optional<QImage> copy = Platform::imageForDrawing(image);
        // A deep copy has no other holder, unlike the shared pictures of the previous test.
        QImage converted = image.copy();

        ASSERT_TRUE(Platform::convertForDrawing(converted));

        ASSERT_TRUE(copy);
        EXPECT_EQ(converted, *copy);
        EXPECT_EQ(converted.format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(converted.devicePixelRatio(), 1);
        EXPECT_EQ(converted.colorSpace(), copy->colorSpace());
    }
}
