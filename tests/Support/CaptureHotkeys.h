#pragma once

// A hot-key registry with the three capture keys grabbed by a fake backend, whose keys the test can
// change as a desktop would (keys->chooseTrigger).

#include "Support/FakeGlobalHotkeys.h"
#include "Tarnel/Capture/CaptureMode.h"
#include "Tarnel/Shared/HotkeyManager.h"

#include <memory>

struct CaptureHotkeys
{
    CaptureHotkeys()
    {
        for (const CaptureMode mode : allCases<CaptureMode>())
            hotkeys.registerHotkey(hotkey(mode), [] {});
    }

    FakeGlobalHotkeys* keys = new FakeGlobalHotkeys;
    HotkeyManager hotkeys{std::unique_ptr<GlobalHotkeys>(keys)};
};
