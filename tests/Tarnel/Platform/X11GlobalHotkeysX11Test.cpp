// Key events made up in the test and fed to the hot keys' event filter, in the two forms that
// auto-repeat takes on X11.
#include "Tarnel/Platform/X11Connection.h"
#include "Tarnel/Platform/X11GlobalHotkeys.h"

#include <QGuiApplication>
#include <QTest>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xcb/xcb_keysyms.h>

namespace {

class X11GlobalHotkeysFilter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        xcb_connection_t* connection = X11Connection::qtConnection();
        m_root = X11Connection::defaultScreen(connection)->root;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
        const X11Connection::Reply<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(symbols, XK_1));
        m_keycode = keycodes.get()[0];
        xcb_key_symbols_free(symbols);
        m_keys.installEventHandler([this](quint32 id) { m_pressed.push_back(id); }, [] {});
        ASSERT_EQ(m_keys.grab({3, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_1),
                               QString(), QString()}),
                  GlobalHotkeys::grabbed);
    }

    // Ctrl+Shift+1 going down or up at this time, on the root window or another; true when the
    // filter kept it.
    bool send(quint8 type, xcb_timestamp_t time, bool onRoot = true)
    {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = m_keycode;
        event.time = time;
        event.root = m_root;
        event.event = onRoot ? m_root : m_root + 1;
        event.state = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
        return m_keys.nativeEventFilter("xcb_generic_event_t", &event, nullptr);
    }

    // The ids reported once the queued reports have run.
    std::vector<quint32> reported()
    {
        QCoreApplication::processEvents();
        return m_pressed;
    }

    X11GlobalHotkeys m_keys;

private:
    xcb_window_t m_root = 0;
    xcb_keycode_t m_keycode = 0;
    std::vector<quint32> m_pressed;
};

} // namespace

TEST_F(X11GlobalHotkeysFilter, RepeatedPressesWithoutReleaseAreOnePress)
{
    EXPECT_TRUE(send(XCB_KEY_PRESS, 1000));
    EXPECT_TRUE(send(XCB_KEY_PRESS, 1660));
    EXPECT_TRUE(send(XCB_KEY_PRESS, 1700));
    send(XCB_KEY_RELEASE, 1720);
    EXPECT_EQ(reported(), std::vector<quint32>{3});
    EXPECT_EQ(m_keys.lastPressTime(), 1000u);

    send(XCB_KEY_PRESS, 2500);
    EXPECT_EQ(reported(), (std::vector<quint32>{3, 3}));
    EXPECT_EQ(m_keys.lastPressTime(), 2500u);
}

TEST_F(X11GlobalHotkeysFilter, ReleaseAndPressWithOneTimeStampAreNoNewPress)
{
    send(XCB_KEY_PRESS, 1000);
    send(XCB_KEY_RELEASE, 1660);
    EXPECT_TRUE(send(XCB_KEY_PRESS, 1660));
    send(XCB_KEY_RELEASE, 1700);
    EXPECT_EQ(reported(), std::vector<quint32>{3});

    send(XCB_KEY_PRESS, 1701);
    EXPECT_EQ(reported(), (std::vector<quint32>{3, 3}));
}

TEST_F(X11GlobalHotkeysFilter, PressesOnOtherWindowsGoOnToQt)
{
    EXPECT_FALSE(send(XCB_KEY_PRESS, 1000, false));
    EXPECT_TRUE(reported().empty());
}

// The capture overlay grabs the keyboard while the hot key is still down: the release goes to it.
TEST_F(X11GlobalHotkeysFilter, AReleaseOnAnotherWindowEndsThePress)
{
    send(XCB_KEY_PRESS, 1000);
    EXPECT_FALSE(send(XCB_KEY_RELEASE, 1100, false));

    EXPECT_TRUE(send(XCB_KEY_PRESS, 2000));
    EXPECT_EQ(reported(), (std::vector<quint32>{3, 3}));
}
