/*
 * Runs HotkeyManager against a fake backend that records grabs, refuses chosen ids and simulates
 * presses. Registration passes a key to the backend and keeps its handler under the id; a press
 * reported by the backend then finds the handler by that id. The tests follow this path through
 * replacement, refusal, release and grabbing again, and watch the log lines and signals on the
 * way. One test uses the real backend without a display.
 */
#include "Tarnel/Shared/HotkeyManager.h"

#include "Support/CapturedMessages.h"
#include "Support/FakeGlobalHotkeys.h"
#include "Tarnel/Platform/Backends.h"

#include <gtest/gtest.h>

namespace {

GlobalHotkeys::Hotkey hotkey(quint32 id, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    return {id, QKeyCombination(modifiers, key), QStringLiteral("key-%1").arg(id),
            QStringLiteral("Key %1").arg(id)};
}

// Joins the manager with the fake behind it. The manager owns the fake, so `keys` is valid only as
// long as `manager` lives. The handlers capture `this`, so an instance must stay where it was made
// once registerThree() has run.
struct Manager
{
    Manager() : keys(new FakeGlobalHotkeys), manager(std::unique_ptr<GlobalHotkeys>(keys)) {}

    // Registers ids 1 to 3 with handlers that append their id to `pressed`.
    void registerThree()
    {
        const std::pair<Qt::Key, Qt::KeyboardModifiers> combinations[] = {
            {Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier},
            {Qt::Key_2, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier},
            {Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier}};
        for (quint32 id = 1; id <= 3; ++id) {
            const auto [key, modifiers] = combinations[id - 1];
            manager.registerHotkey(hotkey(id, key, modifiers), [this, id] { pressed.push_back(id); });
        }
    }

    // Declared before `manager`, because members are initialised in this order and the manager is
    // built from this pointer.
    FakeGlobalHotkeys* keys;
    HotkeyManager manager;
    std::vector<quint32> pressed;
};

} // namespace

TEST(HotkeyManager, GrabsEachKeyAndRunsTheHandlerOfThePressedId)
{
    Manager hotkeys;

    hotkeys.registerThree();
    hotkeys.keys->press(3);
    hotkeys.keys->press(1);
    // No handler has id 7, so this press must leave no trace in `pressed`.
    hotkeys.keys->press(7);

    ASSERT_EQ(hotkeys.keys->grabs.size(), 3u);
    EXPECT_EQ(hotkeys.keys->grabs[1].id, 2u);
    EXPECT_EQ(hotkeys.keys->grabs[1].keys,
              QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_2));
    EXPECT_EQ(hotkeys.manager.registered(), (std::vector<quint32>{1, 2, 3}));
    EXPECT_EQ(hotkeys.pressed, (std::vector<quint32>{3, 1}));
}

TEST(HotkeyManager, InstallsTheEventHandlerOnceOnTheFirstRegistration)
{
    Manager hotkeys;
    EXPECT_EQ(hotkeys.keys->installations, 0);

    hotkeys.registerThree();

    // Three registrations share one installation, and before the first there was none.
    EXPECT_EQ(hotkeys.keys->installations, 1);
}

TEST(HotkeyManager, RegisteringAnIdAgainReplacesItsHandler)
{
    Manager hotkeys;
    hotkeys.registerThree();
    bool replaced = false;

    // Same id with other modifiers. The press below must reach only the new handler, so `pressed`
    // stays empty.
    hotkeys.manager.registerHotkey(hotkey(2, Qt::Key_2, Qt::ControlModifier), [&] { replaced = true; });
    hotkeys.keys->press(2);

    EXPECT_TRUE(replaced);
    EXPECT_TRUE(hotkeys.pressed.empty());
}

TEST(HotkeyManager, RefusedKeyIsLoggedOnceAndTheOthersStillWork)
{
    Manager hotkeys;
    // Maps an id to the status its grab fails with: id 3 gets status 10, ids 1 and 2 are granted.
    hotkeys.keys->refusals = {{3, 10}};
    const CapturedMessages messages;

    hotkeys.registerThree();
    hotkeys.keys->press(1);
    hotkeys.keys->press(2);

    EXPECT_EQ(messages.lines(), QStringList{"Quillory: hotkey 3 could not be registered (status 10)"});
    EXPECT_EQ(hotkeys.manager.registered(), (std::vector<quint32>{1, 2}));
    EXPECT_EQ(hotkeys.pressed, (std::vector<quint32>{1, 2}));
}

