#pragma once

// The application's icon in the desktop's system tray, whose click on either button opens the tray
// menu at the icon, as the desktop's own tray menus open. On a desktop without a tray the icon waits
// unseen until one appears; the application works without it (hot keys, the main window, a second
// launch).

#include "Tarnel/Platform/TrayItem.h"
#include "Tarnel/Shared/HotkeyManager.h"

#include <QMenu>
#include <QObject>
#include <memory>

class TrayIcon final : public QObject
{
    Q_OBJECT

public:
    // Shown at once, as `item`. The capture items show the keys `hotkeys` has bound for them, as they
    // change.
    TrayIcon(HotkeyManager& hotkeys, std::unique_ptr<TrayItem> item);
    // In the desktop's tray, with the application's hot keys.
    TrayIcon();

    TrayItem& item() { return *m_item; }
    QMenu& menu() { return m_menu; }

private:
    void showBindings();

    HotkeyManager& m_hotkeys;
    QMenu m_menu;
    std::unique_ptr<TrayItem> m_item;
};
