#pragma once

// The registry of the application's global hot keys: what runs when each one is pressed. Hot keys
// are registered once at launch and never removed; one that cannot be registered writes one line on
// standard error ("Quillory: hotkey 3 could not be registered (status 10)") and the others go on.
// Only a relaunch lets go of them for a moment, so that the new instance can take them, and takes
// them back if that instance could not be started. GUI thread only.

#include "Tarnel/Platform/GlobalHotkeys.h"

#include <QKeyCombination>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <qnamespace.h>
#include <unordered_map>
#include <vector>

class HotkeyManager
{
public:
    // On the platform's hot keys; created on first use, never released (its grabs end with the
    // display connection, which closes with the application).
    static HotkeyManager& shared();

    explicit HotkeyManager(std::unique_ptr<GlobalHotkeys> keys);

    // Runs `handler` on a later turn of the event loop whenever the key with exactly these modifiers
    // is pressed, wherever the focus is. A second registration of an id replaces its handler.
    void registerHotkey(quint32 id, Qt::Key key, Qt::KeyboardModifiers modifiers,
                        std::function<void()> handler);

    // The ids whose keys are grabbed, in order.
    const std::vector<quint32>& registered() const { return m_refs; }

    // Ungrabs every key, keeping what each one runs.
    void releaseAll();
    // Grabs again the keys that releaseAll() let go of; one refused now is logged as at launch.
    void grabAgain();

    // The display's time stamp of the latest hot-key press, 0 before the first: a window brought
    // forward by a hot key activates with it.
    quint32 lastPressTime() const { return m_keys->lastPressTime(); }

private:
    void installEventHandlerIfNeeded();
    void grab(quint32 id);
    void pressed(quint32 id) const;

    std::unique_ptr<GlobalHotkeys> m_keys;
    std::unordered_map<quint32, std::function<void()>> m_handlers;
    std::unordered_map<quint32, QKeyCombination> m_combinations;
    std::vector<quint32> m_refs;
    std::vector<quint32> m_released;
    bool m_eventHandlerInstalled = false;
};
