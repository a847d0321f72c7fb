/*
 * Runs captures from the request to the preview hand-off with fakes for the grabber, window list
 * and screen access, so no real display content is needed. The coordinator asks for access, has
 * the service grab or show an overlay, and ends in a recording preview, whose calls land in the
 * shared log that the tests compare. The first fixture has a grabber that answers at once; the
 * derived one stands for a desktop that answers later through a promise, which the test fulfils,
 * cancels or fails by hand. Captures may end after start() has returned, so tests run the event
 * loop until the coordinator is idle.
 */
#include "Tarnel/Capture/CaptureCoordinator.h"

#include "OverlayTesting.h"
#include "QuilloryCore/QuilloryError.h"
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
#include "Tarnel/Capture/SelectionView.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"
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

// Screen geometry is in device-independent units; multiplied by the ratio it gives the pixels a
// full grab has. At a ratio of 2, 800 × 600 becomes 1600 × 1200.
QSize screenPixels()
{
    return screen()->geometry().size() * screen()->devicePixelRatio();
}

// The view of the one overlay on screen; null when there is none.
FrozenScreenView* shownOverlayView()
{
    const std::vector<CaptureOverlayPanel*> panels = shownWindows<CaptureOverlayPanel>();
    // More than one overlay gives null as well, so a view returned here also proves that the
    // overlay is the only one.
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

    // The state is read during the call itself, since afterwards the test could no longer tell
    // whether the capture ended before or after the preview was shown.
    void show(Screenshot& screenshot, const QImage& image, QScreen* screen, const QString& caption) override
    {
        RecordingPreview::show(screenshot, image, screen, caption);
        capturingWhenShown = coordinator && coordinator->isCapturing();
    }

    // Not owned. While it is null, the hand-off is noted as not capturing.
    const CaptureCoordinator* coordinator = nullptr;
    bool capturingWhenShown = false;
};

class CaptureCoordinatorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }

    void SetUp() override
    {
        // Settings persist between tests in this process, so each test starts from empty ones.
        QSettings().clear();
        preview.coordinator = &coordinator;
        // The shared preview is a plain pointer to a member of this fixture, so TearDown has to
        // take it back before the fixture is destroyed.
        QuickPreview::setShared(&preview);
    }

    void TearDown() override { QuickPreview::setShared(nullptr); }

    // The store is shared and keeps what earlier captures added, so tests compare the count before
    // and after instead of expecting a fixed number.
    static std::size_t libraryCount() { return ScreenshotStore::shared().mainContext().fetchAll().size(); }

    // The order of these members matters: the service is built from the grabber and lister, the
    // coordinator from the service and access, and the preview from the log. Members are destroyed
    // in reverse, so the users go before what they use.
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
    // Exactly one grab, covering the whole screen in pixels from its top left corner.
    EXPECT_EQ(grabber.grabbed, std::vector<QRect>{QRect(QPoint(), screenPixels())});
    EXPECT_EQ(preview.shownImage.size(), screenPixels());
    EXPECT_EQ(preview.screen, screen());
    // The coordinator is already idle when the preview appears, so a new capture requested from
    // there would not be ignored as a repeat.
    EXPECT_FALSE(preview.capturingWhenShown);
    EXPECT_EQ(libraryCount(), before + 1);
}

TEST_F(CaptureCoordinatorTest, RequestsWhileCapturingAreIgnored)
{
    // Something of ours has just left the screen, so the grab waits for the screen to settle.
    service.noteWindowLeftScreen();

    coordinator.start(CaptureMode::FullScreen);
    // Without the wait for the screen to settle, a full screen capture can finish inside start(),
    // and there would be nothing for the next requests to run into.
    ASSERT_TRUE(coordinator.isCapturing());
    coordinator.start(CaptureMode::FullScreen);
    coordinator.start(CaptureMode::Area);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    EXPECT_EQ(grabber.grabbed.size(), 1u);
    // A single "dismiss" shows that ignored requests do not touch the preview either.
    EXPECT_EQ(log, (CallLog{"dismiss", "show Saved and copied to clipboard"}));
}

