// The launched application on a real X server: global hot keys and Ctrl+V pressed with xdotool,
// an image put on the clipboard by another program (xclip).
#include "KeyRecorder.h"
#include "Support/ClipboardImageOwner.h"
#include "Support/Xdotool.h"
#include "Tarnel/App/AppDelegate.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fetches the whole library, so a test compares against a count taken beforehand rather than
// assuming an empty store.
std::size_t recordCount()
{
    return ScreenshotStore::shared().mainContext().fetchAll().size();
}

class AppDelegateX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        m_delegate.applicationDidFinishLaunching();
    }

    HotkeyManager m_hotkeys{Backends::makeGlobalHotkeys()};
    std::vector<CaptureMode> m_started;
    // Declared last because its callback writes to m_started and it uses m_hotkeys: members are
    // built in this order and destroyed in reverse, so the delegate goes first.
    AppDelegate m_delegate{[this](CaptureMode mode) { m_started.push_back(mode); }, m_hotkeys};
};

} // namespace

TEST_F(AppDelegateX11, EachHotKeyStartsItsCaptureOnce)
{
    // One xdotool call sends the three chords in sequence, which fixes the order of the modes
    // expected below.
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+2", "key", "ctrl+alt+shift+2", "key", "ctrl+shift+1"}));

    ASSERT_TRUE(QTest::qWaitFor([this] { return m_started.size() >= 3; }));
    EXPECT_EQ(m_started,
              (std::vector<CaptureMode>{CaptureMode::Area, CaptureMode::Window, CaptureMode::FullScreen}));
}

TEST_F(AppDelegateX11, CtrlVImportsTheClipboardsImageAndOtherKeysReachTheFocus)
{
    const ClipboardImageOwner clipboard;
    ASSERT_TRUE(clipboard.offersImage());
    KeyRecorder window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const std::size_t before = recordCount();

    ASSERT_TRUE(xdotool({"key", "ctrl+v"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recordCount() == before + 1; }));

    // Each row delivers exactly one V. The last row presses Caps Lock again afterwards, so that
    // the lock does not stay on for later tests.
    const std::pair<const char*, QStringList> notIntercepted[] = {
        {"Ctrl+Shift+V", {"key", "ctrl+shift+v"}},
        {"Ctrl+Alt+V", {"key", "ctrl+alt+v"}},
        {"Caps Lock and Ctrl+V", {"key", "Caps_Lock", "key", "ctrl+v", "key", "Caps_Lock"}},
    };
    for (const auto& [name, keys] : notIntercepted) {
        SCOPED_TRACE(name);
        const int seen = window.keys;

        ASSERT_TRUE(xdotool(keys));

        // KeyRecorder counts V keys only, so the modifiers and both Caps Lock presses add nothing
        // and each row raises the count by one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.keys == seen + 1; }));
        // Still the single record from the plain Ctrl+V above.
        EXPECT_EQ(recordCount(), before + 1);
    }
}
