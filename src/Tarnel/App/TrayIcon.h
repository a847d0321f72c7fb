#pragma once

// The application's icon in the desktop's system tray, with the tray menu as its context menu, also
// shown on a plain click. On a desktop without a tray the icon waits unseen until one appears; the
// application works without it (hot keys, the main window, a second launch).

#include "Tarnel/Shared/HotkeyManager.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

class TrayIcon final : public QObject
{
    Q_OBJECT

public:
    // Shown at once. The capture items show the keys `hotkeys` has bound for them, as they change.
    explicit TrayIcon(HotkeyManager& hotkeys = HotkeyManager::shared());

    QSystemTrayIcon& icon() { return m_icon; }
    QMenu& menu() { return m_menu; }

private:
    void showBindings();

    HotkeyManager& m_hotkeys;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
};