TEST_F(CaptureCoordinatorTest, FailedGrabShowsTheReasonAndTheNextCaptureWorks)
{
    struct Case
    {
        CaptureMode mode;
        // The text the grabber fails with; empty when the row is about a missing display instead.
        std::optional<QString> failure;
        bool available;
        QString message;
    };
    // Area and Window fail here just as FullScreen does, because they need a picture of the screen
    // before their overlay can open.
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
        // The fixture serves all rows, so the log, the failure and the availability are set anew
        // for each one.
        log.clear();
        grabber.failure = row.failure;
        grabber.available = row.available;
        const std::size_t before = libraryCount();

        coordinator.start(row.mode);

        // Checked without running the event loop: the failure has ended the capture before start()
        // returns.
        EXPECT_FALSE(coordinator.isCapturing());
        EXPECT_EQ(log, (CallLog{"dismiss", "message " + row.message}));
        EXPECT_EQ(preview.screen, screen());
        // A failed grab adds nothing to the library.
        EXPECT_EQ(libraryCount(), before);
        EXPECT_TRUE(shownWindows<CaptureOverlayPanel>().empty());

        // With the grabber working again, a second capture has to go through, which shows that the
        // failure left the coordinator ready.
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

    // The second request asks for access again but does not stack a second alert on the first.
    EXPECT_EQ(access.requests, 2);
    EXPECT_FALSE(coordinator.isCapturing());
    // Access is settled before anything else happens: the preview is not dismissed and nothing is
    // grabbed.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(grabber.grabbed.empty());
    const std::vector<QMessageBox*> alerts = shownWindows<QMessageBox>();
    ASSERT_EQ(alerts.size(), 1u);
    // Turns null when the alert is deleted, which is how the end of the test sees that closing it
    // also frees it.
    QPointer<QMessageBox> alert = alerts.front();
    EXPECT_EQ(alert->text(), QStringLiteral("Quillory needs permission to take screenshots"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("If you refused, choose Ask Again, then Allow when your desktop asks."));
    EXPECT_EQ(buttonTexts(*alert), (QStringList{"Ask Again", "Cancel"}));
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Ask Again"));
    EXPECT_EQ(alert->windowModality(), Qt::ApplicationModal);
    // Showing the alert does not ask again by itself; only its button does.
    EXPECT_EQ(access.askedAgain, 0);

    alert->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return alert.isNull(); }, 2000));
}

TEST_F(CaptureCoordinatorTest, ThePermissionAlertAsksAgainOrCloses)
{
    for (const char* button : {"Ask Again", "Cancel"}) {
        SCOPED_TRACE(button);
        access.granted = false;
        // Set back to zero so each round counts only its own press.
        access.askedAgain = 0;
        coordinator.start(CaptureMode::FullScreen);
        ASSERT_EQ(shownWindows<QMessageBox>().size(), 1u);
        QPointer<QMessageBox> alert = shownWindows<QMessageBox>().front();

        for (QAbstractButton* shown : alert->buttons()) {
            if (shown->text() == QLatin1String(button))
                shown->click();
        }

        // The conversion to std::string makes this compare the text; two plain character pointers
        // would be compared by address.
        EXPECT_EQ(access.askedAgain, button == std::string("Ask Again") ? 1 : 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return alert.isNull(); }, 2000));
        EXPECT_TRUE(shownWindows<QMessageBox>().empty());
    }
}

