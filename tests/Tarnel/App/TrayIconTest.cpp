#include "Tarnel/App/TrayIcon.h"

#include "MenuEntries.h"

#include <gtest/gtest.h>

TEST(TrayIcon, MenuHoldsTheItemsInOrderWithoutRunningShortcuts)
{
    TrayIcon tray;

    EXPECT_EQ(menuEntries(tray.menu()),
              (QStringList{"Capture Area", "Capture Window", "Capture Full Screen", "-",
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
