#include "Support/Xdotool.h"
#include "Tarnel/QuickEdit/HUD.h"
#include "Tarnel/QuickEdit/QuickPreviewController.h"
#include "Tarnel/QuickEdit/QuickPreviewView.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

bool movePointer(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

bool click(QPoint global)
{
    return movePointer(global) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

QTimer& dismissTimer()
{
    return *QuickPreviewController::shared().findChild<QTimer*>(QStringLiteral("dismissTimer"));
}

// Counts the presses it receives.
class PressTarget : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

TEST(QuickPreviewControllerX11, ThePointerHoldsTheCardAndItsCloseButtonWorksWithoutActivatingTheApplication)
{
    QuickPreviewController& controller = QuickPreviewController::shared();
    const QImage image(320, 200, QImage::Format_RGB32);
    Screenshot* screenshot = LibraryService::add(image);
    ASSERT_TRUE(movePointer(QPoint(5, 5)));
    controller.show(*screenshot, image, QGuiApplication::primaryScreen(), QStringLiteral("Saved to library"));
    QuickPreviewPanel* panel = controller.panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QTRY_COMPARE(panel->windowOpacity(), 1.0);

    ASSERT_TRUE(movePointer(panel->geometry().center()));
    QTRY_VERIFY(controller.isHovering());
    EXPECT_FALSE(dismissTimer().isActive());

    const auto* closeButton = panel->findChild<QToolButton*>(QStringLiteral("closeButton"));
    ASSERT_TRUE(closeButton->isVisible());
    ASSERT_TRUE(click(closeButton->mapToGlobal(closeButton->rect().center())));
    QTRY_COMPARE(controller.panel(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
}

TEST(QuickPreviewControllerX11, ClicksOnTheHUDReachTheWindowBeneath)
{
    PressTarget window;
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    HUD::show(QStringLiteral("Copied to clipboard"), QStringLiteral("checkmark.circle.fill"), nullptr);
    QuickPreviewPanel* hud = HUD::panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hud));
    ASSERT_TRUE(click(hud->geometry().center()));

    QTRY_COMPARE(window.presses, 1);
}
