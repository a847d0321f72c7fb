/*
 * Checks the small preset pictures, which are drawn once and then handed out again, and the
 * downscaling of screenshots to a longest side. Image cache keys tell whether two results share
 * the same pixels or merely look alike.
 */
#include "Tarnel/Beautify/BeautifySwatches.h"

#include "QuilloryCore/Look/BeautifyPresets.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// Width and height are in device pixels: 1000 by 500 at ratio 2 stands for 500 by 250 on screen.
QImage imageOf(int width, int height, qreal ratio = 1)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

TEST(BeautifySwatches, EachPresetIsDrawnOnceAndKept)
{
    const BeautifyBackground first = BeautifyBackground::gradient(BeautifyPresets::gradients()[0]);
    const BeautifyBackground second = BeautifyBackground::gradient(BeautifyPresets::gradients()[1]);
    const BeautifyBackground mesh = BeautifyBackground::mesh(BeautifyPresets::meshes()[0]);

    const QImage swatch = BeautifySwatches::image(first);

    // Equal keys mean that the kept image came back; one drawn anew would have another key even
    // with the same content.
    EXPECT_EQ(BeautifySwatches::image(first).cacheKey(), swatch.cacheKey());
    EXPECT_NE(BeautifySwatches::image(second).cacheKey(), swatch.cacheKey());
    EXPECT_NE(BeautifySwatches::image(second), swatch);
    EXPECT_NE(BeautifySwatches::image(mesh).cacheKey(), swatch.cacheKey());
    EXPECT_EQ(swatch.deviceIndependentSize(), QSizeF(72, 72));
    EXPECT_EQ(swatch.devicePixelRatio(), qGuiApp->devicePixelRatio());
    EXPECT_EQ(swatch.pixelColor(36, 36).alpha(), 255);
}

TEST(BeautifySwatches, OtherBackgroundsShareOneTransparentSwatch)
{
    const QImage none = BeautifySwatches::image(BeautifyBackground::none());
    const QImage solid = BeautifySwatches::image(BeautifyBackground::solid(RGB(0xFF0000)));

    // Neither background is a gradient or mesh, so both get the very same image, clear at the
    // centre.
    EXPECT_EQ(none.cacheKey(), solid.cacheKey());
    EXPECT_EQ(none.pixelColor(36, 36).alpha(), 0);
}

TEST(BeautifySwatches, DownscaledToTheLongerSideNeverEnlarged)
{
    const struct
    {
        // Sizes are reckoned after the pixel ratio is divided out. 4000 by 1000 shrinks by
        // 420/4000 to 420 by 105. 1000 by 500 at ratio 2 counts as 500 by 250 and becomes 420 by
        // 210, while 800 by 400 at ratio 2 counts as 400 by 200, already fits and is not enlarged.
        QImage image;
        double maxSide;
        QSize size;
    } cases[] = {
        {imageOf(4000, 1000), 420, {420, 105}},   {imageOf(1000, 4000), 420, {105, 420}},
        {imageOf(3000, 2000), 420, {420, 280}},   {imageOf(300, 200), 420, {300, 200}},
        {imageOf(100, 50), 420, {100, 50}},       {imageOf(1000, 600), 240, {240, 144}},
        {imageOf(1000, 500, 2), 420, {420, 210}}, {imageOf(800, 400, 2), 420, {400, 200}},
    };
    for (const auto& [image, maxSide, size] : cases) {
        SCOPED_TRACE(testing::Message()
                     << image.width() << "x" << image.height() << " @" << image.devicePixelRatio());
        const QImage small = BeautifySwatches::downscaled(image, maxSide);
        EXPECT_EQ(small.size(), size);
        EXPECT_EQ(small.devicePixelRatio(), 1);
        EXPECT_EQ(small.format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(small.pixelColor(small.width() / 2, small.height() / 2), QColor(Qt::darkCyan));
    }
}

TEST(BeautifySwatches, NothingLeftToDrawGivesTheImageItself)
{
    const QImage empty;
    // Scaled to 420 wide, the height of 2 would be 0.21, which leaves no whole row, so the
    // original is returned, as it is for an empty image or a limit of 0.
    const QImage sliver = imageOf(4000, 2);
    const QImage image = imageOf(10, 10);

    EXPECT_EQ(BeautifySwatches::downscaled(empty, 420).cacheKey(), empty.cacheKey());
    EXPECT_EQ(BeautifySwatches::downscaled(sliver, 420).cacheKey(), sliver.cacheKey());
    EXPECT_EQ(BeautifySwatches::downscaled(image, 0).cacheKey(), image.cacheKey());
}
