/*
 * Grabs digit hot keys on the root window over Qt's own X connection and reports their presses
 * through a native event filter. The constructor reads the keyboard's symbols and modifier bits,
 * which grabbing uses to turn a key sequence into keycodes and masks. Hot keys grabbed in full are
 * kept in one list, which the filter searches and ungrabAll() empties. The filter also remembers
 * the key held and the last release, to tell a new press from auto-repeat.
 */
#include "X11GlobalHotkeys.h"

#include "X11Connection.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <X11/keysym.h>
#include <algorithm>

using X11Connection::Reply;

namespace {

// The eight modifier bits of a key event's state; the bits above them are pointer buttons.
constexpr quint16 modifierBits = 0xff;

xcb_keysym_t keysym(Qt::Key key)
{
    // Both ranges are consecutive, so Qt::Key_5 becomes XK_0 + 5. Any other key has no symbol
    // here, hence no keycodes, and grab() answers notAvailable.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    return XCB_NO_SYMBOL;
}

bool isKeyEvent(const xcb_generic_event_t& event)
{
    // The top bit only marks an event that another client sent; it is masked off to leave the
    // type.
    const quint8 type = event.response_type & ~0x80;
    return type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE;
}

} // namespace

X11GlobalHotkeys::X11GlobalHotkeys() : m_connection(X11Connection::qtConnection())
{
    // Without a connection the object stays idle: grab() refuses and ungrabAll() returns at once.
    if (!m_connection)
        return;
    m_root = X11Connection::defaultScreen(m_connection)->root;
    m_symbols = xcb_key_symbols_alloc(m_connection);
    readModifierMapping();
}

X11GlobalHotkeys::~X11GlobalHotkeys()
{
    // The connection is Qt's and is not closed here, so the grabs would not end with this object
    // by themselves.
    ungrabAll();
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

void X11GlobalHotkeys::readModifierMapping()
{
    const Reply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!mapping)
        return;
    const xcb_keycode_t* mapped = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // The bit of the first modifier (Shift, Lock, Control, Mod1 … Mod5) that one of the keys carries.
    const auto bitOf = [&](std::initializer_list<xcb_keysym_t> keysyms) -> quint16 {
        for (int modifier = 0; modifier < 8; ++modifier) {
            // The mapping is eight rows of perModifier keycodes. With four per row, Control (row
            // 2) has entries 8 to 11 and the bit 1 << 2 = 4.
            const xcb_keycode_t* first = mapped + modifier * perModifier;
            for (xcb_keysym_t keysym : keysyms) {
                for (xcb_keycode_t keycode : keycodes(keysym)) {
                    if (std::find(first, first + perModifier, keycode) != first + perModifier)
                        return quint16(1u << modifier);
                }
            }
        }
        return 0;
    };
    // Alt keeps its earlier mask when no modifier carries it, while a Num Lock mask of 0 means
    // that there is none to allow for.
    if (const quint16 alt = bitOf({XK_Alt_L, XK_Alt_R}))
        m_altMask = alt;
    m_numLockMask = bitOf({XK_Num_Lock});
}

std::vector<xcb_keycode_t> X11GlobalHotkeys::keycodes(xcb_keysym_t keysym) const
{
    std::vector<xcb_keycode_t> result;
    if (!m_symbols || keysym == XCB_NO_SYMBOL)
        return result;
    // Several keycodes can produce one symbol; xcb returns them in an allocated array that ends
    // with XCB_NO_SYMBOL.
    const Reply<xcb_keycode_t> found(xcb_key_symbols_get_keycode(m_symbols, keysym));
    for (const xcb_keycode_t* keycode = found.get(); keycode && *keycode != XCB_NO_SYMBOL; ++keycode)
        result.push_back(*keycode);
    return result;
}

quint16 X11GlobalHotkeys::modifierMask(Qt::KeyboardModifiers modifiers) const
{
    Q_ASSERT(!(modifiers & ~(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)));
    quint16 mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::AltModifier)
        mask |= m_altMask;
    return mask;
}

std::vector<X11GlobalHotkeys::Combination> X11GlobalHotkeys::combinations(const Grabbed& hotkey) const
{
    // X matches a grab's modifiers exactly, so a grab without Caps Lock stays silent while it is
    // on. Each keycode is therefore grabbed once per lock state: four times with a Num Lock mask,
    // twice without.
    std::vector<quint16> locks = {0, XCB_MOD_MASK_LOCK};
    if (m_numLockMask)
        locks.insert(locks.end(), {m_numLockMask, quint16(XCB_MOD_MASK_LOCK | m_numLockMask)});
    std::vector<Combination> result;
    for (xcb_keycode_t keycode : hotkey.keycodes) {
        for (quint16 lock : locks)
            result.push_back({keycode, quint16(hotkey.modifiers | lock)});
    }
    return result;
}

