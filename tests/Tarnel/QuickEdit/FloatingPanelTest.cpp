/*
 * Checks when a panel that is ordered out is really deleted. Ordering out hides it at once and
 * leaves the deletion to a posted event, while a hold on the panel puts that deletion off until
 * the last hold ends.
 */
#include "Tarnel/QuickEdit/FloatingPanel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Deferred deletions wait for an event loop, which these tests do not run, so they are delivered
// here by their type.
void runDeferredDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(FloatingPanelTest, APanelOrderedOutIsHiddenAndReleased)
{
    QPointer<QWidget> panel = new QWidget;
    panel->show();

    FloatingPanel::orderOut(*panel);
    EXPECT_FALSE(panel->isVisible());
    runDeferredDeletions();

    EXPECT_TRUE(panel.isNull());
}

TEST(FloatingPanelTest, AHeldPanelOrderedOutIsOnlyHiddenUntilTheLastHoldEnds)
{
    QPointer<QWidget> panel = new QWidget;
    panel->show();
    // The optionals let the test end each hold at a chosen moment.
    std::optional<FloatingPanel::ReleaseHold> outer(std::in_place, *panel);
    std::optional<FloatingPanel::ReleaseHold> inner(std::in_place, *panel);

    FloatingPanel::orderOut(*panel);
    runDeferredDeletions();
    EXPECT_FALSE(panel.isNull());
    EXPECT_FALSE(panel->isVisible());
    inner.reset();
    runDeferredDeletions();
    EXPECT_FALSE(panel.isNull());
    outer.reset();
    runDeferredDeletions();

    EXPECT_TRUE(panel.isNull());
}

TEST(FloatingPanelTest, AHoldEndingWithoutAnOrderOutKeepsThePanel)
{
    QPointer<QWidget> panel = new QWidget;
    panel->show();

    {
        const FloatingPanel::ReleaseHold hold(*panel);
    }
    runDeferredDeletions();

    ASSERT_FALSE(panel.isNull());
    EXPECT_TRUE(panel->isVisible());
    // Nothing ordered this panel out, so the test deletes it itself.
    delete panel;
}

TEST(FloatingPanelTest, APanelDestroyedWhileHeldLeavesNoHoldBehind)
{
    auto* first = new QWidget;
    std::optional<FloatingPanel::ReleaseHold> hold(std::in_place, *first);
    delete first;
    hold.reset();
    // A new panel may take the address of the old one.
    QPointer<QWidget> second = new QWidget;

    // A hold still recorded under the old address would leave this panel hidden but not deleted.
    FloatingPanel::orderOut(*second);
    runDeferredDeletions();

    EXPECT_TRUE(second.isNull());
}
