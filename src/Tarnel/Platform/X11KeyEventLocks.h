#pragma once

// On xcb the native modifiers of a key event are the X key state, whose Lock bit is Caps Lock; on
// other platforms (offscreen) Caps Lock counts as off.

#include "KeyEventLocks.h"

class X11KeyEventLocks final : public KeyEventLocks
{
public:
    bool isCapsLockOn(const QKeyEvent& event) const override;
};