// The grabs change only when the registry asks: nothing changes on the display's side.
void X11GlobalHotkeys::installEventHandler(Pressed pressed, TriggersChanged)
{
    // Stored before the filter is installed, so that no press can find the callback unset. The
    // application object must exist by now.
    m_pressed = std::move(pressed);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

int X11GlobalHotkeys::grab(const Hotkey& wantedHotkey)
{
    const Grabbed hotkey{wantedHotkey.id, wantedHotkey.keys, keycodes(keysym(wantedHotkey.keys.key())),
                         modifierMask(wantedHotkey.keys.keyboardModifiers())};
    if (!m_connection || hotkey.keycodes.empty())
        return notAvailable;
    const std::vector<Combination> wanted = combinations(hotkey);
    std::vector<xcb_void_cookie_t> cookies;
    // All requests go out before the first error is checked, which saves a wait for the server per
    // combination.
    for (const Combination& combination : wanted) {
        cookies.push_back(xcb_grab_key_checked(m_connection, false, m_root, combination.modifiers,
                                               combination.keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    }
    int status = grabbed;
    std::vector<Combination> made;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookies[i]));
        // The first error becomes the status, such as 10 (BadAccess) when another client holds the
        // combination. The loop still goes on, as the grabs that succeeded must be known to be
        // undone.
        if (!error)
            made.push_back(wanted[i]);
        else if (status == grabbed)
            status = error->error_code;
    }
    if (status != grabbed) {
        // A hot key that works only while a lock is on would baffle the user more than none.
        ungrab(made);
        // Ungrabbing only queues requests; no reply is awaited here that would send them.
        xcb_flush(m_connection);
        return status;
    }
    m_hotkeys.push_back(hotkey);
    return grabbed;
}

void X11GlobalHotkeys::ungrabAll()
{
    if (!m_connection)
        return;
    // The combinations are worked out again, not stored, so m_numLockMask must not change while
    // hot keys are grabbed, or other combinations would be released than were grabbed.
    for (const Grabbed& hotkey : m_hotkeys)
        ungrab(combinations(hotkey));
    m_hotkeys.clear();
    // A round trip: the server has handled the ungrabs before another program asks for the keys.
    const Reply<xcb_get_input_focus_reply_t> synced(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

QString X11GlobalHotkeys::trigger(quint32 id) const
{
    const auto grabbedHotkey = std::find_if(m_hotkeys.begin(), m_hotkeys.end(),
                                            [id](const Grabbed& hotkey) { return hotkey.id == id; });
    return grabbedHotkey == m_hotkeys.end()
               ? QString()
               : QKeySequence(grabbedHotkey->keys).toString(QKeySequence::NativeText);
}

void X11GlobalHotkeys::ungrab(const std::vector<Combination>& combinations)
{
    for (const Combination& combination : combinations)
        xcb_ungrab_key(m_connection, combination.keycode, m_root, combination.modifiers);
}

bool X11GlobalHotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !isKeyEvent(*static_cast<xcb_generic_event_t*>(message)))
        return false;
    // Press and release events share one layout.
    const auto& event = *static_cast<const xcb_key_press_event_t*>(message);
    // A window of ours that grabs the keyboard while the key is still down (the capture overlay)
    // receives its release; the key is up all the same.
    if ((event.response_type & ~0x80) == XCB_KEY_RELEASE) {
        // Auto-repeat can arrive as a release and a press with the same time stamp, so the release
        // is noted for isAutoRepeat() to compare. The event itself is passed on.
        if (event.detail == m_heldKeycode) {
            m_heldKeycode = 0;
            m_releasedKeycode = event.detail;
            m_releaseTime = event.time;
        }
        return false;
    }
    // Grabs are made on the root window; key presses reported for other windows are left to Qt.
    if (event.event != m_root)
        return false;
    const Grabbed* hotkey = hotkeyPressed(event);
    if (!hotkey)
        return false;
    const bool repeat = isAutoRepeat(event);
    // Set for repeats too: the release before a repeat has cleared it, and the key's final release
    // must find it again.
    m_heldKeycode = event.detail;
    if (!repeat) {
        m_lastPressTime = event.time;
        // Queued, so the callback runs on a later turn of the event loop and not inside the
        // filter. The id is copied because the list may have changed by then.
        QMetaObject::invokeMethod(
            &m_receiver, [this, id = hotkey->id] { m_pressed(id); }, Qt::QueuedConnection);
    }
    return true;
}

const X11GlobalHotkeys::Grabbed* X11GlobalHotkeys::hotkeyPressed(const xcb_key_press_event_t& event) const
{
    // Undoes what combinations() added: Control (4) with Caps Lock (2) arrives as 6 and is
    // compared as 4.
    const quint16 modifiers = event.state & modifierBits & ~(XCB_MOD_MASK_LOCK | m_numLockMask);
    for (const Grabbed& hotkey : m_hotkeys) {
        if (hotkey.modifiers == modifiers &&
            std::find(hotkey.keycodes.begin(), hotkey.keycodes.end(), event.detail) != hotkey.keycodes.end())
            return &hotkey;
    }
    return nullptr;
}

bool X11GlobalHotkeys::isAutoRepeat(const xcb_key_press_event_t& press) const
{
    // A press of a key still held is a repeat. So is one at the very time of its release: released
    // at 5000 and pressed at 5000 is a repeat, pressed at 5080 is a new press.
    return press.detail == m_heldKeycode ||
           (press.detail == m_releasedKeycode && press.time == m_releaseTime);
}
