/*
 * Checks rendering into an off-screen bitmap through a callback that receives a ready QPainter.
 * renderOffscreen takes a logical size and a scale, makes the bitmap, runs the callback and
 * returns the image, or returns nothing without running the callback when no bitmap can be made.
 * The tests read pixels back to check size, defaults, nesting and use from several threads. The
 * last two cover the helpers that work on a given painter: drawImage, which stretches a bitmap
 * into a rectangle, and drawInBands, which must match drawing in one go.
 */
#include "QuilloryCore/Image/OffscreenRender.h"

#include <QLinearGradient>
#include <QPainter>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

using ImageCompositor::renderOffscreen;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Two rows of different colours make a vertical flip visible: the wrong colour would then appear
// at the top.
QImage twoRowImage(QColor top, QColor bottom)
{
    QImage image(2, 2, QImage::Format_RGBA8888_Premultiplied);
    image.setPixelColor(0, 0, top);
    image.setPixelColor(1, 0, top);
    image.setPixelColor(0, 1, bottom);
    image.setPixelColor(1, 1, bottom);
    return image;
}

// A picture that exercises what renders do: shapes, a nested render, a scaled bitmap.
std::optional<QImage> samplePicture(int variant)
{
    // The variant changes sizes and colours, so a render that picked up another thread's state or
    // bitmap would not equal its sequential counterpart.
    return renderOffscreen(QSizeF(90 + variant, 60), 1.5, [variant](QPainter& painter) {
        painter.drawEllipse(QRectF(5, 5, 40 + variant, 30));
        const std::optional<QImage> inner = renderOffscreen(QSizeF(20, 20), 2, [variant](QPainter& inside) {
            inside.setBrush(QColor(variant * 10, 100, 200));
            inside.drawRoundedRect(QRectF(2, 2, 16, 16), 4, 4);
        });
        if (inner)
            ImageCompositor::drawImage(*inner, QRectF(50, 10, 30 + variant, 40), painter);
    });
}

} // namespace

TEST(OffscreenRender, BitmapIsTheRoundedPixelSizeAndTheLogicalRectangleCoversIt)
{
    struct Case
    {
        QSizeF size;
        double scale;
        QSize pixels;
    };
    // Halves round up, as 2.5 gives 3, and a side never falls below one pixel: 0.4 would round to
    // 0 but gives 1. A scale of zero or less therefore ends in a 1 × 1 bitmap, not in a failure.
    const Case cases[] = {
        {{0.4, 10}, 1, {1, 10}}, {{2.5, 2.5}, 1, {3, 3}}, {{100, 50}, 0.5, {50, 25}},
        {{100, 50}, 0, {1, 1}},  {{100, 50}, -2, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + " x " + std::to_string(c.size.height()) + " at " +
                     std::to_string(c.scale));
        const std::optional<QImage> image = renderOffscreen(c.size, c.scale, [&](QPainter& painter) {
            // The fill is given in logical units. With a width of 0.4 it still has to blacken the
            // whole single pixel column, so the painter's scale must follow the rounded bitmap
            // size and not the requested scale alone.
            painter.fillRect(QRectF(QPointF(0, 0), c.size), Qt::black);
        });

        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.pixels);
        EXPECT_EQ(image->format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(image->pixelColor(0, 0), QColor(Qt::black));
        EXPECT_EQ(image->pixelColor(c.pixels.width() - 1, c.pixels.height() - 1), QColor(Qt::black));
    }
}

