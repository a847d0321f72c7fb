// The capture items of the menus on a real display.
#include "Support/ShownWindows.h"
#include "Support/Xdotool.h"
#include "Tarnel/App/MenuActions.h"
#include "Tarnel/Capture/CaptureCoordinator.h"
#include "Tarnel/Capture/CaptureOverlayPanel.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The menu that offered the item may still be on screen when it is chosen: the capture starts on a
// later turn of the event loop.
TEST(MenuActions, CaptureItemStartsItsCaptureOnALaterTurn)
{
    const std::unique_ptr<QAction> captureArea(MenuActions::capture(CaptureMode::Area, nullptr, false));
    CaptureCoordinator& coordinator = CaptureCoordinator::shared();

    captureArea->trigger();

    EXPECT_FALSE(coordinator.isCapturing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWindows<CaptureOverlayPanel>().empty(); }, 5000));
    EXPECT_TRUE(coordinator.isCapturing());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return xdotool({"key", "Escape"}) && !coordinator.isCapturing();
        },
        5000));
}
