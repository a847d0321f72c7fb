/*
 * Checks the toast shown over the screen: its place, its timing, how one toast follows another,
 * and how its view is drawn. HUD::panel() gives the current toast and becomes null as soon as
 * fading starts, though the fading panel lives on until it is deleted. The tests restart the hide
 * timer at zero instead of waiting out its time.
 */
#include "Tarnel/QuickEdit/HUD.h"

#include "Tarnel/QuickEdit/HUDView.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString symbol = QStringLiteral("checkmark.circle.fill");

QTimer* hideTimer(QuickPreviewPanel& panel)
{
    return panel.findChild<QTimer*>(QStringLiteral("hideTimer"));
}

} // namespace

TEST(HUD, ShowsAtTheBottomCentreOfTheScreenWithoutTakingInputAndHidesAfterItsTime)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    HUD::show(QStringLiteral("Copied to clipboard"), symbol, screen);

    QuickPreviewPanel* panel = HUD::panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChild<HUDView*>()->text(), QStringLiteral("Copied to clipboard"));
    const QRect frame = screen->availableGeometry();
    EXPECT_LE(std::abs(panel->geometry().center().x() - frame.center().x()), 1);
    // QRect::bottom() is one less than the real edge, hence the + 1 on both sides: in a work area
    // ending at 800, the panel ends at 710.
    EXPECT_EQ(panel->geometry().bottom() + 1, frame.bottom() + 1 - 90);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowTransparentForInput));

    QTimer* timer = hideTimer(*panel);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 1400);

    timer->start(0);
    QTRY_COMPARE(HUD::panel(), nullptr);
    // It fades out on its own and is then gone.
    const QPointer<QuickPreviewPanel> fading(panel);
    EXPECT_TRUE(fading->isVisible());
    QTRY_VERIFY(fading.isNull());
}

TEST(HUD, ANewToastRemovesTheShownOneAtOnceButLetsAFadingOneFinish)
{
    HUD::show(QStringLiteral("First"), symbol, nullptr);
    const QPointer<QuickPreviewPanel> first(HUD::panel());

    HUD::show(QStringLiteral("Second"), symbol, nullptr);
    const QPointer<QuickPreviewPanel> second(HUD::panel());
    ASSERT_NE(second, first);
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    // The new toast runs its own 1400 ms and does not inherit what was left of the first one's.
    EXPECT_GT(hideTimer(*second)->remainingTime(), 1000);

    hideTimer(*second)->start(0);
    QTRY_COMPARE(HUD::panel(), nullptr);
    HUD::show(QStringLiteral("Third"), symbol, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_NE(HUD::panel(), second);
    QTRY_VERIFY(second.isNull());
    // The late fade of the second toast did not clear the third.
    EXPECT_NE(HUD::panel(), nullptr);
}

TEST(HUD, ViewFitsTheTextOnACapsuleInsideATransparentMargin)
{
    const HUDView shortView(QStringLiteral("Copied"), symbol);
    HUDView longView(QStringLiteral("Saved and copied to clipboard"), symbol);
    EXPECT_GT(longView.width(), shortView.width());
    EXPECT_EQ(longView.height(), shortView.height());

    const QImage image = longView.grab().toImage();
    // Five pixels from the left is still margin, while twelve rows down in the middle is already
    // inside the capsule, whose fill is nearly opaque.
    EXPECT_EQ(qAlpha(image.pixel(5, image.height() / 2)), 0);
    EXPECT_GT(qAlpha(image.pixel(image.width() / 2, 12)), 200);
}