TEST(OffscreenRender, StartsTransparentWithTheDrawingDefaults)
{
    // Copied out while the painter is active and compared once the render has ended.
    QPainter::RenderHints hints;
    QPen pen;
    QBrush brush;

    const std::optional<QImage> image = renderOffscreen(QSizeF(4, 4), 1, [&](QPainter& painter) {
        hints = painter.renderHints();
        pen = painter.pen();
        brush = painter.brush();
    });

    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(2, 2), 0u);
    EXPECT_TRUE(hints.testFlags(QPainter::Antialiasing | QPainter::SmoothPixmapTransform));
    EXPECT_EQ(pen.color(), QColor(Qt::black));
    EXPECT_EQ(pen.widthF(), 1);
    EXPECT_EQ(pen.capStyle(), Qt::FlatCap);
    EXPECT_EQ(pen.joinStyle(), Qt::MiterJoin);
    EXPECT_EQ(pen.miterLimit(), 10);
    EXPECT_EQ(brush, QBrush(Qt::black));
}

TEST(OffscreenRender, BitmapThatCannotBeMadeGivesNothingAndDrawsNothing)
{
    struct Case
    {
        const char* name;
        QSizeF size;
        double scale;
    };
    // The scale can fail a valid size: 1e308 * 10 is already infinite as a double, and 1e300 ×
    // 1e10 overflows only when multiplied. 16384 × 1.00005 = 16384.8 rounds to 16385, just past a
    // bitmap of 16384 × 16384 = 2^28 pixels. 50000 × 50000 pixels of 4 bytes make the 10 GB.
    const Case cases[] = {
        {"zero width", {0, 10}, 1},
        {"zero height", {10, 0}, 1},
        {"negative width", {-10, 10}, 1},
        {"NaN width", {qQNaN(), 10}, 1},
        {"infinite height", {10, infinity}, 1},
        {"NaN scale", {10, 10}, qQNaN()},
        {"infinite pixels", {10, 10}, 1e308 * 10},
        {"overflowing pixels", {1e300, 1}, 1e10},
        {"one pixel more than the largest bitmap", {16384, 16384}, 1.00005},
        {"10 GB", {50000, 50000}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool drawn = false;

        const std::optional<QImage> image =
            renderOffscreen(c.size, c.scale, [&](QPainter&) { drawn = true; });

        EXPECT_FALSE(image);
        EXPECT_FALSE(drawn);
    }
}

TEST(OffscreenRender, RendersNestOnOneThreadAndRunBesideRendersOnOtherThreads)
{
    const auto redSquare = [] {
        return renderOffscreen(QSizeF(5, 5), 1,
                               [](QPainter& painter) { painter.fillRect(0, 0, 5, 5, Qt::red); });
    };
    std::optional<QImage> nested;
    // Outside the render, so that a render on the other thread that waited for this one could not
    // hang the test: it would only fail it.
    std::future<std::optional<QImage>> other;
    // A task started with std::launch::async never reports deferred, so this start value cannot be
    // mistaken for an outcome of the wait.
    std::future_status besideStatus = std::future_status::deferred;
    std::optional<QImage> beside;

    // The render on the other thread must end while this one is still in progress.
    const std::optional<QImage> outer = renderOffscreen(QSizeF(10, 10), 1, [&](QPainter&) {
        nested = redSquare();
        other = std::async(std::launch::async, redSquare);
        besideStatus = other.wait_for(std::chrono::seconds(60));
        // get() would block without a time limit, so it is called only once the result is there;
        // after a timeout the status check below fails instead.
        if (besideStatus == std::future_status::ready)
            beside = other.get();
    });

    ASSERT_TRUE(outer);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->pixelColor(4, 4), QColor(Qt::red));
    ASSERT_EQ(besideStatus, std::future_status::ready);
    ASSERT_TRUE(beside);
    EXPECT_EQ(*beside, *nested);
}

TEST(OffscreenRender, RendersFromManyThreadsEqualTheSameRendersOneAfterAnother)
{
    constexpr int count = 16;
    std::vector<std::optional<QImage>> sequential;
    for (int i = 0; i < count; ++i)
        sequential.push_back(samplePicture(i));

    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<std::optional<QImage>> concurrent(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&concurrent, i] { concurrent[i] = samplePicture(i); });
    // Joining comes before any read of the results, and before the assertions, which may leave the
    // function: destroying a thread that is still joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();

    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(sequential[i] && concurrent[i]) << i;
        EXPECT_EQ(*concurrent[i], *sequential[i]) << i;
    }
}

