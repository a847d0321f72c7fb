#include "Tarnel/App/TrayIcon.h"

#include "MenuEntries.h"

#include <gtest/gtest.h>

// The capture items show their keys, which only the global hot keys press.
TEST(TrayIcon, MenuHoldsTheItemsInOrderWithoutRunningShortcuts)
{
    TrayIcon tray;

    for (const QAction* action : tray.menu().actions().mid(0, 3))
        EXPECT_TRUE(action->shortcuts().isEmpty()) << action->text().toStdString();
    EXPECT_EQ(menuEntries(tray.menu()),
              (QStringList{"Capture Area\tCtrl+Shift+2", "Capture Window\tCtrl+Alt+Shift+2",
                           "Capture Full Screen\tCtrl+Shift+1", "-",
                           menuEntry("Open Quillory", {QKeySequence("Ctrl+O")}), settingsEntry(), "-",
                           "Quit Quillory"}));
    EXPECT_EQ(tray.icon().contextMenu(), &tray.menu());
}

TEST(TrayIcon, NamedQuilloryWithTheViewfinderSymbol)
{
    TrayIcon tray;

    EXPECT_EQ(tray.icon().toolTip(), "Quillory");
    EXPECT_FALSE(tray.icon().icon().isNull());
}
