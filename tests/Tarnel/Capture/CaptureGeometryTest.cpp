/*
 * Checks the conversions between points and pixels that captures rest on, mostly with tables of
 * worked numbers. They cover cutting a rectangle of points out of a picture, taking the pixels
 * under a drag, placing a root pixel frame on its screen, and finding a screen inside a picture of
 * the whole desktop. Rounding, clipping and degenerate input get rows of their own, because an
 * error there shifts a capture by a pixel or lets a useless rectangle through.
 */
#include "Tarnel/Capture/CaptureGeometry.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "QuilloryCore/Geometry.h"

namespace {

// A failure is reported at this line and not at the caller's, so the printed numbers are what
// tells the cases apart.
void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_TRUE(Geometry::equal(actual, expected))
        << "got " << actual.x() << ", " << actual.y() << ", " << actual.width() << ", " << actual.height();
}

} // namespace

TEST(CaptureGeometry, PointsToPixelsFloorsTheOriginTruncatesTheSizeAndClips)
{
    struct Case
    {
        QRectF points;
        qreal scale;
        QRect pixels;
    };
    const QSize bounds(1920, 1080);
    // At scale 1.25 the origin 10.3, 20.7 becomes 12.875, 25.875 and is floored to 12, 25. A
    // negative size is turned round first: 110 - 100.6 = 9.4, which doubles to 18.8 and gives 18.
    // Clipping comes last: 200 pixels from 1800 leave 120 of the 1920.
    const Case cases[] = {
        {QRectF(0, 0, 100.6, 50.4), 2, QRect(0, 0, 201, 100)},
        {QRectF(0, 0, 100.6, 50.4), 1, QRect(0, 0, 100, 50)},
        {QRectF(10.3, 20.7, 100, 40), 1.25, QRect(12, 25, 125, 50)},
        {QRectF(0.5, 0.5, 10, 10), 1, QRect(0, 0, 10, 10)},
        {QRectF(10.9, 10.9, 5.99, 5.99), 1, QRect(10, 10, 5, 5)},
        {QRectF(110, 60, -100.6, -50.4), 2, QRect(18, 19, 201, 100)},
        {QRectF(900, 500, 100, 100), 2, QRect(1800, 1000, 120, 80)},
        {QRectF(-10, -20, 50, 50), 1, QRect(0, 0, 40, 30)},
        {QRectF(0, 0, 5000, 5000), 1.25, QRect(0, 0, 1920, 1080)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaptureGeometry::pixelRect(c.points, c.scale, bounds), c.pixels)
            << c.points.x() << ", " << c.points.y() << ", " << c.points.width() << ", " << c.points.height()
            << " at " << c.scale;
    }
}

TEST(CaptureGeometry, DragTakesThePixelsUnderBothEnds)
{
    struct Case
    {
        QPointF from;
        QPointF to;
        // The side of one pixel in points, so 0.5 stands for a screen at scale 2.
        qreal pixel;
        QRectF taken;
    };
    const QSizeF screen(1920, 1080);
    // Both ends are floored to the pixel grid and the far pixel is included. With pixel 0.5, y
    // runs from 20.5 to 100.5 + 0.5 = 101, a height of 80.5; with pixel 1 it runs from 20 to 101.
    // A drag that never moves still takes one pixel.
    const Case cases[] = {
        {{0, 0}, {1919, 1079}, 1, QRectF(0, 0, 1920, 1080)},
        {{1919, 1079}, {0, 0}, 1, QRectF(0, 0, 1920, 1080)},
        {{300, 200}, {823, 901}, 1, QRectF(300, 200, 524, 702)},
        {{10.25, 20.5}, {130.95, 100.7}, 1, QRectF(10, 20, 121, 81)},
        {{10.25, 20.5}, {130.95, 100.7}, 0.5, QRectF(10, 20.5, 121, 80.5)},
        {{1919.5, 1079.5}, {0, 0}, 0.5, QRectF(0, 0, 1920, 1080)},
        {{100, 100}, {1920, 1080}, 1, QRectF(100, 100, 1820, 980)},
        {{50, 50}, {50, 50}, 1, QRectF(50, 50, 1, 1)},
    };
    for (const Case& c : cases)
        expectRect(CaptureGeometry::pixelsUnder(c.from, c.to, c.pixel, screen), c.taken);
}

TEST(CaptureGeometry, PointsWithNothingOnTheScreenGiveNoPixels)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    const QSize bounds(800, 600);
    // The first two rectangles merely touch an edge, and a width of 0.4 truncates to zero. NaN,
    // infinity and 1e300 have no int value, and C++ leaves such a conversion undefined.
    for (const QRectF& points :
         {QRectF(800, 0, 10, 10), QRectF(-20, 10, 20, 10), QRectF(10, 10, 0.4, 10), QRectF(10, 10, 0, 0),
          Geometry::null(), QRectF(notANumber, 0, 10, 10), QRectF(0, 0, notANumber, 10),
          QRectF(-infinity, 0, infinity, 10), QRectF(1e300, 1e300, 10, 10)}) {
        EXPECT_TRUE(CaptureGeometry::pixelRect(points, 1, bounds).isEmpty())
            << points.x() << ", " << points.y() << ", " << points.width() << ", " << points.height();
    }
}

TEST(CaptureGeometry, LocalFrameIsRelativeToTheScreensPixelOriginInPoints)
{
    // A second screen at root pixel 1920 with scale 1.25: its size is scaled, its origin is not.
    const CaptureGeometry::ScreenPixels screen{QRect(1920, 0, 2560, 1440), 1.25};
    // (2045 - 1920) / 1.25 = 100 and 500 / 1.25 = 400. The next frame starts 50 pixels left of the
    // screen and stays at -40, since nothing is clipped here.
    expectRect(CaptureGeometry::localFrame(QRect(2045, 250, 500, 250), screen), QRectF(100, 200, 400, 200));
    expectRect(CaptureGeometry::localFrame(QRect(1870, -25, 100, 100), screen), QRectF(-40, -20, 80, 80));
}

TEST(CaptureGeometry, ScreenInADesktopPictureFollowsThePicturesScale)
{
    struct Row
    {
        const char* what;
        QRect screen;
        QRect desktop;
        QSize picture;
        QRect part;
    };
    // The scale is the picture's size over the desktop's: 6400 / 3200 = 2 moves a screen at 1920
    // to 3840. The desktop's origin is taken off first, so a screen at 0 on a desktop from -800
    // starts at 800. An empty desktop has no such scale and gives an empty part.
    const Row rows[] = {
        {"one screen", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), QSize(1920, 1080), QRect(0, 0, 1920, 1080)},
        {"right of two", QRect(1920, 0, 1280, 720), QRect(0, 0, 3200, 1080), QSize(3200, 1080),
         QRect(1920, 0, 1280, 720)},
        {"drawn at scale 2", QRect(1920, 0, 1280, 720), QRect(0, 0, 3200, 1080), QSize(6400, 2160),
         QRect(3840, 0, 2560, 1440)},
        {"desktop starting left of 0", QRect(0, 0, 800, 600), QRect(-800, 0, 1600, 600), QSize(1600, 600),
         QRect(800, 0, 800, 600)},
        {"picture smaller than told", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), QSize(960, 540),
         QRect(0, 0, 960, 540)},
        {"no desktop", QRect(0, 0, 10, 10), QRect(), QSize(10, 10), QRect()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CaptureGeometry::desktopPart(row.screen, row.desktop, row.picture), row.part);
    }
}
