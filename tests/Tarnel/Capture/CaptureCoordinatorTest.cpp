#include "Tarnel/Capture/CaptureCoordinator.h"

#include "OverlayTesting.h"
#include "Support/ApplicationSettings.h"
#include "Support/FakeAppLauncher.h"
#include "Support/FakeGlobalHotkeys.h"
#include "Support/FakeScreenCaptureAccess.h"
#include "Support/FakeScreenGrabber.h"
#include "Support/FakeWindowLister.h"
#include "Support/RecordingPreview.h"
#include "Support/ShownWindows.h"
#include "Tarnel/App/ScreenPermission.h"
#include "Tarnel/Capture/CaptureOverlayPanel.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Capture/FrozenScreenView.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QScreen* screen()
{
    return QGuiApplication::primaryScreen();
}

QSize screenPixels()
{
    return screen()->geometry().size() * screen()->devicePixelRatio();
}

// The view of the one overlay on screen; null when there is none.
FrozenScreenView* shownOverlayView()
{
    const std::vector<CaptureOverlayPanel*> panels = shownWindows<CaptureOverlayPanel>();
    return panels.size() == 1 ? panels.front()->findChild<FrozenScreenView*>() : nullptr;
}

QStringList buttonTexts(const QMessageBox& alert)
{
    QStringList texts;
    for (const QAbstractButton* button : alert.buttons())
        texts << button->text();
    return texts;
}

// Also notes whether a capture was still running when the hand-off showed the preview.
class PreviewOfCoordinator : public RecordingPreview
{
public:
    using RecordingPreview::RecordingPreview;

    void show(Screenshot& screenshot, const QImage& image, QScreen* screen, const QString& caption) override
    {
        RecordingPreview::show(screenshot, image, screen, caption);
        capturingWhenShown = coordinator && coordinator->isCapturing();
    }

    const CaptureCoordinator* coordinator = nullptr;
    bool capturingWhenShown = false;
};

class CaptureCoordinatorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }

    void SetUp() override
    {
        QSettings().clear();
        preview.coordinator = &coordinator;
        QuickPreview::setShared(&preview);
    }

    void TearDown() override { QuickPreview::setShared(nullptr); }

    static std::size_t libraryCount() { return ScreenshotStore::shared().mainContext().fetchAll().size(); }

    FakeScreenGrabber grabber;
    FakeWindowLister lister;
    CaptureService service{grabber, lister};
    FakeScreenCaptureAccess access;
    CaptureCoordinator coordinator{service, access};
    CallLog log;
    PreviewOfCoordinator preview{log};
};

} // namespace

TEST_F(CaptureCoordinatorTest, FullScreenDismissesThePreviewThenHandsTheScreenOff)
{
    const std::size_t before = libraryCount();

    coordinator.start(CaptureMode::FullScreen);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    EXPECT_EQ(log, (CallLog{"dismiss", "show Saved and copied to clipboard"}));
    EXPECT_EQ(grabber.grabbed, std::vector<QRect>{QRect(QPoint(), screenPixels())});
    EXPECT_EQ(preview.shownImage.size(), screenPixels());
    EXPECT_EQ(preview.screen, screen());
    EXPECT_FALSE(preview.capturingWhenShown);
    EXPECT_EQ(libraryCount(), before + 1);
}

TEST_F(CaptureCoordinatorTest, RequestsWhileCapturingAreIgnored)
{
    // Something of ours has just left the screen, so the grab waits for the screen to settle.
    service.noteWindowLeftScreen();

    coordinator.start(CaptureMode::FullScreen);
    ASSERT_TRUE(coordinator.isCapturing());
    coordinator.start(CaptureMode::FullScreen);
    coordinator.start(CaptureMode::Area);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    EXPECT_EQ(grabber.grabbed.size(), 1u);
    EXPECT_EQ(log, (CallLog{"dismiss", "show Saved and copied to clipboard"}));
}

