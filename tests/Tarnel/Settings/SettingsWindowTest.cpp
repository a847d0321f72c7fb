/*
 * Opens the settings window through openSettingsWindow(), as its callers do, and finds it among
 * the shown windows. All openings share one window, so each test closes it at the end of a round
 * to let the next start with none shown.
 */
#include "Tarnel/Settings/SettingsWindow.h"

#include "Support/ShownWindows.h"
#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/Settings/SettingsView.h"

#include <QDir>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

TEST(SettingsWindow, EveryOpenerShowsTheOneWindowAndMakesTheApplicationRegular)
{
    SettingsWindow* first = nullptr;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        // Set before each opening, so that the regular policy found afterwards can only come from
        // the opening itself.
        ActivationPolicy::shared().setPolicy(ActivationPolicy::Accessory);

        openSettingsWindow();

        const std::vector<SettingsWindow*> shown = shownWindows<SettingsWindow>();
        ASSERT_EQ(shown.size(), 1u);
        if (!first)
            first = shown.front();
        // The window was closed in the first round, and the second opening must show that same
        // object again.
        EXPECT_EQ(shown.front(), first);
        EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Regular);
        shown.front()->close();
    }
}

TEST(SettingsWindow, TitledQuilloryAtItsFixedSizeAndOpeningRegistersNothing)
{
    const QDir autostart(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/autostart"));

    openSettingsWindow();

    const std::vector<SettingsWindow*> shown = shownWindows<SettingsWindow>();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front()->windowTitle(), "Quillory Settings");
    EXPECT_EQ(shown.front()->size(), QSize(520, 700));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(shown.front()->minimumSize(), shown.front()->maximumSize());
    EXPECT_NE(shown.front()->findChild<SettingsView*>(), nullptr);
    EXPECT_TRUE(autostart.isEmpty()) << "showing the login toggle changed the login item";
    shown.front()->close();
}

// Wherever the main window is, the settings window opens centred over it.
TEST(SettingsWindow, OpensCentredOverTheMainWindow)
{
    QMainWindow main;
    // The second frame differs in position and size, so a window that kept its place from the
    // first opening would be off centre.
    for (const QRect& frame : {QRect(40, 30, 700, 760), QRect(100, 200, 900, 500)}) {
        main.setGeometry(frame);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

        openSettingsWindow();

        const std::vector<SettingsWindow*> shown = shownWindows<SettingsWindow>();
        ASSERT_EQ(shown.size(), 1u);
        const QPoint offCentre = shown.front()->frameGeometry().center() - main.frameGeometry().center();
        // Each centre is rounded to whole pixels.
        EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << "," << offCentre.y();
        shown.front()->close();
    }
}
