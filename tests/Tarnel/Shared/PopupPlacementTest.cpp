/*
 * Places popups of various sizes next to a button and compares their top left corner with worked
 * positions. Below the button is tried first, then above, and the result is pushed back inside the
 * available area.
 */
#include "Tarnel/Shared/PopupPlacement.h"

#include <gtest/gtest.h>

TEST(PopupPlacement, APopupOpensUnderItsButtonElseAboveAndAlwaysInsideTheScreen)
{
    // A 1000-pixel-high screen whose lowest 40 pixels hold a panel; the colour popover is 555 × 526.
    const QRect available(0, 0, 1600, 960);
    const QSize popover(555, 526);
    const struct
    {
        const char* name;
        QRect anchor;
        QSize size;
        QPoint topLeft;
    } cases[] = {
        {"room below", QRect(100, 100, 32, 32), popover, QPoint(100, 132)},
        {"toolbar near the bottom", QRect(400, 886, 32, 32), popover, QPoint(400, 360)},
        {"right edge", QRect(1580, 100, 32, 32), popover, QPoint(1045, 132)},
        {"left of the screen", QRect(-20, 100, 32, 32), popover, QPoint(0, 132)},
        {"no room on either side, more below", QRect(0, 400, 32, 32), QSize(100, 600), QPoint(0, 360)},
        {"no room on either side, more above", QRect(0, 600, 32, 32), QSize(100, 700), QPoint(0, 0)},
        {"larger than the screen", QRect(0, 400, 32, 32), QSize(2000, 1200), QPoint(0, 0)},
    };
    // Near the bottom, 886 + 32 + 526 exceeds 960, so the popover goes above, at 886 - 526 = 360.
    // At the right edge it moves left to 1600 - 555 = 1045.
    for (const auto& [name, anchor, size, topLeft] : cases) {
        SCOPED_TRACE(name);
        const QPoint placed = PopupPlacement::topLeft(anchor, size, available);
        EXPECT_EQ(placed, topLeft);
        // A popup larger than the area cannot lie inside it and is only held to the top left
        // corner.
        const bool fits = size.width() <= available.width() && size.height() <= available.height();
        EXPECT_TRUE(!fits || available.contains(QRect(placed, size)));
    }
}

TEST(PopupPlacement, ScreensAwayFromTheOriginAreHonoured)
{
    const QRect secondScreen(1920, 200, 1280, 1024);
    // The right edge is 1920 + 1280 = 3200, so x is 3200 - 300. Below would pass the bottom at
    // 1224, so y is 1180 - 400.
    EXPECT_EQ(PopupPlacement::topLeft(QRect(3180, 1180, 30, 30), QSize(300, 400), secondScreen),
              QPoint(2900, 780));
}