TEST_F(CaptureCoordinatorTest, FailedGrabShowsTheReasonAndTheNextCaptureWorks)
{
    struct Case
    {
        CaptureMode mode;
        std::optional<QString> failure;
        bool available;
        QString message;
    };
    const Case cases[] = {
        {CaptureMode::FullScreen, QStringLiteral("The display refused."), true,
         QStringLiteral("Capture failed: The display refused.")},
        {CaptureMode::FullScreen, std::nullopt, false,
         QStringLiteral("Capture failed: No display was available to capture.")},
        {CaptureMode::Area, QStringLiteral("The display refused."), true,
         QStringLiteral("Capture failed: The display refused.")},
        {CaptureMode::Window, std::nullopt, false,
         QStringLiteral("Capture failed: No display was available to capture.")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(rawValue(row.mode).toStdString());
        log.clear();
        grabber.failure = row.failure;
        grabber.available = row.available;
        const std::size_t before = libraryCount();

        coordinator.start(row.mode);

        EXPECT_FALSE(coordinator.isCapturing());
        EXPECT_EQ(log, (CallLog{"dismiss", "message " + row.message}));
        EXPECT_EQ(preview.screen, screen());
        EXPECT_EQ(libraryCount(), before);
        EXPECT_TRUE(shownWindows<CaptureOverlayPanel>().empty());

        grabber.failure.reset();
        grabber.available = true;
        log.clear();
        coordinator.start(CaptureMode::FullScreen);
        EXPECT_FALSE(coordinator.isCapturing());
        EXPECT_EQ(log, (CallLog{"dismiss", "show Saved and copied to clipboard"}));
    }
}

TEST_F(CaptureCoordinatorTest, RefusedAccessAsksEachTimeAndShowsOneAlert)
{
    access.granted = false;

    coordinator.start(CaptureMode::Area);
    coordinator.start(CaptureMode::FullScreen);

    EXPECT_EQ(access.requests, 2);
    EXPECT_FALSE(coordinator.isCapturing());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(grabber.grabbed.empty());
    const std::vector<QMessageBox*> alerts = shownWindows<QMessageBox>();
    ASSERT_EQ(alerts.size(), 1u);
    QPointer<QMessageBox> alert = alerts.front();
    EXPECT_EQ(alert->text(), QStringLiteral("Quillory needs Screen Recording access"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("Turn on Quillory in System Settings → Privacy & Security → Screen & System "
                             "Audio Recording, then quit and reopen Quillory."));
    EXPECT_EQ(buttonTexts(*alert), (QStringList{"Open System Settings", "Cancel"}));
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Open System Settings"));
    EXPECT_EQ(alert->windowModality(), Qt::ApplicationModal);

    alert->defaultButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return alert.isNull(); }, 2000));
    EXPECT_TRUE(shownWindows<QMessageBox>().empty());
}

TEST_F(CaptureCoordinatorTest, CapturesWhileThePermissionIsSimulatedMissing)
{
    qputenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION", "1");
    const auto unset = qScopeGuard([] { qunsetenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION"); });
    FakeAppLauncher launcher;
    HotkeyManager hotkeys(std::make_unique<FakeGlobalHotkeys>());
    const ScreenPermission permission(access, launcher, hotkeys);
    ASSERT_FALSE(permission.granted());

    coordinator.start(CaptureMode::FullScreen);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    EXPECT_EQ(log, (CallLog{"dismiss", "show Saved and copied to clipboard"}));
}

TEST_F(CaptureCoordinatorTest, GrabberThatSeesNoOtherWindowFailsEveryModeAtOnce)
{
    grabber.abilities.seesOtherWindows = false;
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        log.clear();

        coordinator.start(mode);

        EXPECT_FALSE(coordinator.isCapturing());
        EXPECT_EQ(log, (CallLog{"dismiss", "message Capture failed: No display was available to capture."}));
        EXPECT_TRUE(grabber.grabbed.empty());
        EXPECT_TRUE(shownWindows<CaptureOverlayPanel>().empty());
    }
}

// A grabber that leaves our overlay out needs no frozen screen: the overlay lies over the live
// screen and the grab follows the choice.
TEST_F(CaptureCoordinatorTest, OverTheLiveScreenTheAreaIsCutFromAGrabAfterTheOverlayGoes)
{
    grabber.abilities.leavesOutOwnWindows = true;
    bool overlayShownDuringGrab = true;
    grabber.duringGrab = [&] { overlayShownDuringGrab = !shownWindows<CaptureOverlayPanel>().empty(); };

    coordinator.start(CaptureMode::Area);
    FrozenScreenView* view = shownOverlayView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(grabber.grabbed.empty());
    EXPECT_TRUE(view->isOverLiveScreen());
    EXPECT_TRUE(view->window()->testAttribute(Qt::WA_TranslucentBackground));
    OverlayTesting::drag(*view, QPointF(100, 100), QPointF(300, 250));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    EXPECT_EQ(grabber.grabbed, std::vector<QRect>{QRect(QPoint(), screenPixels())});
    EXPECT_FALSE(overlayShownDuringGrab);
    EXPECT_EQ(log, (CallLog{"dismiss", "show Saved and copied to clipboard"}));
    EXPECT_EQ(preview.shownImage.size(), QSize(200, 150) * screen()->devicePixelRatio());
}

TEST_F(CaptureCoordinatorTest, PickedWindowIsGrabbedAloneWhenTheGrabberCan)
{
    grabber.abilities.grabsOneWindow = true;
    lister.frontToBack = {{.id = 7, .frame = QRect(50, 60, 300, 200), .label = QStringLiteral("Target")}};

    coordinator.start(CaptureMode::Window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownOverlayView() != nullptr; }, 2000));
    FrozenScreenView* view = shownOverlayView();
    EXPECT_FALSE(view->isOverLiveScreen());
    OverlayTesting::press(*view, QPointF(200, 150));
    OverlayTesting::release(*view, QPointF(200, 150));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    EXPECT_EQ(grabber.grabbedWindows, std::vector<quint32>{7});
    EXPECT_EQ(preview.shownImage.size(), QSize(64, 48));
}
