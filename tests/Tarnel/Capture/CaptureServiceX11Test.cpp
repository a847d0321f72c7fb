/*
 * Runs the shared capture service against a real X server and compares its images with windows of
 * known colours. An X11TestClient plays another program, while the widgets play the application's
 * own windows and panels. Since the server and the window manager work asynchronously, the tests
 * first wait until the screen shows what they set up and capture after that. They cover the
 * pointer, panels left out of the image, measuring at scale 2 and the windows offered for picking.
 */
#include "QuilloryCore/QuilloryError.h"
#include "Support/TestInChild.h"
#include "Support/X11TestClient.h"
#include "Tarnel/Capture/CaptureOverlayPanel.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/WindowLister.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// The alpha byte is part of these values, because whole pixels are compared and QImage reports
// opaque ones with alpha 0xff.
constexpr QRgb green = 0xff00ff00;
constexpr QRgb red = 0xffff0000;
constexpr QRgb blue = 0xff0000ff;

QScreen* screen()
{
    return QGuiApplication::primaryScreen();
}

// Keeps the event loop running while it waits, so that panels can be hidden, repainted and shown
// again meanwhile.
QImage finished(const QFuture<QImage>& future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 5000));
    return future.result();
}

// Reads the root window through Qt and not through the service, which makes it an independent
// witness of what is on screen.
QRgb onScreen(const QPoint& point)
{
    return screen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixel(0, 0);
}

// A widget that counts as visible may not have been drawn by the server yet, so tests wait for the
// colour itself.
bool waitUntilScreenShows(const QPoint& point, QRgb colour)
{
    return QTest::qWaitFor([&] { return onScreen(point) == colour; }, 5000);
}

// A solid red card, so that a single pixel left behind in a capture can be told from the green or
// blue beneath.
class FilledPanel : public QuickPreviewPanel
{
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(red)); }
};

void fill(QWidget& window, QRgb colour)
{
    window.setAutoFillBackground(true);
    // A palette made from one colour uses it for the window background too.
    window.setPalette(QPalette(QColor(colour)));
}

} // namespace

TEST(CaptureServiceX11, FullScreenHasTheScreensPixelsWithoutThePointer)
{
    X11TestClient client;
    const QRect window(300, 200, 400, 300);
    // With override-redirect the window manager neither moves nor frames the window, so it covers
    // exactly this rectangle.
    client.createWindow({.rect = window, .colour = blue, .overrideRedirect = true});
    // The pointer is put on the blue window, where a captured cursor would break the even colour
    // checked below.
    QCursor::setPos(window.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == window.center(); }));
    ASSERT_TRUE(waitUntilScreenShows(window.center(), blue));
    CaptureService& service = CaptureService::shared();
    service.prepare();

    const QImage image = finished(service.captureFullScreen(screen()));

    EXPECT_EQ(image.size(), screen()->geometry().size() * screen()->devicePixelRatio());
    // Ratio 1 means that the image is addressed in plain pixels, even if the screen is scaled.
    EXPECT_EQ(image.devicePixelRatio(), 1);
    for (int y = window.top(); y <= window.bottom(); ++y) {
        for (int x = window.left(); x <= window.right(); ++x)
            ASSERT_EQ(image.pixel(x, y), blue) << x << ", " << y;
    }
}

TEST(CaptureServiceX11, OurPanelsAreLeftOutAndOurOtherWindowsAreNot)
{
    X11TestClient windowManager;
    ASSERT_TRUE(windowManager.waitForWindowManager());
    QWidget mainWindow;
    fill(mainWindow, green);
    mainWindow.setGeometry(200, 200, 600, 400);
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    // Mapped from the widget after it is exposed, since the window manager may place it elsewhere
    // than asked.
    const QPoint covered = mainWindow.mapToGlobal(mainWindow.rect().center());
    const QPoint uncovered = mainWindow.mapToGlobal(QPoint(20, 20));
    FilledPanel panel;
    panel.setGeometry(QRect(covered - QPoint(50, 50), QSize(100, 100)));
    panel.show();
    ASSERT_TRUE(waitUntilScreenShows(covered, red));
    ASSERT_TRUE(waitUntilScreenShows(uncovered, green));
    CaptureService& service = CaptureService::shared();

    const QImage full = finished(service.captureFullScreen(screen()));
    ASSERT_TRUE(panel.isVisible());
    // The card must really be back on screen before the second capture, which would otherwise find
    // green without having hidden anything.
    ASSERT_TRUE(waitUntilScreenShows(covered, red));
    const QImage again = finished(service.captureFullScreen(screen()));

    EXPECT_EQ(full.pixel(covered), green);
    EXPECT_EQ(full.pixel(uncovered), green);
    EXPECT_EQ(again.pixel(covered), green);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(waitUntilScreenShows(covered, red));
}

