/*
 * Compares grabbed pixels with windows of known colours that a test client puts on the display.
 * One shared check, expectExactPixels, runs on the display at hand and, through child processes,
 * on private displays without MIT-SHM or with 16-bit colour, so that the same expectations meet
 * different ways of grabbing. The remaining tests check which image memory may be reused and how
 * rectangles at the display's edge are cut.
 */
#include "Tarnel/Platform/X11ScreenGrabber.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "QuilloryCore/QuilloryError.h"
#include "Support/TestInChild.h"
#include "Support/X11TestClient.h"

namespace {

// Pure colours stay exact on a 16-bit display too.
constexpr QRgb blue = 0xff0000ff;
constexpr QRgb red = 0xffff0000;

QScreen& screen()
{
    return *QGuiApplication::primaryScreen();
}

// The origin is (0, 0) whatever the screen's position on the desktop, so the rectangle serves both
// for grabbing and for placing windows.
QRect wholeScreen()
{
    return QRect(QPoint(), screen().geometry().size());
}

// New windows and colours reach the display some time after the request, so one-pixel grabs are
// repeated until the colour shows or qWaitFor gives up.
bool waitUntilGrabShows(X11ScreenGrabber& grabber, const QPoint& point, QRgb colour)
{
    return QTest::qWaitFor(
        [&] { return grabber.grab(screen(), QRect(point, QSize(1, 1))).pixel(0, 0) == colour; });
}

bool everyPixelIsOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
        }
    }
    return true;
}

// Two pairs of touching windows, one near the top-left corner and one near the bottom-right corner
// (in another band of a large screen), are grabbed whole and in part, pixel for pixel.
void expectExactPixels()
{
    X11ScreenGrabber grabber;
    ASSERT_TRUE(grabber.isAvailable());
    X11TestClient client;
    // bottomRight() is the last pixel inside: on an 800x600 screen it is (799, 599), so the second
    // pair starts at (599, 499) and fits with its 80x40 pixels.
    const QPoint corners[] = {QPoint(100, 80), wholeScreen().bottomRight() - QPoint(200, 100)};
    for (const QPoint& corner : corners) {
        client.createWindow({.rect = QRect(corner, QSize(60, 40)), .colour = blue, .overrideRedirect = true});
        client.createWindow(
            {.rect = QRect(corner + QPoint(60, 0), QSize(20, 40)), .colour = red, .overrideRedirect = true});
        // Offset (60, 39) is the first column and last row of the red window, which is made after
        // the blue one.
        ASSERT_TRUE(waitUntilGrabShows(grabber, corner + QPoint(60, 39), red));
    }

    const QImage whole = grabber.grab(screen(), wholeScreen());
    ASSERT_EQ(whole.size(), wholeScreen().size());
    EXPECT_EQ(whole.format(), QImage::Format_RGB32);
    EXPECT_EQ(whole.devicePixelRatio(), 1);
    EXPECT_TRUE(everyPixelIsOpaque(whole));
    // Blue covers columns 0 to 59 and red 60 to 79, both in rows 0 to 39. Checking the first and
    // last pixel of both notices a shift by a single pixel.
    for (const QPoint& corner : corners) {
        EXPECT_EQ(whole.pixel(corner), blue);
        EXPECT_EQ(whole.pixel(corner + QPoint(59, 39)), blue);
        EXPECT_EQ(whole.pixel(corner + QPoint(60, 0)), red);
        EXPECT_EQ(whole.pixel(corner + QPoint(79, 39)), red);
    }

    // The part starts at offset (50, 30), so its pixel (9, 9) is offset (59, 39), the last blue
    // one, and (10, 0) is offset (60, 30), already red.
    const QImage part = grabber.grab(screen(), QRect(corners[0] + QPoint(50, 30), QSize(20, 10)));
    ASSERT_EQ(part.size(), QSize(20, 10));
    EXPECT_EQ(part.pixel(9, 9), blue);
    EXPECT_EQ(part.pixel(10, 0), red);
}

} // namespace

TEST(X11ScreenGrabber, GrabsExactOpaquePixelsThroughSharedMemory)
{
    expectExactPixels();
}

TEST(X11ScreenGrabber, GrabsInBandsWithoutSharedMemory)
{
    // The child runs this same test with DISPLAY set to the private server; it must return here,
    // or it would start a server and a child of its own.
    if (runningInChild()) {
        expectExactPixels();
        return;
    }
    // At four bytes a pixel, a whole grab of this screen is 4096 * 2200 * 4 = 36,044,800 bytes.
    const PrivateDisplay display({"-screen", "0", "4096x2200x24", "-extension", "MIT-SHM"});
    ASSERT_FALSE(display.name().isEmpty());
    expectCurrentTestPassesInChild(
        {{"DISPLAY", display.name()}, {"QT_LOGGING_RULES", "quillory.platform.info=true"}},
        "grabbing with GetImage");
}

TEST(X11ScreenGrabber, GrabsThroughQtOnOtherVisuals)
{
    if (runningInChild()) {
        expectExactPixels();
        return;
    }
    // The result must still be Format_RGB32 here, as expectExactPixels checks, although the
    // display itself has 16-bit pixels.
    const PrivateDisplay display({"-screen", "0", "800x600x16"});
    ASSERT_FALSE(display.name().isEmpty());
    expectCurrentTestPassesInChild(
        {{"DISPLAY", display.name()}, {"QT_LOGGING_RULES", "quillory.platform.info=true"}},
        "grabbing through Qt");
}

TEST(X11ScreenGrabber, ImagesHandedOutStayAsTheyWereAndDroppedOnesAreReused)
{
    X11ScreenGrabber grabber;
    X11TestClient client;
    const QRect rect(300, 200, 50, 50);
    const quint32 window = client.createWindow({.rect = rect, .colour = blue, .overrideRedirect = true});
    grabber.prepare(screen(), rect);
    ASSERT_TRUE(waitUntilGrabShows(grabber, rect.topLeft(), blue));

    const QImage held = grabber.grab(screen(), rect);
    client.setColour(window, red);
    ASSERT_TRUE(waitUntilGrabShows(grabber, rect.topLeft(), red));
    EXPECT_EQ(held.pixel(0, 0), blue);

    // Assigning an empty image gives up the last reference to the pixels, and the next grab must
    // then use the same address. The addresses come from constBits() because bits() could detach
    // and copy.
    QImage dropped = grabber.grab(screen(), rect);
    const uchar* pixels = dropped.constBits();
    dropped = QImage();
    EXPECT_EQ(grabber.grab(screen(), rect).constBits(), pixels);
    // The temporary image of the line above is gone by now, but `held` is still alive, so its
    // memory must not be handed out again.
    EXPECT_NE(grabber.grab(screen(), rect).constBits(), held.constBits());
}

TEST(X11ScreenGrabber, RectanglesAreClippedToTheDisplay)
{
    X11ScreenGrabber grabber;
    const QPoint corner = wholeScreen().bottomRight();

    // Starting 9 pixels before the last one leaves 10 inside: on an 800 pixel wide screen, columns
    // 790 to 799. A rectangle wholly outside throws instead of giving an empty image.
    EXPECT_EQ(grabber.grab(screen(), QRect(corner - QPoint(9, 9), QSize(20, 20))).size(), QSize(10, 10));
    EXPECT_THROW(grabber.grab(screen(), QRect(corner + QPoint(10, 10), QSize(5, 5))), QuilloryError);
}
