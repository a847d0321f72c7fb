#include "HotkeyManager.h"

#include "Tarnel/Platform/X11GlobalHotkeys.h"

#include <QtDebug>

HotkeyManager& HotkeyManager::shared()
{
    static HotkeyManager* const manager = new HotkeyManager(std::make_unique<X11GlobalHotkeys>());
    return *manager;
}

HotkeyManager::HotkeyManager(std::unique_ptr<GlobalHotkeys> keys) : m_keys(std::move(keys)) {}

void HotkeyManager::registerHotkey(quint32 id, Qt::Key key, Qt::KeyboardModifiers modifiers,
                                   std::function<void()> handler)
{
    installEventHandlerIfNeeded();
    m_handlers[id] = std::move(handler);
    const int status = m_keys->grab(id, key, modifiers);
    if (status == GlobalHotkeys::grabbed)
        m_refs.push_back(id);
    else
        qWarning("Quillory: hotkey %u could not be registered (status %d)", id, status);
}

void HotkeyManager::installEventHandlerIfNeeded()
{
    if (m_eventHandlerInstalled)
        return;
    m_keys->installEventHandler([this](quint32 id) { pressed(id); });
    m_eventHandlerInstalled = true;
}

void HotkeyManager::pressed(quint32 id) const
{
    const auto handler = m_handlers.find(id);
    if (handler != m_handlers.end())
        handler->second();
}
