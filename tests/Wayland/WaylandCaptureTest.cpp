// Captures in a real Wayland session: a headless sway with Xwayland and the desktop portals,
// started by the test fixture. The interface runs on Xwayland, as the application does there, and
// the screen is read only through the portal; the session's own picture (grim) is the reference.

#include "QuilloryCore/QuilloryError.h"
#include "Support/ApplicationSettings.h"
#include "Support/FakeWindowLister.h"
#include "Support/RecordingPreview.h"
#include "Tarnel/Capture/CaptureCoordinator.h"
#include "Tarnel/Capture/CaptureOverlayPanel.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/PortalPermissionStore.h"
#include "Tarnel/Platform/PortalScreenCaptureAccess.h"
#include "Tarnel/Platform/PortalScreenGrabber.h"
#include "Tarnel/Platform/WaylandSession.h"
#include "Tarnel/QuickEdit/QuickPreviewController.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QString sessionTool(const QString& name)
{
    return QStringLiteral(QUILLORY_WAYLAND_TOOLS "/") + name;
}

// Runs a command inside the session (its variables, whatever the test process changed).
QByteArray inSession(const QStringList& command)
{
    QProcess process;
    process.start(sessionTool(QStringLiteral("wayland-session")),
                  QStringList{QStringLiteral("exec"), qEnvironmentVariable("WAYLAND_SESSION_DIR"), QStringLiteral("--")} +
                      command);
    process.waitForFinished(20000);
    return process.readAllStandardOutput();
}

// The compositor's own picture of the output.
QImage sessionPicture()
{
    return QImage::fromData(inSession({QStringLiteral("grim"), QStringLiteral("-")}), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

// A window whose every pixel tells where it lies, so that a shifted or scaled picture shows.
class PatternWindow final : public QWidget
{
public:
    static QRgb colourAt(int x, int y)
    {
        return qRgb(x % 256, y % 256, (x / 256 * 40 + y / 256 * 80) % 256);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 4)
            for (int x = 0; x < width(); x += 4)
                painter.fillRect(x, y, 4, 4, QColor(colourAt(x, y)));
    }
};

bool overlayShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* widget) {
        return qobject_cast<const CaptureOverlayPanel*>(widget) && widget->isVisible();
    });
}

class WaylandCaptureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }

    void SetUp() override
    {
        ASSERT_TRUE(WaylandSession::isActive());
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        pattern.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        pattern.setGeometry(QGuiApplication::primaryScreen()->geometry());
        pattern.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pattern));
        // Until the compositor shows it: a loaded machine may take a while.
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                const QImage shown = sessionPicture();
                return shown.width() > 1000 && shown.height() > 600 &&
                       shown.pixel(100, 100) == PatternWindow::colourAt(100, 100) &&
                       shown.pixel(1000, 600) == PatternWindow::colourAt(1000, 600);
            },
            20000));
    }

    // Captures show the application's own card until the returned guard takes it down.
    [[nodiscard]] static auto useTheRealCard()
    {
        QuickPreview::setShared(&QuickPreviewController::shared());
        return qScopeGuard([] {
            QuickPreview::shared().dismiss(false);
            QuickPreview::setShared(nullptr);
        });
    }

    static bool finishes(const QFuture<QImage>& future)
    {
        return QTest::qWaitFor([&] { return future.isFinished(); }, 15000);
    }

    PatternWindow pattern;
    PortalPermissionStore permissions{QDBusConnection::sessionBus(), {QString()}};
    PortalScreenGrabber grabber{QDBusConnection::sessionBus(), permissions, false};
    FakeWindowLister lister;
    CaptureService service{grabber, lister};
};

} // namespace

TEST_F(WaylandCaptureTest, FullScreenEqualsTheSessionsOwnPicture)
{
    const QFuture<QImage> capture = service.captureFullScreen(QGuiApplication::primaryScreen());
    ASSERT_TRUE(finishes(capture));
    const QImage expected = sessionPicture();

    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(capture.result().convertToFormat(QImage::Format_RGB32), expected);
}

TEST_F(WaylandCaptureTest, AreaDraggedOverTheOverlayIsCutFromTheDesktopsPicture)
{
    CallLog log;
    RecordingPreview preview(log);
    QuickPreview::setShared(&preview);
    const auto uninstall = qScopeGuard([] { QuickPreview::setShared(nullptr); });
    // Not yet known: the desktop is asked first, and the picture taken after its answer.
    QSettings().remove(QStringLiteral("screenCaptureAnswer"));
    PortalScreenCaptureAccess access(grabber, permissions);
    CaptureCoordinator coordinator(service, access);
    const QImage expected = sessionPicture().copy(100, 120, 321, 241);

    coordinator.start(CaptureMode::Area);
    ASSERT_TRUE(QTest::qWaitFor([] { return overlayShown(); }, 15000));
    QTest::qWait(300);
    inSession({sessionTool(QStringLiteral("wayland-session-input")), QStringLiteral("drag"), QStringLiteral("100"),
               QStringLiteral("120"), QStringLiteral("420"), QStringLiteral("360")});

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 15000));
    EXPECT_EQ(log, (CallLog{"dismiss", "show Saved and copied to clipboard"}));
    EXPECT_EQ(preview.shownImage.convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_EQ(access.status(), ScreenCaptureAccess::Status::Granted);
}

TEST_F(WaylandCaptureTest, CardShowsInTheBottomRightCorner)
{
    const auto uninstall = useTheRealCard();
    PortalScreenCaptureAccess access(grabber, permissions);
    CaptureCoordinator coordinator(service, access);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage before = sessionPicture();

    coordinator.start(CaptureMode::FullScreen);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 15000));
    QuickPreviewPanel* card = QuickPreviewController::shared().panel();
    ASSERT_NE(card, nullptr);
    // The card rises into place.
    QTest::qWait(1000);
    const QRect available = screen->availableGeometry();
    const QRect frame = card->frameGeometry();
    EXPECT_LT(available.right() - frame.right(), 60);
    EXPECT_LT(available.bottom() - frame.bottom(), 60);
    EXPECT_GT(frame.left(), available.center().x());
    const QImage after = sessionPicture();
    EXPECT_NE(after.pixel(frame.center()), before.pixel(frame.center()))
        << "the compositor does not show the card where Qt put it";
}

// The card of one capture never shows in the next, however soon that one starts.
TEST_F(WaylandCaptureTest, ACaptureStartedWhileTheCardShowsLeavesItOut)
{
    const auto uninstall = useTheRealCard();
    PortalScreenCaptureAccess access(grabber, permissions);
    CaptureCoordinator coordinator(service, access);
    const QImage before = sessionPicture();
    coordinator.start(CaptureMode::FullScreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 15000));
    QuickPreviewPanel* card = QuickPreviewController::shared().panel();
    ASSERT_NE(card, nullptr);
    QTest::qWait(1000);
    const QPoint inCard = card->frameGeometry().center();
    ASSERT_NE(sessionPicture().pixel(inCard), before.pixel(inCard));

    const QFuture<QImage> capture = service.captureFullScreen(QGuiApplication::primaryScreen());

    ASSERT_TRUE(finishes(capture));
    EXPECT_EQ(capture.result().pixel(inCard), before.pixel(inCard));
}
