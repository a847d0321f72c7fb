// Captures from the request to the stored file on a real display, driven by another program's
// pointer and keys (xdotool), with a recording preview and the test's temporary home.

#include "OverlayTesting.h"
#include "Support/ApplicationSettings.h"
#include "Support/ReadClipboard.h"
#include "Support/RecordingPreview.h"
#include "Support/ShownWindows.h"
#include "Support/X11TestClient.h"
#include "Tarnel/Capture/CaptureCoordinator.h"
#include "Tarnel/Capture/CaptureOverlayPanel.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/WindowLister.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"
#include "Tarnel/Storage/FileService.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <set>

namespace {

// The colours are written with full alpha, because pixel() reports opaque pixels that way and the
// comparisons are exact.
constexpr QRgb blue = 0xff0000ff;
constexpr QRgb red = 0xffff0000;
constexpr QRgb yellow = 0xffffff00;

QScreen* screen()
{
    return QGuiApplication::primaryScreen();
}

// Reads back one pixel of what the display really shows, whichever program drew it; window 0
// stands for the whole desktop.
QRgb onScreen(const QPoint& point)
{
    return screen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixel(0, 0);
}

// The coordinator of the whole process, not one per test, so a capture left running would reach
// into the next test. SetUp and TearDown both check that it is idle.
CaptureCoordinator& coordinator()
{
    return CaptureCoordinator::shared();
}

std::vector<CaptureOverlayPanel*> overlays()
{
    return shownWindows<CaptureOverlayPanel>();
}

// Runs xdotool with the arguments while this program keeps answering the display.
void xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // Runs the event loop instead of blocking on the process: the overlay that receives the
    // pointer and keys lives in this program and has to handle them meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

void clickAt(const QPoint& point)
{
    xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

QStringList pictures()
{
    return QDir(FileService::shared().saveDirectory()).entryList({QStringLiteral("*.png")}, QDir::Files);
}

// A preview whose panel is on screen until the capture dismisses it.
class PreviewWithPanel : public RecordingPreview
{
public:
    using RecordingPreview::RecordingPreview;

    // Hides the panel at once, whatever the animation flag says, so the screen can settle without
    // it.
    void dismiss(bool animated) override
    {
        RecordingPreview::dismiss(animated);
        panel.hide();
    }

    // Filled with one colour, so a single pixel tells whether the panel is on screen.
    class FilledPanel : public QuickPreviewPanel
    {
    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(red)); }
    };
    FilledPanel panel;
};

class CaptureCoordinatorX11Test : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }

    void SetUp() override
    {
        QSettings().clear();
        QuickPreview::setShared(&preview);
        ASSERT_TRUE(client.waitForWindowManager());
        ASSERT_FALSE(coordinator().isCapturing());
    }

    void TearDown() override
    {
        // Taken back first, so a capture that ends during the wait below no longer reaches this
        // test's preview.
        QuickPreview::setShared(nullptr);
        // Whatever a failed test left running ends here, so the next test starts idle.
        if (!overlays().empty())
            xdotool({"key", "Escape"});
        EXPECT_TRUE(QTest::qWaitFor([] { return !coordinator().isCapturing(); }, 5000));
    }

    // Waits until the overlay is on screen and holds the keyboard.
    ::testing::AssertionResult overlayIsUp()
    {
        const bool up = QTest::qWaitFor(
            [&] {
                const std::vector<CaptureOverlayPanel*> shown = overlays();
                // Being visible to Qt is not enough: the display must have exposed the window and
                // the keyboard must be grabbed, or the keys sent next could go elsewhere.
                return shown.size() == 1 && shown.front()->windowHandle()->isExposed() &&
                       client.keyboardIsHeld();
            },
            5000);
        return up ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no overlay came up";
    }

    // Waits until the capture has ended and left nothing behind.
    ::testing::AssertionResult endedCleanly()
    {
        if (!QTest::qWaitFor([] { return !coordinator().isCapturing() && overlays().empty(); }, 5000))
            return ::testing::AssertionFailure() << "the capture is still running";
        // Asked through the test client, because a grab left behind would keep the keys from every
        // other program.
        if (client.keyboardIsHeld())
            return ::testing::AssertionFailure() << "the keyboard is still grabbed";
        return ::testing::AssertionSuccess();
    }

    bool waitForHandOff()
    {
        // The log entry marks the end of the hand-off, so the preview's file path can be read once
        // this returns true.
        return QTest::qWaitFor([&] { return log.contains("show Saved and copied to clipboard"); }, 10000);
    }

    X11TestClient client;
    CallLog log;
    PreviewWithPanel preview{log};
};

} // namespace

