#pragma once

// The registry of the application's global hot keys: what runs when each one is pressed. Hot keys
// are registered once at launch and never removed; one that cannot be registered writes one line on
// standard error ("Quillory: hotkey 3 could not be registered (status 10)") and the others go on.
// Only a relaunch lets go of them for a moment, so that the new instance can take them, and takes
// them back if that instance could not be started.
//
// Where the platform binds no keys (a Wayland desktop without a shortcuts portal) nothing is grabbed
// and nothing is logged: the desktop's own keyboard settings run the capture commands instead, and
// the views say so. What the views show as each hot key's keys is binding(), which follows the
// desktop (the keys it really bound, none where none is). GUI thread only.

#include "Tarnel/Platform/GlobalHotkeys.h"

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class HotkeyManager final : public QObject
{
    Q_OBJECT

public:
    // On the platform's hot keys; created on first use, never released (its grabs end with the
    // display connection, which closes with the application).
    static HotkeyManager& shared();

    explicit HotkeyManager(std::unique_ptr<GlobalHotkeys> keys);

    // Runs `handler` on a later turn of the event loop whenever the hot key's keys are pressed,
    // wherever the focus is. A second registration of an id replaces its handler.
    void registerHotkey(const GlobalHotkeys::Hotkey& hotkey, std::function<void()> handler);

    // The ids whose keys are grabbed, in order.
    const std::vector<quint32>& registered() const { return m_refs; }

    // Whether the application binds its keys; when not, the desktop's keyboard settings do.
    bool bindsKeys() const { return m_keys->bindsKeys(); }
    // The keys that press `id` now, as the user reads them; empty while none do.
    QString binding(quint32 id) const { return m_keys->trigger(id); }

    // Ungrabs every key, keeping what each one runs.
    void releaseAll();
    // Grabs again the keys that releaseAll() let go of; one refused now is logged as at launch.
    void grabAgain();

    // The display's time stamp of the latest hot-key press, 0 before the first: a window brought
    // forward by a hot key activates with it.
    quint32 lastPressTime() const { return m_keys->lastPressTime(); }

Q_SIGNALS:
    // What binding() answers may have changed.
    void bindingsChanged();

private:
    void installEventHandlerIfNeeded();
    void grab(quint32 id);
    void pressed(quint32 id) const;

    std::unique_ptr<GlobalHotkeys> m_keys;
    std::unordered_map<quint32, std::function<void()>> m_handlers;
    std::unordered_map<quint32, GlobalHotkeys::Hotkey> m_hotkeys;
    std::vector<quint32> m_refs;
    std::vector<quint32> m_released;
    bool m_eventHandlerInstalled = false;
};
