// The global hot keys on a real X server, pressed with xdotool.
#include "Support/CapturedMessages.h"
#include "Support/X11TestClient.h"
#include "Support/Xdotool.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Shared/HotkeyManager.h"

#include <QGuiApplication>
#include <QTest>
#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

constexpr Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
// Pressed after the keys under test: once its handler has run, every earlier press has been seen.
constexpr quint32 markerId = 99;

// Grabs real keys and lets xdotool press them. The manager is a member, so each test starts with a
// new one and nothing registered.
class HotkeyManagerX11 : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running on a platform without X11 grabs.
    void SetUp() override { ASSERT_EQ(QGuiApplication::platformName(), "xcb"); }

    void registerCaptureKeys()
    {
        const std::pair<Qt::Key, Qt::KeyboardModifiers> combinations[] = {
            {Qt::Key_2, ctrlShift}, {Qt::Key_2, ctrlShift | Qt::AltModifier}, {Qt::Key_1, ctrlShift}};
        for (quint32 id = 1; id <= 3; ++id) {
            const auto [key, modifiers] = combinations[id - 1];
            // Ids 1 and 3 differ in the key, ids 1 and 2 only in Alt, so a mix-up of either shows
            // in `m_pressed`.
            m_manager.registerHotkey({id, QKeyCombination(modifiers, key), QString(), QString()},
                                     [this, id] { m_pressed.push_back(id); });
        }
        m_manager.registerHotkey({markerId, QKeyCombination(ctrlShift, Qt::Key_9), QString(), QString()},
                                 [this] { m_markerSeen = true; });
    }

    // The ids whose handlers ran for what xdotool did with these arguments.
    std::vector<quint32> pressed(const QStringList& xdotoolArguments)
    {
        // Both must be reset before xdotool runs, or an earlier marker would end the wait at once.
        m_pressed.clear();
        m_markerSeen = false;
        // The marker goes into the same xdotool run, after the keys under test: {"key",
        // "ctrl+shift+2"} becomes "key ctrl+shift+2 key ctrl+shift+9".
        EXPECT_TRUE(xdotool(xdotoolArguments + QStringList{"key", "ctrl+shift+9"}));
        // Events are handled while waiting, so the handlers run in here. An empty result thus
        // means that no key matched, not that the wait was too short.
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_markerSeen; }, 5000));
        return m_pressed;
    }

    HotkeyManager m_manager{Backends::makeGlobalHotkeys()};

private:
    std::vector<quint32> m_pressed;
    bool m_markerSeen = false;
};

} // namespace

TEST_F(HotkeyManagerX11, EachKeyRunsItsOwnHandlerOnce)
{
    registerCaptureKeys();

    EXPECT_EQ(pressed({"key", "ctrl+shift+2"}), std::vector<quint32>{1});
    EXPECT_EQ(pressed({"key", "ctrl+alt+shift+2"}), std::vector<quint32>{2});
    EXPECT_EQ(pressed({"key", "ctrl+shift+1"}), std::vector<quint32>{3});
    // Each combination lacks one modifier of a registered key, so none may match.
    EXPECT_EQ(pressed({"key", "shift+2", "key", "ctrl+2", "key", "alt+shift+1"}), std::vector<quint32>{});
}

TEST_F(HotkeyManagerX11, KeysWorkWhileNumLockOrCapsLockIsOn)
{
    registerCaptureKeys();

    for (const QString lock : {"Num_Lock", "Caps_Lock"}) {
        SCOPED_TRACE(lock.toStdString());
        // X11 counts Num Lock and Caps Lock as modifiers, and a grab matches only the exact set. A
        // key grabbed without them would stay silent here. The lock is held for one round of the
        // loop.
        const LockKeyOn on(lock);
        EXPECT_EQ(pressed({"key", "ctrl+shift+2"}), std::vector<quint32>{1});
    }
}

TEST_F(HotkeyManagerX11, HeldKeyRunsItsHandlerOnce)
{
    registerCaptureKeys();

    // Held for 1.2 seconds, long enough for the keyboard to repeat the key; the repeats must not
    // run the handler again.
    EXPECT_EQ(pressed({"keydown", "ctrl+shift+1", "sleep", "1.2", "keyup", "ctrl+shift+1"}),
              std::vector<quint32>{3});
}

TEST_F(HotkeyManagerX11, KeyHeldByAnotherProgramIsLoggedOnceAndTheOthersWork)
{
    X11TestClient other;
    // Must come before the manager's grab, since the first client to grab a combination keeps it.
    // Only the combination without lock keys is taken; the one with Caps Lock stays free.
    ASSERT_TRUE(other.grabKey(XK_1, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    const CapturedMessages messages;

    registerCaptureKeys();

    EXPECT_EQ(messages.lines(), QStringList{"Quillory: hotkey 3 could not be registered (status 10)"});
    EXPECT_EQ(m_manager.registered(), (std::vector<quint32>{1, 2, markerId}));
    EXPECT_EQ(pressed({"key", "ctrl+shift+2"}), std::vector<quint32>{1});
    EXPECT_EQ(pressed({"key", "ctrl+alt+shift+2"}), std::vector<quint32>{2});
    // The combinations that were free are free again.
    EXPECT_TRUE(other.grabKey(XK_1, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK));
}

TEST_F(HotkeyManagerX11, ReleasedKeysAreFreeForAnotherProgramAndWorkWhenGrabbedAgain)
{
    registerCaptureKeys();
    X11TestClient other;

    // The other client could not grab the key while the manager still held it, so the release
    // comes first.
    m_manager.releaseAll();
    ASSERT_TRUE(other.grabKey(XK_1, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    const CapturedMessages messages;
    m_manager.grabAgain();

    EXPECT_EQ(messages.lines(), QStringList{"Quillory: hotkey 3 could not be registered (status 10)"});
    EXPECT_EQ(pressed({"key", "ctrl+shift+2"}), std::vector<quint32>{1});
}
