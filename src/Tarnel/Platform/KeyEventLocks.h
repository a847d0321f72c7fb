#pragma once

// The lock keys' state at a key event. Caps Lock is no Qt keyboard modifier; only the platform's own
// key state tells whether it was on.

class QKeyEvent;

class KeyEventLocks
{
public:
    virtual ~KeyEventLocks() = default;

    // Whether Caps Lock was on when the event was made; off where the platform does not tell.
    virtual bool isCapsLockOn(const QKeyEvent& event) const = 0;
};
