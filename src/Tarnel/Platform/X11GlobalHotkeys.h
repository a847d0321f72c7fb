#pragma once

// Global hot keys on X11: passive key grabs on the root window, made and watched on Qt's own
// connection.
//
// The X server matches a grab's modifiers exactly, so a hot key is grabbed once per combination of
// nothing, Caps Lock, NumLock and both added to its modifiers (a plain grab receives nothing while
// NumLock is on), for every keycode that carries its key. Alt's and NumLock's bits come from the
// keyboard's modifier mapping: Mod1 and Mod2 on most keymaps, not all. The grabs report events
// relative to the root window, which takes precedence over the focused window, so a press never also
// reaches one of our windows' shortcuts.
//
// Presses are picked out of Qt's event stream by a native event filter, which only swallows them and
// queues the report. Auto-repeat arrives either as presses without releases (detectable auto-repeat)
// or as release/press pairs with one time stamp; both belong to the press that started it.

#include "GlobalHotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

class X11GlobalHotkeys final : public GlobalHotkeys, public QAbstractNativeEventFilter
{
public:
    // Uses Qt's connection; without one (offscreen, Wayland) nothing can be grabbed.
    X11GlobalHotkeys();
    // Releases the grabs.
    ~X11GlobalHotkeys() override;
    X11GlobalHotkeys(const X11GlobalHotkeys&) = delete;
    X11GlobalHotkeys& operator=(const X11GlobalHotkeys&) = delete;

    bool bindsKeys() const override { return true; }
    void installEventHandler(Pressed pressed, TriggersChanged changed) override;
    int grab(const Hotkey& hotkey) override;
    void ungrabAll() override;
    QString trigger(quint32 id) const override;
    quint32 lastPressTime() const override { return m_lastPressTime; }

    // Swallows the presses of grabbed combinations; everything else goes on to Qt.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Combination
    {
        xcb_keycode_t keycode;
        quint16 modifiers;
    };
    struct Grabbed
    {
        quint32 id;
        QKeyCombination keys;
        std::vector<xcb_keycode_t> keycodes;
        quint16 modifiers;
    };

    void readModifierMapping();
    std::vector<xcb_keycode_t> keycodes(xcb_keysym_t keysym) const;
    quint16 modifierMask(Qt::KeyboardModifiers modifiers) const;
    std::vector<Combination> combinations(const Grabbed& hotkey) const;
    void ungrab(const std::vector<Combination>& combinations);
    const Grabbed* hotkeyPressed(const xcb_key_press_event_t& event) const;
    bool isAutoRepeat(const xcb_key_press_event_t& press) const;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_key_symbols_t* m_symbols = nullptr;
    quint16 m_altMask = XCB_MOD_MASK_1;
    // None when no key carries NumLock.
    quint16 m_numLockMask = 0;
    std::vector<Grabbed> m_hotkeys;
    Pressed m_pressed;
    // The context of queued reports, so that none arrives after the backend is gone.
    QObject m_receiver;
    quint32 m_lastPressTime = 0;
    // The keycode of the hot key held down, and the last hot-key release.
    xcb_keycode_t m_heldKeycode = 0;
    xcb_keycode_t m_releasedKeycode = 0;
    xcb_timestamp_t m_releaseTime = 0;
};
