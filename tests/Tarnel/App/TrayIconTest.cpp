#include "Tarnel/App/TrayIcon.h"

#include "MenuEntries.h"
#include "Support/CaptureHotkeys.h"
#include "Support/FakeTrayItem.h"
#include "Tarnel/Capture/CaptureMode.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A tray icon in a tray that the test clicks.
struct ClickedTray
{
    CaptureHotkeys capture;
    FakeTrayItem* item = new FakeTrayItem;
    TrayIcon tray{capture.hotkeys, std::unique_ptr<TrayItem>(item)};
};

} // namespace

// The capture items show their keys, which only the global hot keys press.
TEST(TrayIcon, MenuHoldsTheItemsInOrderWithoutRunningShortcuts)
{
    ClickedTray clicked;
    TrayIcon& tray = clicked.tray;

    for (const QAction* action : tray.menu().actions().mid(0, 3))
        EXPECT_TRUE(action->shortcuts().isEmpty()) << action->text().toStdString();
    EXPECT_EQ(menuEntries(tray.menu()),
              (QStringList{"Capture Area\tCtrl+Shift+2", "Capture Window\tCtrl+Alt+Shift+2",
                           "Capture Full Screen\tCtrl+Shift+1", "-",
                           menuEntry("Open Quillory", {QKeySequence("Ctrl+O")}), settingsEntry(), "-",
                           "Quit Quillory"}));
}

// What the desktop binds, as it changes; a capture without keys shows its title alone.
TEST(TrayIcon, CaptureItemsFollowTheKeysTheDesktopBinds)
{
    ClickedTray clicked;
    TrayIcon& tray = clicked.tray;
    CaptureHotkeys& capture = clicked.capture;

    capture.keys->chooseTrigger(1, QStringLiteral("Meta+Shift+S"));
    capture.keys->chooseTrigger(2, QString());

    EXPECT_EQ(menuEntries(tray.menu()).mid(0, 3), (QStringList{"Capture Area\tMeta+Shift+S", "Capture Window",
                                                               "Capture Full Screen\tCtrl+Shift+1"}));
}

TEST(TrayIcon, NamedQuilloryWithTheViewfinderSymbol)
{
    ClickedTray clicked;

    EXPECT_EQ(clicked.item->toolTip, "Quillory");
    EXPECT_FALSE(clicked.item->icon.isNull());
}

// Where the tray is, the menu opens at its icon: under an icon in a top bar, above one in a bottom
// bar, moved in from the screen's edge, and at the point a tray names for the click.
TEST(TrayIcon, MenuOpensAtTheIconWhereverTheTrayIs)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char* name;
        QRect icon;
        std::function<bool(const QRect& menu, const QRect& icon)> atIcon;
    };
    const std::vector<Case> cases = {
        {"top bar, left", QRect(screen.left() + 40, screen.top(), 24, 24),
         [](const QRect& menu, const QRect& icon) {
             return menu.top() == icon.bottom() + 1 && menu.left() == icon.left();
         }},
        {"top bar, right corner", QRect(screen.right() - 23, screen.top(), 24, 24),
         [&](const QRect& menu, const QRect& icon) {
             return menu.top() == icon.bottom() + 1 && menu.right() == screen.right() &&
                    menu.left() < icon.left();
         }},
        {"bottom bar", QRect(screen.left() + 300, screen.bottom() - 23, 24, 24),
         [](const QRect& menu, const QRect& icon) {
             return menu.bottom() == icon.top() - 1 && menu.left() == icon.left();
         }},
        {"point named in a bottom bar", QRect(screen.left() + 200, screen.bottom() - 10, 1, 1),
         [](const QRect& menu, const QRect& icon) {
             return menu.bottom() == icon.top() - 1 && menu.left() == icon.left();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickedTray clicked;
        QMenu& menu = clicked.tray.menu();

        clicked.item->click(c.icon);

        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000));
        EXPECT_TRUE(c.atIcon(menu.geometry(), c.icon))
            << menu.geometry().x() << "," << menu.geometry().y() << " " << menu.geometry().width() << "×"
            << menu.geometry().height();
        menu.hide();
    }
}