TEST_F(CaptureCoordinatorTest, CapturesWhileThePermissionIsSimulatedMissing)
{
    qputenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION", "1");
    // Removes the variable on every way out of the test, including a failed assertion, so later
    // tests do not see a missing permission.
    const auto unset = qScopeGuard([] { qunsetenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION"); });
    FakeAppLauncher launcher;
    HotkeyManager hotkeys(std::make_unique<FakeGlobalHotkeys>());
    const ScreenPermission permission(access, launcher, hotkeys);
    // Shows that the simulation is in force. The coordinator does not use this object; it asks the
    // access fake, which still grants, and so the capture below goes through.
    ASSERT_FALSE(permission.granted());

    coordinator.start(CaptureMode::FullScreen);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    EXPECT_EQ(log, (CallLog{"dismiss", "show Saved and copied to clipboard"}));
}

TEST_F(CaptureCoordinatorTest, GrabberThatSeesNoOtherWindowFailsEveryModeAtOnce)
{
    // With this ability off, every mode fails before a grab is tried or an overlay opened, with
    // the same message as a missing display.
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
    // Starts as true, so the check below also fails if the grab hook never runs.
    bool overlayShownDuringGrab = true;
    // Looks at the windows at the moment of the grab; by the end of the capture the overlay would
    // be gone in any case.
    grabber.duringGrab = [&] { overlayShownDuringGrab = !shownWindows<CaptureOverlayPanel>().empty(); };

    coordinator.start(CaptureMode::Area);
    FrozenScreenView* view = shownOverlayView();
    ASSERT_NE(view, nullptr);
    // Nothing has been grabbed while the overlay is up, unlike the frozen way, where the picture
    // comes first.
    EXPECT_TRUE(grabber.grabbed.empty());
    EXPECT_TRUE(view->isOverLiveScreen());
    EXPECT_TRUE(view->window()->testAttribute(Qt::WA_TranslucentBackground));
    // Both end points belong to the area: 100 to 299 is 200 wide and 100 to 249 is 150 high, in
    // device-independent units.
    OverlayTesting::drag(*view, QPointF(100, 100), QPointF(299, 249));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    // The grab still takes the whole screen; the chosen area is cut from it afterwards.
    EXPECT_EQ(grabber.grabbed, std::vector<QRect>{QRect(QPoint(), screenPixels())});
    EXPECT_FALSE(overlayShownDuringGrab);
    EXPECT_EQ(log, (CallLog{"dismiss", "show Saved and copied to clipboard"}));
    EXPECT_EQ(preview.shownImage.size(), QSize(200, 150) * screen()->devicePixelRatio());
}

TEST_F(CaptureCoordinatorTest, PickedWindowIsGrabbedAloneWhenTheGrabberCan)
{
    grabber.abilities.grabsOneWindow = true;
    // The frame spans x 50 to 349 and y 60 to 259, so the press at (200, 150) falls inside it and
    // picks window 7.
    lister.frontToBack = {{.id = 7, .frame = QRect(50, 60, 300, 200), .label = QStringLiteral("Target")}};

    coordinator.start(CaptureMode::Window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownOverlayView() != nullptr; }, 2000));
    FrozenScreenView* view = shownOverlayView();
    // The choice is still made over a frozen picture, though the stored image comes from a
    // separate grab of the window.
    EXPECT_FALSE(view->isOverLiveScreen());
    OverlayTesting::press(*view, QPointF(200, 150));
    OverlayTesting::release(*view, QPointF(200, 150));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    EXPECT_EQ(grabber.grabbedWindows, std::vector<quint32>{7});
    // This is not the frame's 300 × 200, so the image came from the one-window grab and was not
    // cut out of the frozen screen.
    EXPECT_EQ(preview.shownImage.size(), QSize(64, 48));
}

// The desktop (a Wayland portal) answers later with a picture of the whole desktop, and lists no
// windows.
class CaptureCoordinatorDesktopTest : public CaptureCoordinatorTest
{
protected:
    void SetUp() override
    {
        CaptureCoordinatorTest::SetUp();
        // Replaces the whole set of abilities, so those not named here fall back to their
        // defaults.
        grabber.abilities = {.seesOtherWindows = true, .listsWindows = false, .answersLater = true};
        access.asks = true;
        access.undecided = true;
    }

