/*
 * Drives the section through its own check box and push button, with a real updater over a fake
 * checker. A click goes from the section to the updater and on to the checker, where the test
 * counts checks and ends them by hand with finish(). The switch's state also lives in QSettings,
 * which outlasts a test, so it is cleared before the section is shown.
 */
#include "Tarnel/Settings/UpdatesSection.h"

#include "QuilloryCore/Product/AppInfo.h"
#include "Support/ApplicationSettings.h"
#include "Support/FakeUpdateChecker.h"
#include "Support/ShownWindows.h"
#include "Tarnel/Settings/AppUpdater.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

class UpdatesSectionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }
    void SetUp() override { QSettings().clear(); }
    void TearDown() override
    {
        // Message boxes are windows of their own, so one left open would still be there in the
        // next test.
        for (QMessageBox* box : shownWindows<QMessageBox>())
            box->close();
    }

    // findChild returns null when nothing matches, so these two helpers need a section that has
    // such a child.
    QCheckBox& automaticChecks() { return *section.findChild<QCheckBox*>(); }
    QPushButton& checkNow() { return *section.findChild<QPushButton*>(); }

    // Declaration order is construction order: the updater needs the checker and the section needs
    // the updater. Destruction runs the other way.
    FakeUpdateChecker checker;
    AppUpdater updater{checker};
    UpdatesSection section{updater};
};

QStringList labelTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace

TEST_F(UpdatesSectionTest, ShowsTheSwitchTheVersionAndCheckNow)
{
    section.show();

    EXPECT_EQ(section.title(), "Updates");
    EXPECT_EQ(automaticChecks().text(), "Check for updates automatically");
    EXPECT_FALSE(automaticChecks().isChecked());
    EXPECT_EQ(checkNow().text(), "Check Now");
    EXPECT_TRUE(labelTexts(section).contains("Version"));
    EXPECT_TRUE(labelTexts(section).contains(AppInfo::versionLabel()));
}

TEST_F(UpdatesSectionTest, TheSwitchStoresThroughTheUpdaterAndShowsTheStoredValueWhenShown)
{
    section.show();

    automaticChecks().click();
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    section.hide();
    // Writes behind the section's back. The click stored true, so an unchecked box at the end can
    // come only from reading the settings again.
    QSettings().setValue("automaticallyCheckForUpdates", false);
    rereadSettingsAsAfterRestart();
    section.show();

    EXPECT_FALSE(automaticChecks().isChecked());
}

TEST_F(UpdatesSectionTest, CheckNowFollowsWhetherTheUpdaterCanCheck)
{
    section.show();
    EXPECT_FALSE(checkNow().isEnabled()) << "right after the updater is made";
    // The updater becomes ready during a pass of the event loop, not in its constructor.
    QCoreApplication::processEvents();
    EXPECT_TRUE(checkNow().isEnabled());

    checkNow().click();

    EXPECT_EQ(checker.checks, 1);
    EXPECT_FALSE(checkNow().isEnabled()) << "while the check runs";
    checker.finish(UpdateCheckResult::failed("offline"));
    EXPECT_TRUE(checkNow().isEnabled());
}

TEST(UpdatesSectionWithoutFeed, TheSwitchCannotBeTurnedOnAndSaysWhy)
{
    useApplicationSettings();
    QSettings().clear();
    FakeUpdateChecker checker(false);
    AppUpdater updater(checker);
    UpdatesSection section(updater);
    section.show();
    auto& automaticChecks = *section.findChild<QCheckBox*>();

    // click() does nothing on a disabled button, so neither the box nor the stored setting may
    // change.
    automaticChecks.click();

    EXPECT_FALSE(automaticChecks.isEnabled());
    EXPECT_FALSE(automaticChecks.isChecked());
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    EXPECT_FALSE(automaticChecks.toolTip().isEmpty());
}