TEST_F(CaptureCoordinatorX11Test, DraggedAreaIsStoredWithTheScreensPixelsAndCopied)
{
    // With override-redirect the window manager leaves the windows alone, so they lie exactly at
    // these places without decorations.
    client.createWindow({.rect = QRect(50, 50, 200, 200), .colour = blue, .overrideRedirect = true});
    client.createWindow({.rect = QRect(300, 200, 300, 300), .colour = yellow, .overrideRedirect = true});
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return screen()->grabWindow(0, 350, 250, 1, 1).toImage().pixel(0, 0) == yellow; }));
    // Taken before the capture starts, so it holds the screen without the overlay and its dimming.
    const QImage expected = screen()->grabWindow(0, 100, 100, 300, 200).toImage();

    coordinator().start(CaptureMode::Area);
    ASSERT_TRUE(overlayIsUp());
    EXPECT_EQ(overlays().front()->geometry(), screen()->geometry());
    // Both end points count: 100 to 399 is 300 wide and 100 to 299 is 200 high, the same rectangle
    // as the expected picture.
    xdotool({"mousemove", "100", "100", "mousedown", "1", "mousemove", "399", "299", "mouseup", "1"});

    ASSERT_TRUE(waitForHandOff());
    EXPECT_TRUE(endedCleanly());
    const QImage stored(preview.shownFilePath);
    ASSERT_EQ(stored.size(), QSize(300, 200));
    // Images in different formats do not compare as equal, and a PNG may load in another format
    // than the grab, so both are converted first.
    EXPECT_EQ(stored.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    const QImage pasted = QImage::fromData(readClipboard(QStringLiteral("image/png")), "PNG");
    EXPECT_EQ(pasted.size(), QSize(300, 200));
}

// Every frame the screen shows from the request on is the screen as it was, or all of it dimmed:
// never a blank, black or half-drawn overlay. Looked at away from the crosshair and the hint.
TEST_F(CaptureCoordinatorX11Test, OverlaysFirstFrameIsTheFrozenScreenDimmed)
{
    const QRect whole = screen()->geometry();
    client.createWindow({.rect = whole, .colour = blue, .overrideRedirect = true});
    const QPoint pointer(100, 100);
    // A known pointer position keeps the crosshair off the probes. On a 1920 × 1080 screen they
    // start at (120, 270) and step by 240 and 180, clear of the lines through (100, 100).
    QCursor::setPos(pointer);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QCursor::pos() == pointer && onScreen(whole.center()) == blue; }));
    std::vector<QPoint> probes;
    for (int x = whole.width() / 16; x < whole.width(); x += whole.width() / 8) {
        for (int y = whole.height() / 4; y < whole.height(); y += whole.height() / 6)
            probes.push_back(QPoint(x, y));
    }
    for (const auto& [mode, dimming] : {std::pair{CaptureMode::Area, 0.25}, {CaptureMode::Window, 0.2}}) {
        const QColor dimmedBlue = OverlayTesting::dimmed(QColor(blue), dimming);
        // Gathers colours that are neither the plain blue nor its dimmed form, over all the frames
        // looked at.
        std::set<QRgb> strange;
        coordinator().start(mode);
        // The wait doubles as the observer: each time the condition is tried, it grabs a frame and
        // notes strange colours, until one frame is dimmed at every probe.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QImage frame = screen()->grabWindow(0).toImage();
                bool allDimmed = true;
                for (const QPoint& probe : probes) {
                    const QColor shown = frame.pixelColor(probe);
                    const bool dimmed = OverlayTesting::near(shown, dimmedBlue, 1);
                    if (!dimmed && shown != QColor(blue))
                        strange.insert(shown.rgb());
                    allDimmed = allDimmed && dimmed;
                }
                return allDimmed;
            },
            5000));
        // The text after the check is evaluated only when it fails, so the set is not empty when
        // its first element is read.
        EXPECT_TRUE(strange.empty()) << "a frame showed " << std::hex << *strange.begin();
        xdotool({"key", "Escape"});
        EXPECT_TRUE(endedCleanly());
    }
}

TEST_F(CaptureCoordinatorX11Test, EscAndSmallDragsEndTheSelectionSilently)
{
    const QStringList before = pictures();

    coordinator().start(CaptureMode::Area);
    ASSERT_TRUE(overlayIsUp());
    // The second request is ignored while a selection is open, so there is still one overlay and
    // no further dismissal in the log.
    coordinator().start(CaptureMode::Area);
    EXPECT_EQ(overlays().size(), 1u);
    xdotool({"key", "Escape"});
    EXPECT_TRUE(endedCleanly());

    coordinator().start(CaptureMode::Area);
    ASSERT_TRUE(overlayIsUp());
    // From 500 to 509 the drag is 10 wide, though 61 high: one short side is enough to end the
    // selection without a picture.
    xdotool({"mousemove", "500", "500", "mousedown", "1", "mousemove", "509", "560", "mouseup", "1"});
    EXPECT_TRUE(endedCleanly());

    EXPECT_EQ(pictures(), before);
    EXPECT_EQ(log, (CallLog{"dismiss", "dismiss"}));
}