    // A call still waiting for the desktop is cancelled while those waiting on it are still there.
    void TearDown() override
    {
        // Destroying an unfinished QPromise cancels its future. The events processed next deliver
        // that cancellation while the coordinator and the preview still exist.
        grabber.desktopGrabs.clear();
        QCoreApplication::processEvents();
        CaptureCoordinatorTest::TearDown();
    }

    // Answers the last call with the desktop's picture: the primary screen's pixels, in one colour.
    void answer(const QColor& colour = Qt::darkCyan)
    {
        ASSERT_FALSE(grabber.desktopGrabs.empty());
        QImage desktop(screenPixels(), QImage::Format_RGB32);
        desktop.fill(colour);
        // Each entry pairs the flag for letting the desktop choose a window with the promise for
        // the picture. The last entry belongs to the latest request.
        QPromise<QImage>& promise = *grabber.desktopGrabs.back().second;
        promise.addResult(desktop);
        // Finishing comes after adding the picture, because a finished promise takes no more
        // results.
        promise.finish();
    }
};

TEST_F(CaptureCoordinatorDesktopTest, FullScreenWaitsForTheDesktopWithOurPanelsHidden)
{
    // Stands for a panel of our own that is open when the capture is requested; it has to stay out
    // of the desktop's picture and come back afterwards.
    QuickPreviewPanel card;
    card.show();

    coordinator.start(CaptureMode::FullScreen);

    EXPECT_TRUE(card.isHidden());
    // The request may reach the desktop only after start() has returned, so it is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grabber.desktopGrabs.size() == 1; }, 2000));
    EXPECT_FALSE(grabber.desktopGrabs[0].first);
    EXPECT_TRUE(coordinator.isCapturing());
    EXPECT_TRUE(card.isHidden());
    answer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(log, (CallLog{"dismiss", "show Saved and copied to clipboard"}));
    EXPECT_EQ(preview.shownImage.size(), screenPixels());
    EXPECT_EQ(preview.shownImage.pixelColor(0, 0), QColor(Qt::darkCyan));
    // The picture came through the promise alone; the grabber's immediate way was not used.
    EXPECT_TRUE(grabber.grabbed.empty());
}

TEST_F(CaptureCoordinatorDesktopTest, AreaIsSelectedOverTheDesktopsPicture)
{
    coordinator.start(CaptureMode::Area);
    // There is nothing to select on until the desktop has answered, so no overlay is shown yet.
    EXPECT_EQ(shownOverlayView(), nullptr);
    answer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownOverlayView() != nullptr; }, 2000));
    FrozenScreenView* view = shownOverlayView();
    EXPECT_FALSE(view->isOverLiveScreen());
    OverlayTesting::drag(*view, QPointF(100, 100), QPointF(299, 249));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    EXPECT_EQ(preview.shownImage.size(), QSize(200, 150) * screen()->devicePixelRatio());
    // The area is cut from the picture already received, without asking the desktop a second time.
    EXPECT_EQ(grabber.desktopGrabs.size(), 1u);
}

TEST_F(CaptureCoordinatorDesktopTest, WindowIsChosenInTheDesktopsDialogWhereItHasOne)
{
    grabber.abilities.desktopChoosesWindow = true;

    coordinator.start(CaptureMode::Window);
    ASSERT_EQ(grabber.desktopGrabs.size(), 1u);
    // The flag asks the desktop to let the user choose a window in its own dialog, so no overlay
    // of ours is needed.
    EXPECT_TRUE(grabber.desktopGrabs[0].first);
    QImage chosen(120, 80, QImage::Format_RGB32);
    chosen.fill(Qt::yellow);
    grabber.desktopGrabs[0].second->addResult(chosen);
    grabber.desktopGrabs[0].second->finish();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    // The picture is passed on whole at its own size, with no cutting.
    EXPECT_EQ(preview.shownImage.size(), QSize(120, 80));
    EXPECT_TRUE(lister.frontToBack.empty());
}

