/*
 * Keeps what each hot key runs apart from whether its keys are grabbed. A grab that succeeds puts
 * the id in m_refs, and a press comes back through the event handler to pressed(), which looks up
 * the handler by id. releaseAll() and grabAgain() pass the ids through m_released, so a key
 * refused earlier isn't tried again.
 */
#include "HotkeyManager.h"

#include "Tarnel/Platform/Backends.h"

#include <QtDebug>
#include <utility>

HotkeyManager& HotkeyManager::shared()
{
    static HotkeyManager* const manager = new HotkeyManager(Backends::makeGlobalHotkeys());
    return *manager;
}

HotkeyManager::HotkeyManager(std::unique_ptr<GlobalHotkeys> keys) : m_keys(std::move(keys)) {}

void HotkeyManager::registerHotkey(const GlobalHotkeys::Hotkey& hotkey, std::function<void()> handler)
{
    installEventHandlerIfNeeded();
    m_handlers[hotkey.id] = std::move(handler);
    // Stored before grab(), whose at() throws for an unknown id.
    m_hotkeys.insert_or_assign(hotkey.id, hotkey);
    if (m_keys->bindsKeys())
        grab(hotkey.id);
}

void HotkeyManager::releaseAll()
{
    m_keys->ungrabAll();
    m_released.insert(m_released.end(), m_refs.begin(), m_refs.end());
    m_refs.clear();
    Q_EMIT bindingsChanged();
}

void HotkeyManager::grabAgain()
{
    // The list is emptied first, so a second call grabs nothing twice.
    for (const quint32 id : std::exchange(m_released, {}))
        grab(id);
}

void HotkeyManager::grab(quint32 id)
{
    const int status = m_keys->grab(m_hotkeys.at(id));
    if (status == GlobalHotkeys::grabbed)
        m_refs.push_back(id);
    else
        qWarning("Quillory: hotkey %u could not be registered (status %d)", id, status);
    Q_EMIT bindingsChanged();
}

void HotkeyManager::installEventHandlerIfNeeded()
{
    if (m_eventHandlerInstalled)
        return;
    m_keys->installEventHandler([this](quint32 id) { pressed(id); }, [this] { Q_EMIT bindingsChanged(); });
    m_eventHandlerInstalled = true;
}

void HotkeyManager::pressed(quint32 id) const
{
    const auto handler = m_handlers.find(id);
    if (handler != m_handlers.end())
        handler->second();
}