TEST_F(CaptureCoordinatorX11Test, FullScreenLeavesOutTheDismissedPreview)
{
    client.createWindow({.rect = QRect(400, 300, 300, 300), .colour = blue, .overrideRedirect = true});
    // The two windows come from two connections: the panel must map after the blue window, or a
    // busy server can stack the blue one above it.
    ASSERT_TRUE(QTest::qWaitFor([] { return onScreen({500, 400}) == blue; }));
    // The panel covers x 450 to 549 and y 350 to 449, inside the blue window. The point (500, 400)
    // lies in both, so blue in the stored picture proves that the panel was gone.
    preview.panel.setGeometry(450, 350, 100, 100);
    preview.panel.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return onScreen({500, 400}) == red; }));

    coordinator().start(CaptureMode::FullScreen);

    ASSERT_TRUE(waitForHandOff());
    EXPECT_TRUE(endedCleanly());
    EXPECT_FALSE(preview.panel.isVisible());
    const QImage stored(preview.shownFilePath);
    EXPECT_EQ(stored.size(), screen()->geometry().size() * screen()->devicePixelRatio());
    EXPECT_EQ(stored.pixel(500, 400), blue);
}

TEST_F(CaptureCoordinatorX11Test, PickedWindowIsItsFrameFromTheFrozenScreen)
{
    // This window is managed, so the window manager may move or decorate it. Its frame is
    // therefore read from the lister, not taken from the requested rectangle.
    const quint32 window =
        client.createWindow({.rect = QRect(300, 200, 400, 300), .colour = blue, .title = "Target"});
    WindowLister& lister = Backends::windowLister();
    QRect frame;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const WindowLister::Window& listed : lister.windows()) {
                if (listed.id == window)
                    frame = listed.frame;
            }
            return frame.isValid() && screen()->grabWindow(0, 500, 350, 1, 1).toImage().pixel(0, 0) == blue;
        },
        5000));

    coordinator().start(CaptureMode::Window);
    ASSERT_TRUE(overlayIsUp());
    // A click outside the target must leave the picker open.
    clickAt(QPoint(1500, 900));
    // Nothing is expected to change, so there is no state to wait for; the pause gives the click
    // time to arrive.
    QTest::qWait(100);
    EXPECT_EQ(overlays().size(), 1u);
    clickAt(QPoint(500, 350));

    ASSERT_TRUE(waitForHandOff());
    EXPECT_TRUE(endedCleanly());
    const QImage stored(preview.shownFilePath);
    // The picture has the size of the listed frame, which can be larger than the 400 × 300 asked
    // for.
    EXPECT_EQ(stored.size(), frame.size());
    // Subtracting the frame's corner turns the screen point into a point of the stored picture.
    EXPECT_EQ(stored.pixel(QPoint(500, 350) - frame.topLeft()), blue);
}

TEST_F(CaptureCoordinatorX11Test, EscLeavesTheWindowPicker)
{
    coordinator().start(CaptureMode::Window);
    ASSERT_TRUE(overlayIsUp());

    xdotool({"key", "Escape"});

    EXPECT_TRUE(endedCleanly());
    EXPECT_EQ(log, CallLog{"dismiss"});
}

TEST_F(CaptureCoordinatorX11Test, KeyboardHeldByAnotherProgramCancelsTheSelectionAndSaysSo)
{
    // Held through the test client's connection, so the overlay's own attempt to take the keyboard
    // fails.
    ASSERT_TRUE(client.grabKeyboard());

    coordinator().start(CaptureMode::Area);

    EXPECT_TRUE(QTest::qWaitFor([] { return !coordinator().isCapturing() && overlays().empty(); }, 5000));
    // Released before the next check, which would otherwise report the client's own grab as one
    // left behind.
    client.ungrabKeyboard();
    EXPECT_TRUE(endedCleanly());
    EXPECT_TRUE(log.contains("message Capture cancelled: another program is holding the keyboard."));
}

TEST_F(CaptureCoordinatorX11Test, RemovedScreenCancelsItsOverlay)
{
    coordinator().start(CaptureMode::Area);
    ASSERT_TRUE(overlayIsUp());

    // Only the signal is sent; the screen itself stays, so the display can still be used by what
    // follows.
    Q_EMIT qGuiApp->screenRemoved(screen());

    EXPECT_TRUE(endedCleanly());
}
