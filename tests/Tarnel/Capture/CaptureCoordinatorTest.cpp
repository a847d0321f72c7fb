#include "Tarnel/Capture/CaptureCoordinator.h"

#include "Support/ApplicationSettings.h"
#include "Support/FakeScreenCaptureAccess.h"
#include "Support/FakeScreenGrabber.h"
#include "Support/FakeWindowLister.h"
#include "Support/RecordingPreview.h"
#include "Support/ShownWindows.h"
#include "Tarnel/Capture/CaptureOverlayPanel.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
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