// What lies beneath the card is drawn by the server (the desktop, another program's window with a
// background colour) or by a program on Expose (our own windows have no background): a grab taken
// with the card up, again and again as hot keys come, shows none of the card in any of these cases.
TEST(CaptureServiceX11, CaptureWithTheCardUpNeverShowsTheCard)
{
    X11TestClient client;
    ASSERT_TRUE(client.waitForWindowManager());
    // Without a frame or a window manager the widget stays at the set position, so the first card
    // lies wholly over it.
    QWidget ours(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    fill(ours, green);
    ours.setGeometry(100, 100, 300, 300);
    client.createWindow({.rect = QRect(500, 100, 300, 300), .colour = blue, .overrideRedirect = true});
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours));
    CaptureService& service = CaptureService::shared();
    const struct
    {
        QRect card;
        QRgb beneath;
    } cases[] = {{QRect(150, 150, 200, 150), green}, {QRect(550, 150, 200, 150), blue}};
    for (const auto& [card, beneath] : cases) {
        FilledPanel panel;
        panel.setGeometry(card);
        panel.show();
        // Repeated because each capture puts the card back, and the next one has to get rid of it
        // afresh.
        for (int capture = 0; capture < 3; ++capture) {
            ASSERT_TRUE(waitUntilScreenShows(card.center(), red));
            const QImage image = finished(service.captureFullScreen(screen()));
            for (int y = card.top(); y <= card.bottom(); ++y) {
                for (int x = card.left(); x <= card.right(); ++x)
                    ASSERT_EQ(image.pixel(x, y), beneath) << x << ", " << y << " capture " << capture;
            }
        }
    }
}

TEST(CaptureServiceX11, AreasAreMeasuredInPointsAtTheScreensScale)
{
    // Qt reads the scale factor when the application starts, so the test runs itself again in a
    // child process that has it set. The parent judges the child's result and stops here.
    if (!runningInChild()) {
        expectCurrentTestPassesInChild({{"QT_SCALE_FACTOR", "2"}});
        return;
    }
    ASSERT_EQ(screen()->devicePixelRatio(), 2);
    const QImage full = finished(CaptureService::shared().captureFullScreen(screen()));
    const QSizeF size = screen()->geometry().size();
    const auto area = [&](const QRectF& rect) { return CaptureService::cutArea(full, rect, 2); };

    EXPECT_EQ(full.size(), (size * 2).toSize());
    // 100.6 × 2 = 201.2 and 50.4 × 2 = 100.8, both truncated.
    EXPECT_EQ(area(QRectF(0, 0, 100.6, 50.4)).size(), QSize(201, 100));
    // Starts 60 × 40 points before the corner, so 120 × 80 pixels are left of the 200 × 200 asked
    // for.
    EXPECT_EQ(area(QRectF(size.width() - 60, size.height() - 40, 100, 100)).size(), QSize(120, 80));
    try {
        // Lies wholly to the right of the screen and has to throw; the line after it is reached
        // when it doesn't.
        area(QRectF(size.width() + 10, 0, 10, 10));
        ADD_FAILURE() << "a rectangle off the screen was captured";
    } catch (const QuilloryError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("No display was available to capture."));
    }
}

TEST(CaptureServiceX11, PickerOffersFramesOverFortyPointsAndNotOurPanels)
{
    X11TestClient client;
    ASSERT_TRUE(client.waitForWindowManager());
    const quint32 narrow = client.createWindow({.rect = QRect(100, 100, 100, 100), .colour = blue});
    const quint32 low = client.createWindow({.rect = QRect(300, 100, 100, 100), .colour = blue});
    const quint32 small = client.createWindow({.rect = QRect(500, 100, 100, 100), .colour = blue});
    // The size set here is that of the outer frame, which the picker measures. 40 is the largest
    // side still refused and 41 the smallest accepted.
    ASSERT_TRUE(client.resizeFrame(narrow, QSize(40, 100)));
    ASSERT_TRUE(client.resizeFrame(low, QSize(100, 40)));
    ASSERT_TRUE(client.resizeFrame(small, QSize(41, 41)));
    QWidget mainWindow;
    mainWindow.setGeometry(200, 300, 400, 300);
    CaptureOverlayPanel overlay;
    overlay.setGeometry(700, 300, 300, 300);
    QuickPreviewPanel preview;
    preview.setGeometry(1100, 300, 300, 300);
    for (QWidget* window : std::initializer_list<QWidget*>{&mainWindow, &overlay, &preview})
        window->show();
    // Our overlay is an ordinary managed window here, so it is the service that leaves it out.
    WindowLister& lister = Backends::windowLister();
    const auto listedFrames = [&] {
        std::map<quint32, QSize> frames;
        for (const WindowLister::Window& window : lister.windows())
            frames[window.id] = window.frame.size();
        return frames;
    };
    // Waits until the lister knows these windows at their final sizes. Otherwise a window could be
    // absent from the offer because it wasn't listed yet, and not because it was left out.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // A local copy, so looking up an id that isn't listed yet merely adds an invalid size,
            // which matches none of the expected ones.
            std::map<quint32, QSize> frames = listedFrames();
            return frames.count(quint32(mainWindow.winId())) && frames.count(quint32(overlay.winId())) &&
                   frames[narrow] == QSize(40, 100) && frames[low] == QSize(100, 40) &&
                   frames[small] == QSize(41, 41);
        },
        5000));

    std::set<quint32> offered;
    for (const PickableWindow& window : CaptureService::shared().pickableWindows(screen()))
        offered.insert(window.id);

    EXPECT_EQ(offered.count(narrow), 0u);
    EXPECT_EQ(offered.count(low), 0u);
    EXPECT_EQ(offered.count(small), 1u);
    // The main window belongs to this application too, so being our own is not enough to be left
    // out; being a panel is.
    EXPECT_EQ(offered.count(quint32(mainWindow.winId())), 1u);
    EXPECT_EQ(offered.count(quint32(overlay.winId())), 0u);
    EXPECT_EQ(offered.count(quint32(preview.winId())), 0u);
}
