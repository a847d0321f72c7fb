#pragma once

// Global hot keys where no program may bind keys: a Wayland desktop without a shortcuts portal.
// Nothing is grabbed and no key is ever pressed; the desktop's own keyboard settings run the capture
// commands instead.

#include "GlobalHotkeys.h"

class NoGlobalHotkeys final : public GlobalHotkeys
{
public:
    bool bindsKeys() const override { return false; }
    void installEventHandler(Pressed, TriggersChanged) override {}
    int grab(const Hotkey&) override { return notAvailable; }
    void ungrabAll() override {}
    QString trigger(quint32) const override { return QString(); }
    quint32 lastPressTime() const override { return 0; }
};
