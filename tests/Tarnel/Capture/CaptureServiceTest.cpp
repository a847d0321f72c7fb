/*
 * Drives CaptureService with a fake grabber and a fake window lister, so that the order of its
 * steps can be observed without a real display. A capture hides the application's visible panels,
 * waits until the screen has settled or a repaint is reported, grabs, shows the panels again and
 * finishes its future. When nothing has to leave the screen, the grab happens within the call
 * itself. Further tests cover failures, the choice of pickable windows and the cutting of areas
 * and windows out of a frozen image.
 */
#include "Tarnel/Capture/CaptureService.h"

#include "Support/FakeScreenGrabber.h"
#include "Support/FakeWindowLister.h"
#include "Tarnel/Capture/CaptureError.h"
#include "Tarnel/Capture/CaptureGeometry.h"
#include "Tarnel/Capture/CaptureOverlayPanel.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/RepaintWatch.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString noDisplay = QStringLiteral("No display was available to capture.");

// Runs the event loop instead of blocking on the future, so that timers and window events go on
// while the service waits.
bool waitUntilFinished(const QFuture<QImage>& future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, 2000);
}

// The description of the error a finished capture failed with; empty when it succeeded.
QString failureOf(QFuture<QImage> future)
{
    try {
        // The future rethrows the stored exception here; one of another type passes through and
        // fails the test.
        future.result();
    } catch (const QuilloryError& error) {
        return error.description();
    }
    return QString();
}

class CaptureServiceTest : public ::testing::Test
{
protected:
    QScreen* screen() const { return QGuiApplication::primaryScreen(); }

    FakeScreenGrabber grabber;
    FakeWindowLister lister;
    // Declared after the fakes it refers to, so it is built after them and destroyed before them.
    CaptureService service{grabber, lister};
};

// Shows that panels are recognised by inheritance and not by their exact class.
class SubclassedPreviewPanel : public QuickPreviewPanel
{};

// Tells of the repaint only when the test says so.
class FakeRepaintWatch : public RepaintWatch
{
public:
    void watch(const QRegion& uncovered, std::function<void()> repainted) override
    {
        // Keeps the region for the test to compare and holds the callback back; the capture goes
        // on when the test calls pending.
        watched.push_back(uncovered);
        pending = std::move(repainted);
    }
    void cancel() override { pending = nullptr; }

    std::vector<QRegion> watched;
    std::function<void()> pending;
};

} // namespace

TEST_F(CaptureServiceTest, GrabsAtOnceWhenNothingLeftTheScreen)
{
    const QFuture<QImage> future = service.captureFullScreen(screen());

    // No events have run since the call, so the grab must have been made inside it.
    ASSERT_TRUE(future.isFinished());
    const QSize screenPixels = screen()->geometry().size() * screen()->devicePixelRatio();
    EXPECT_EQ(future.result().size(), screenPixels);
    EXPECT_EQ(grabber.grabbed, std::vector<QRect>{QRect(QPoint(), screenPixels)});
    EXPECT_EQ(grabber.syncs, 0);
}

