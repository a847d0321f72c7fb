#include "Tarnel/App/TrayIcon.h"

#include "MenuEntries.h"
#include "Support/FakeGlobalHotkeys.h"
#include "Tarnel/Capture/CaptureMode.h"

#include <gtest/gtest.h>

namespace {

// A registry with the three capture keys grabbed.
struct CaptureKeys
{
    CaptureKeys()
    {
        for (const CaptureMode mode : allCases<CaptureMode>())
            hotkeys.registerHotkey(hotkey(mode), [] {});
    }

    FakeGlobalHotkeys* keys = new FakeGlobalHotkeys;
    HotkeyManager hotkeys{std::unique_ptr<GlobalHotkeys>(keys)};
};

} // namespace

// The capture items show their keys, which only the global hot keys press.
TEST(TrayIcon, MenuHoldsTheItemsInOrderWithoutRunningShortcuts)
{
    CaptureKeys capture;
    TrayIcon tray(capture.hotkeys);

    for (const QAction* action : tray.menu().actions().mid(0, 3))
        EXPECT_TRUE(action->shortcuts().isEmpty()) << action->text().toStdString();
    EXPECT_EQ(menuEntries(tray.menu()),
              (QStringList{"Capture Area\tCtrl+Shift+2", "Capture Window\tCtrl+Alt+Shift+2",
                           "Capture Full Screen\tCtrl+Shift+1", "-",
                           menuEntry("Open Quillory", {QKeySequence("Ctrl+O")}), settingsEntry(), "-",
                           "Quit Quillory"}));
    EXPECT_EQ(tray.icon().contextMenu(), &tray.menu());
}

// What the desktop binds, as it changes; a capture without keys shows its title alone.
TEST(TrayIcon, CaptureItemsFollowTheKeysTheDesktopBinds)
{
    CaptureKeys capture;
    TrayIcon tray(capture.hotkeys);

    capture.keys->chooseTrigger(1, QStringLiteral("Meta+Shift+S"));
    capture.keys->chooseTrigger(2, QString());

    EXPECT_EQ(menuEntries(tray.menu()).mid(0, 3), (QStringList{"Capture Area\tMeta+Shift+S", "Capture Window",
                                                               "Capture Full Screen\tCtrl+Shift+1"}));
}

TEST(TrayIcon, NamedQuilloryWithTheViewfinderSymbol)
{
    CaptureKeys capture;
    TrayIcon tray(capture.hotkeys);

    EXPECT_EQ(tray.icon().toolTip(), "Quillory");
    EXPECT_FALSE(tray.icon().icon().isNull());
}