TEST(HotkeyManager, WithoutADisplayEveryKeyIsLoggedAsNotRegistered)
{
    // The real backend, which without a display refuses each key with status -1.
    HotkeyManager manager(Backends::makeGlobalHotkeys());
    const CapturedMessages messages;

    manager.registerHotkey(hotkey(1, Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier), [] {});
    manager.registerHotkey(hotkey(3, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier), [] {});

    EXPECT_EQ(messages.lines(), (QStringList{"Quillory: hotkey 1 could not be registered (status -1)",
                                             "Quillory: hotkey 3 could not be registered (status -1)"}));
    EXPECT_TRUE(manager.registered().empty());
}

TEST(HotkeyManager, ReleasedKeysAreGrabbedAgainWithTheirHandlers)
{
    Manager hotkeys;
    hotkeys.registerThree();

    // One call to the backend gives up all three keys. The handlers stay in the manager, which is
    // why grabAgain() needs no new registration.
    hotkeys.manager.releaseAll();
    EXPECT_EQ(hotkeys.keys->ungrabs, 1);
    EXPECT_TRUE(hotkeys.keys->grabs.empty());
    EXPECT_TRUE(hotkeys.manager.registered().empty());
    const CapturedMessages messages;
    // Set only now, so that the first grab of id 3 succeeded and the second fails. A key lost in
    // between is logged and left out of registered().
    hotkeys.keys->refusals[3] = 10;
    hotkeys.manager.grabAgain();
    hotkeys.keys->press(1);

    EXPECT_EQ(hotkeys.manager.registered(), (std::vector<quint32>{1, 2}));
    EXPECT_EQ(hotkeys.keys->grabs[0].keys,
              QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_2));
    EXPECT_EQ(messages.lines(), QStringList{"Quillory: hotkey 3 could not be registered (status 10)"});
    EXPECT_EQ(hotkeys.pressed, std::vector<quint32>{1});
}

TEST(HotkeyManager, WhereTheDesktopBindsTheKeysNothingIsGrabbedOrLogged)
{
    Manager hotkeys;
    // With this off the backend grabs nothing itself. That is not a failure, so unlike a refusal
    // it must leave no log line.
    hotkeys.keys->binds = false;
    const CapturedMessages messages;

    hotkeys.registerThree();

    EXPECT_FALSE(hotkeys.manager.bindsKeys());
    EXPECT_TRUE(hotkeys.keys->grabs.empty());
    EXPECT_TRUE(hotkeys.manager.registered().empty());
    EXPECT_TRUE(messages.lines().isEmpty());
    EXPECT_EQ(hotkeys.manager.binding(1), "");
}

TEST(HotkeyManager, BindingsFollowTheGrabsAndTheDesktopsChanges)
{
    Manager hotkeys;
    int changes = 0;
    QObject::connect(&hotkeys.manager, &HotkeyManager::bindingsChanged, [&] { ++changes; });
    hotkeys.keys->refusals = {{3, 10}};
    // Takes the log line that the refused key 3 causes.
    const CapturedMessages quiet;

    hotkeys.registerThree();
    EXPECT_EQ(hotkeys.manager.binding(1), "Ctrl+Shift+2");
    EXPECT_EQ(hotkeys.manager.binding(3), "");
    // How many signals three registrations send is left open, as long as there is at least one.
    // The later counts are therefore relative: one more for the changed trigger and one more for
    // releaseAll().
    const int afterGrabs = changes;
    hotkeys.keys->chooseTrigger(2, QStringLiteral("Meta+W"));

    EXPECT_GE(afterGrabs, 1);
    EXPECT_EQ(changes, afterGrabs + 1);
    EXPECT_EQ(hotkeys.manager.binding(2), "Meta+W");
    hotkeys.manager.releaseAll();
    EXPECT_EQ(hotkeys.manager.binding(1), "");
    EXPECT_EQ(changes, afterGrabs + 2);
}
