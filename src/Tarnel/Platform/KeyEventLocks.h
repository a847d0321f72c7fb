#pragma once

// Caps Lock is no Qt keyboard modifier; only the platform's own key state tells whether it was on.

class QKeyEvent;

// On xcb the native modifiers are the X key state, whose Lock bit is Caps Lock; other platforms do
// not tell, and there it counts as off.
bool isCapsLockOn(const QKeyEvent& event);