TEST_F(CaptureServiceTest, VisiblePanelsAreHiddenForTheGrabAndShownAgain)
{
    QuickPreviewPanel preview;
    SubclassedPreviewPanel hud;
    CaptureOverlayPanel overlay;
    QWidget mainWindow;
    for (QWidget* window : std::initializer_list<QWidget*>{&preview, &hud, &overlay, &mainWindow})
        window->show();
    std::vector<bool> visibleDuringGrab;
    // Called by the fake at the moment of the grab. Visibility read after the capture would prove
    // nothing, since the panels are back by then.
    grabber.duringGrab = [&] {
        visibleDuringGrab = {preview.isVisible(), hud.isVisible(), overlay.isVisible(),
                             mainWindow.isVisible()};
    };

    QElapsedTimer waited;
    waited.start();
    const QFuture<QImage> future = service.captureFullScreen(screen());
    EXPECT_FALSE(future.isFinished());
    ASSERT_TRUE(waitUntilFinished(future));

    // This service has no repaint watch, so the settle time is the least it must wait.
    EXPECT_GE(waited.elapsed(), CaptureService::settleTime.count());
    // The main window is no panel and stays on screen, to be captured like other windows.
    EXPECT_EQ(visibleDuringGrab, (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(preview.isVisible() && hud.isVisible() && overlay.isVisible());
    EXPECT_GE(grabber.syncs, 1);
}

TEST_F(CaptureServiceTest, WaitEndsOnceWhatThePanelsCoveredIsRepainted)
{
    FakeRepaintWatch repaints;
    CaptureService watching(grabber, lister, &repaints);
    QuickPreviewPanel preview;
    preview.setGeometry(100, 80, 200, 120);
    preview.show();
    // The watch is given root pixels, while the widget's frame is in points.
    const QRect rootFrame =
        CaptureGeometry::rootFrame(preview.frameGeometry(), CaptureGeometry::screenPixels(*screen()));

    const QFuture<QImage> future = watching.captureFullScreen(screen());
    ASSERT_FALSE(future.isFinished());
    ASSERT_EQ(repaints.watched, std::vector<QRegion>{QRegion(rootFrame)});
    EXPECT_TRUE(grabber.grabbed.empty());
    // Reporting the repaint completes the capture within this call: the checks below run without
    // the event loop, so the settle time plays no part.
    repaints.pending();

    EXPECT_TRUE(future.isFinished());
    EXPECT_EQ(grabber.grabbed.size(), 1u);
    EXPECT_TRUE(preview.isVisible());
    EXPECT_GE(grabber.syncs, 1);
}

TEST_F(CaptureServiceTest, GrabberThatLeavesOurPanelsOutGrabsAtOnceWithThemShown)
{
    grabber.abilities.leavesOutOwnWindows = true;
    QuickPreviewPanel preview;
    preview.show();
    QWidget menu;
    menu.show();
    // A window that has just been hidden normally makes the service wait; with this grabber it
    // must not.
    menu.hide();
    bool previewVisibleDuringGrab = false;
    grabber.duringGrab = [&] { previewVisibleDuringGrab = preview.isVisible(); };

    const QFuture<QImage> future = service.captureFullScreen(screen());

    EXPECT_TRUE(future.isFinished());
    EXPECT_TRUE(previewVisibleDuringGrab);
    EXPECT_EQ(grabber.syncs, 0);
}

TEST_F(CaptureServiceTest, WindowAloneIsAskedOfTheGrabberByItsId)
{
    grabber.abilities.grabsOneWindow = true;

    const QFuture<QImage> future =
        service.captureWindow(PickableWindow{42, QRectF(10, 10, 100, 80), "", QRect()});

    // The size differs from the 100 × 80 frame, so the image is the grabber's own and not a cut
    // from the screen.
    EXPECT_EQ(future.result().size(), QSize(64, 48));
    EXPECT_EQ(grabber.grabbedWindows, std::vector<quint32>{42});
    EXPECT_TRUE(grabber.grabbed.empty());
}

TEST_F(CaptureServiceTest, PanelClosedOrDeletedDuringTheWaitStaysAway)
{
    QuickPreviewPanel closed;
    auto* deleted = new QuickPreviewPanel;
    closed.show();
    deleted->show();

    const QFuture<QImage> future = service.captureFullScreen(screen());
    // Both panels go while the service still means to show them again. The closed one must not
    // reappear, and the deleted one must no longer be touched.
    closed.close();
    delete deleted;
    ASSERT_TRUE(waitUntilFinished(future));

    EXPECT_FALSE(closed.isVisible());
    EXPECT_EQ(grabber.grabbed.size(), 1u);
}

TEST_F(CaptureServiceTest, WaitsWhenAWindowOfOursHasJustLeftTheScreen)
{
    QWidget menu;
    menu.show();
    // The service has to notice the first departure by itself, though the menu is no panel; the
    // second is reported to it. Each capture is waited for, so that the next round starts with
    // none pending.
    for (const auto& leave : std::initializer_list<std::function<void()>>{
             [&] { menu.hide(); }, [&] { service.noteWindowLeftScreen(); }}) {
        leave();
        const QFuture<QImage> future = service.captureFullScreen(screen());
        EXPECT_FALSE(future.isFinished());
        EXPECT_TRUE(waitUntilFinished(future));
    }
}

TEST_F(CaptureServiceTest, CapturesAskedForDuringTheWaitAreMadeWithTheFirst)
{
    QuickPreviewPanel preview;
    preview.show();
    int grabsWithPanelVisible = 0;
    // Adds one for each grab made with the panel on screen. The panel must therefore stay hidden
    // between the two grabs and not just for the first.
    grabber.duringGrab = [&] { grabsWithPanelVisible += preview.isVisible(); };

    const QFuture<QImage> first = service.captureFullScreen(screen());
    const QFuture<QImage> second = service.captureFullScreen(screen());
    EXPECT_FALSE(second.isFinished());
    ASSERT_TRUE(waitUntilFinished(first));

    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(grabber.grabbed.size(), 2u);
    EXPECT_EQ(grabsWithPanelVisible, 0);
    EXPECT_TRUE(preview.isVisible());
}

TEST_F(CaptureServiceTest, DisplayErrorsReachTheCallerAndPanelsComeBack)
{
    QuickPreviewPanel preview;
    preview.show();
    // Must reach the caller word for word. The panel has been hidden by the time the grab fails,
    // so the failing path has to restore it too.
    grabber.failure = QStringLiteral("The screen couldn't be grabbed: BadMatch (X error 8).");

    const QFuture<QImage> future = service.captureFullScreen(screen());
    ASSERT_TRUE(waitUntilFinished(future));

    EXPECT_EQ(failureOf(future), *grabber.failure);
    EXPECT_TRUE(preview.isVisible());
}

TEST_F(CaptureServiceTest, WithoutDisplayCapturesFailAndNothingIsHidden)
{
    grabber.available = false;
    QuickPreviewPanel preview;
    preview.show();

    const QFuture<QImage> future = service.captureFullScreen(screen());

    // Refused before any wait begins, so the panel is not made to flicker for a capture that can't
    // succeed.
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(failureOf(future), noDisplay);
    EXPECT_TRUE(preview.isVisible());
    EXPECT_TRUE(grabber.grabbed.empty());
}

TEST(CaptureServiceOffscreen, CapturesFailWithNoDisplayAndNoWindowIsListed)
{
    // Uses the application's own backends in place of fakes, so the result holds where these have
    // no display to grab, as on Qt's offscreen platform.
    CaptureService service(Backends::screenGrabber(), Backends::windowLister());
    QScreen* screen = QGuiApplication::primaryScreen();

    service.prepare();
    const QFuture<QImage> future = service.captureFullScreen(screen);

    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(failureOf(future), noDisplay);
    EXPECT_TRUE(service.pickableWindows(screen).empty());
}

TEST_F(CaptureServiceTest, GoneScreenIsReplacedByTheFirstOne)
{
    // A null screen falls back to the primary one, and the capture succeeds.
    const QFuture<QImage> future = service.captureFullScreen(nullptr);

    EXPECT_EQ(future.result().size(), screen()->geometry().size() * screen()->devicePixelRatio());
}

TEST_F(CaptureServiceTest, PreparesEveryScreenWhole)
{
    service.prepare();

    EXPECT_EQ(grabber.prepared.size(), size_t(QGuiApplication::screens().size()));
    // Qt lists the primary screen first, so the first prepared rectangle is the one of screen().
    EXPECT_EQ(grabber.prepared.front(),
              QRect(QPoint(), screen()->geometry().size() * screen()->devicePixelRatio()));
}

TEST_F(CaptureServiceTest, PickableWindowsAreLargeEnoughMeetTheScreenAndAreNotOurPanels)
{
    QuickPreviewPanel preview;
    // Asking for winId() creates the native window, so the panel has an id to list without being
    // shown.
    const quint32 previewId = quint32(preview.winId());
    const QRect screenRect(QPoint(), screen()->geometry().size());
    // Both sides must be over 40, so 41 × 41 passes. Window 4 spans -50 to 49 and still meets the
    // screen. Window 5 starts on the first column past the edge, as right() is the last column
    // inside, and window 6 ends on row -1.
    lister.frontToBack = {
        {1, QRect(10, 10, 40, 100), QStringLiteral("too narrow")},
        {2, QRect(10, 10, 100, 40), QStringLiteral("too low")},
        {3, QRect(10, 20, 41, 41), QStringLiteral("Editor — notes")},
        {previewId, QRect(10, 10, 300, 200), QString()},
        {4, QRect(-50, 100, 100, 100), QString()},
        {5, QRect(screenRect.right() + 1, 0, 100, 100), QStringLiteral("beyond the right edge")},
        {6, QRect(0, -100, 100, 100), QStringLiteral("above the top edge")},
    };

    const std::vector<PickableWindow> windows = service.pickableWindows(screen());

    // The order from front to back is kept, and a frame that sticks out is not clipped. Points and
    // pixels have the same numbers here.
    const std::vector<PickableWindow> expected = {
        {3, QRectF(10, 20, 41, 41), QStringLiteral("Editor — notes"), QRect(10, 20, 41, 41)},
        {4, QRectF(-50, 100, 100, 100), QString(), QRect(-50, 100, 100, 100)},
    };
    EXPECT_EQ(windows, expected);
}

TEST(CaptureServiceCuts, AreaIsCutAtTheFrozenImagesScale)
{
    QImage frozen(200, 100, QImage::Format_RGB32);
    frozen.fill(Qt::black);
    frozen.setPixelColor(21, 11, Qt::red);

    // At scale 2 the origin becomes 21, 11, where the red pixel lies, and 20.6 × 10.4 becomes 41.2
    // × 20.8, truncated to 41 × 20.
    const QImage area = CaptureService::cutArea(frozen, QRectF(10.5, 5.5, 20.6, 10.4), 2);

    EXPECT_EQ(area.size(), QSize(41, 20));
    EXPECT_EQ(area.pixelColor(0, 0), QColor(Qt::red));
    // Starts at pixel 180, 80 and is clipped to the 20 × 20 that remain. The next one starts at
    // 200, past the last column, and throws.
    EXPECT_EQ(CaptureService::cutArea(frozen, QRectF(90, 40, 50, 50), 2).size(), QSize(20, 20));
    EXPECT_THROW(CaptureService::cutArea(frozen, QRectF(100, 0, 10, 10), 2), CaptureError);
}

TEST(CaptureServiceCuts, WindowIsItsFrameInTheFrozenImage)
{
    QImage frozen(200, 100, QImage::Format_RGB32);
    frozen.fill(Qt::black);
    frozen.setPixelColor(0, 30, Qt::red);

    // The frame is in pixels already, so no scale is given. The 20 columns left of the image are
    // lost: 60 - 20 = 40, and the red pixel of column 0 comes first.
    const QImage window = CaptureService::cutWindow(frozen, QRect(-20, 30, 60, 50));

    EXPECT_EQ(window.size(), QSize(40, 50));
    EXPECT_EQ(window.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_THROW(CaptureService::cutWindow(frozen, QRect(200, 0, 10, 10)), CaptureError);
}
