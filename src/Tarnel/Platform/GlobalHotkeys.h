#pragma once

// Key combinations that reach the application wherever the keyboard focus is. A combination is
// grabbed for the whole desktop under an id; each press of it reports that id once, on a later turn
// of the event loop, however long the key is held. GUI thread only.

#include <QtGlobal>
#include <functional>
#include <qnamespace.h>

class GlobalHotkeys
{
public:
    using Pressed = std::function<void(quint32 id)>;

    // What grab() answers when every part of the grab succeeded.
    static constexpr int grabbed = 0;
    // What grab() answers when nothing can be grabbed here: no display that allows it, or a key
    // missing from the keyboard.
    static constexpr int notAvailable = -1;

    virtual ~GlobalHotkeys() = default;

    // Starts reporting presses of the combinations grabbed, before or after this call, to `pressed`.
    // Called once.
    virtual void installEventHandler(Pressed pressed) = 0;

    // Grabs the key (a digit) with exactly these modifiers (Ctrl, Shift and Alt), whether Caps Lock
    // and NumLock are on or not. All or nothing: `grabbed`, else the display's status code
    // (an X error code such as 10 when another program holds the combination) or `notAvailable`, and
    // then nothing stays grabbed.
    virtual int grab(quint32 id, Qt::Key key, Qt::KeyboardModifiers modifiers) = 0;

    // The display's time stamp of the latest reported press, 0 before the first. A window shown in
    // answer to a hot key activates with it, since the press never reached the application's windows.
    virtual quint32 lastPressTime() const = 0;
};
