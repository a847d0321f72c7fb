#pragma once

// Key combinations that reach the application wherever the keyboard focus is. A combination is
// bound for the whole desktop under an id; each press of it reports that id once, on a later turn
// of the event loop, however long the key is held. GUI thread only.
//
// Who binds the keys depends on the desktop: on X11 the application grabs them itself; on a Wayland
// desktop with a shortcuts portal the desktop binds them, starting from the keys asked for, and may
// let the user choose others; on other Wayland desktops no program can bind keys, and the desktop's
// own keyboard settings run the capture commands instead (bindsKeys() is false).

#include <QKeyCombination>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <qnamespace.h>

class GlobalHotkeys
{
public:
    using Pressed = std::function<void(quint32 id)>;
    using TriggersChanged = std::function<void()>;

    struct Hotkey
    {
        quint32 id;
        // A digit with exactly these modifiers (Ctrl, Shift and Alt).
        QKeyCombination keys;
        // Stable across launches: how the desktop remembers the user's own choice of keys.
        QString name;
        // What the desktop's shortcut settings list it as.
        QString description;
    };

    // What grab() answers when every part of the grab succeeded, or the desktop was asked to bind
    // the key.
    static constexpr int grabbed = 0;
    // What grab() answers when nothing can be grabbed here: no display that allows it, or a key
    // missing from the keyboard.
    static constexpr int notAvailable = -1;

    virtual ~GlobalHotkeys() = default;

    // Whether this backend binds keys at all; when not, grab() answers `notAvailable` and the desktop's
    // own keyboard settings are the place to bind the capture commands.
    virtual bool bindsKeys() const = 0;

    // Starts reporting presses of the combinations grabbed, before or after this call, to `pressed`,
    // and changes of what trigger() answers that happen on the desktop's side (the user chose other
    // keys, the desktop's service went away) to `changed`. Called once.
    virtual void installEventHandler(Pressed pressed, TriggersChanged changed) = 0;

    // Grabs the hot key's combination, whether Caps Lock and NumLock are on or not. All or nothing:
    // `grabbed`, else the display's status code (an X error code such as 10 when another program holds
    // the combination) or `notAvailable`, and then nothing stays grabbed.
    virtual int grab(const Hotkey& hotkey) = 0;

    // Releases every combination grabbed; once this returns, another program may grab them.
    virtual void ungrabAll() = 0;

    // The keys that press `id` now, as the user reads them ("Ctrl+Shift+2"); empty while none do.
    virtual QString trigger(quint32 id) const = 0;

    // The display's time stamp of the latest reported press, 0 before the first and where presses
    // carry no display time. A window shown in answer to a hot key activates with it, since the press
    // never reached the application's windows.
    virtual quint32 lastPressTime() const = 0;
};
