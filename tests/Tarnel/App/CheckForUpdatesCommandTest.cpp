/*
 * Checks with a fake checker that the update command starts disabled, takes its enabled state from
 * the updater once events have run, and starts a single check when triggered.
 */
#include "Tarnel/App/CheckForUpdatesCommand.h"

#include "Support/FakeUpdateChecker.h"
#include "Tarnel/Settings/AppUpdater.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(CheckForUpdatesCommand, EnabledOneTurnAfterTheUpdaterIsMadeWhenABuildHasAFeed)
{
    for (const bool hasFeed : {true, false}) {
        SCOPED_TRACE(hasFeed ? "with a feed" : "without a feed");
        FakeUpdateChecker checker(hasFeed);
        AppUpdater updater(checker);
        CheckForUpdatesCommand command(updater, nullptr);

        EXPECT_EQ(command.text(), "Check for Updates…");
        // Disabled at first even with a feed; only the event processing below may enable it.
        EXPECT_FALSE(command.isEnabled());
        QCoreApplication::processEvents();
        EXPECT_EQ(command.isEnabled(), hasFeed);
    }
}

TEST(CheckForUpdatesCommand, ChecksAndIsDisabledWhileTheCheckRuns)
{
    FakeUpdateChecker checker;
    AppUpdater updater(checker);
    CheckForUpdatesCommand command(updater, nullptr);
    // The command has to be enabled first, since a disabled action ignores trigger().
    QCoreApplication::processEvents();

    command.trigger();

    EXPECT_EQ(checker.checks, 1);
    EXPECT_FALSE(command.isEnabled());
}