TEST(OffscreenRender, DrawImageDrawsUprightAndStretchedIntoTheRectangle)
{
    const QImage source = twoRowImage(Qt::red, Qt::blue);
    // A rectangle with negative sides names the same area and must not mirror the image.
    for (const QRectF& rect : {QRectF(10, 20, 100, 50), QRectF(110, 70, -100, -50)}) {
        // Both rectangles cover x from 10 to 110 and y from 20 to 70, so the last painted column
        // is 109 and the last painted row is 69. The points checked outside lie one pixel beyond
        // these edges.
        const std::optional<QImage> canvas = renderOffscreen(QSizeF(120, 80), 1, [&](QPainter& painter) {
            ImageCompositor::drawImage(source, rect, painter);
        });

        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->pixelColor(10, 20), QColor(Qt::red));
        EXPECT_EQ(canvas->pixelColor(109, 20), QColor(Qt::red));
        EXPECT_EQ(canvas->pixelColor(10, 69), QColor(Qt::blue));
        EXPECT_EQ(canvas->pixelColor(109, 69), QColor(Qt::blue));
        for (const QPoint outside : {QPoint(9, 20), QPoint(10, 19), QPoint(110, 69), QPoint(109, 70)})
            EXPECT_EQ(qAlpha(canvas->pixel(outside)), 0) << outside.x() << ", " << outside.y();
    }
}

TEST(OffscreenRender, DrawingInBandsGivesTheSamePictureAsDrawingAtOnce)
{
    // Several bands of rows, a transform and a clip the bands must take over, antialiased edges,
    // a gradient and a scaled bitmap crossing the bands' borders.
    const QImage source = twoRowImage(Qt::red, Qt::blue);
    const auto draw = [&](QPainter& painter) {
        QLinearGradient gradient(0, 0, 0, 150);
        gradient.setStops({{0, Qt::yellow}, {1, Qt::darkGreen}});
        painter.fillRect(QRectF(0, 0, 100, 150), gradient);
        painter.drawEllipse(QRectF(10.3, 20.6, 70.2, 100.9));
        ImageCompositor::drawImage(source, QRectF(30.5, 40.25, 41, 77), painter);
    };
    // Runs on the outer painter before drawInBands. The ellipse in draw is filled with the brush
    // set here, so the bands must take over the brush as well as the transform and the clip.
    const auto prepare = [](QPainter& painter) {
        painter.scale(1.5, 1.5);
        painter.setClipRect(QRectF(5, 5, 80, 130));
        painter.setBrush(Qt::magenta);
    };

    const std::optional<QImage> atOnce = renderOffscreen(QSizeF(150, 225), 1, [&](QPainter& painter) {
        prepare(painter);
        draw(painter);
    });
    const std::optional<QImage> inBands = renderOffscreen(QSizeF(150, 225), 1, [&](QPainter& painter) {
        prepare(painter);
        ImageCompositor::drawInBands(painter, draw);
    });

    ASSERT_TRUE(atOnce && inBands);
    // The largest difference in any channel of any pixel, gathered so that a mismatch gives one
    // failure instead of thousands.
    int worst = 0;
    for (int y = 0; y < atOnce->height(); ++y) {
        for (int x = 0; x < atOnce->width(); ++x) {
            const QRgb a = atOnce->pixel(x, y), b = inBands->pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    }
    // The two pictures may differ by one level of 255 in a channel; they need not be identical.
    EXPECT_LE(worst, 1);
    // The last bands are painted up to the clip.
    EXPECT_EQ(qAlpha(inBands->pixel(75, 200)), 255);
    // The clip ends at logical y = 5 + 130 = 135, which is 135 × 1.5 = 202.5 in pixels: row 200 is
    // inside and row 205 outside. Column 75 is logical x = 50, well within the clip.
    EXPECT_EQ(qAlpha(inBands->pixel(75, 205)), 0);
}