TEST_F(CaptureCoordinatorDesktopTest, CancelledDialogEndsTheCaptureSilently)
{
    grabber.abilities.desktopChoosesWindow = true;

    coordinator.start(CaptureMode::Window);
    ASSERT_EQ(grabber.desktopGrabs.size(), 1u);
    QPromise<QImage>& promise = *grabber.desktopGrabs[0].second;
    // A cancelled future stands for a dialog the user closed. It is kept apart from an exception,
    // which leads to a message or an alert.
    promise.future().cancel();
    promise.finish();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    // Only the dismissal at the start is logged: no picture and no message.
    EXPECT_EQ(log, (CallLog{"dismiss"}));
    EXPECT_TRUE(shownWindows<QMessageBox>().empty());
}

TEST_F(CaptureCoordinatorDesktopTest, WithoutTheDesktopsChoiceAWindowIsDraggedOutWithAHint)
{
    // The lister knows a window, but the grabber's abilities say that windows are not listed, so
    // the picker is not offered.
    lister.frontToBack = {{.id = 7, .frame = QRect(50, 60, 300, 200), .label = QStringLiteral("Target")}};

    coordinator.start(CaptureMode::Window);
    ASSERT_EQ(grabber.desktopGrabs.size(), 1u);
    EXPECT_FALSE(grabber.desktopGrabs[0].first);
    answer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownOverlayView() != nullptr; }, 2000));
    FrozenScreenView* view = shownOverlayView();
    // The overlay is the one for dragging out an area, although the mode is Window.
    ASSERT_NE(qobject_cast<SelectionView*>(view), nullptr);
    const QImage shown = view->grab().toImage();
    // The hint's dark capsule lies centred near the top, over the dimmed picture.
    EXPECT_LT(shown.pixelColor(shown.width() / 2, int(75 * shown.devicePixelRatio())).lightness(),
              shown.pixelColor(5, 5).lightness());
    // Dragging from 50 to 349 and from 60 to 259 gives 300 × 200, both ends included.
    OverlayTesting::drag(*view, QPointF(50, 60), QPointF(349, 259));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
    EXPECT_EQ(preview.shownImage.size(), QSize(300, 200) * screen()->devicePixelRatio());
}

TEST_F(CaptureCoordinatorDesktopTest, ARefusalShowsThePermissionAlertAndTimeOutsTheirReason)
{
    struct Row
    {
        bool refused;
        CallLog log;
        std::size_t alerts;
    };
    // The refusal comes last because it leaves access settled as refused for whatever would
    // follow.
    const Row rows[] = {
        {false, {"dismiss", "message Capture failed: The screen could not be captured: the desktop did not answer."}, 0},
        {true, {"dismiss"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.refused);
        log.clear();
        coordinator.start(CaptureMode::FullScreen);
        ASSERT_FALSE(grabber.desktopGrabs.empty());
        // Set after start(), as the user decides only once the desktop has asked. Both rows fail
        // with the same type of exception; whether access is still undecided separates the message
        // from the alert.
        access.undecided = !row.refused;
        access.granted = false;
        QPromise<QImage>& promise = *grabber.desktopGrabs.back().second;
        promise.setException(std::make_exception_ptr(QuilloryError(
            row.refused ? QStringLiteral("The screen could not be captured: the desktop refused.")
                        : QStringLiteral("The screen could not be captured: the desktop did not answer."))));
        promise.finish();

        ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isCapturing(); }, 2000));
        EXPECT_EQ(log, row.log);
        EXPECT_EQ(shownWindows<QMessageBox>().size(), row.alerts);
        // An alert left open would be counted by the tests that follow.
        for (QMessageBox* alert : shownWindows<QMessageBox>())
            delete alert;
    }
}
