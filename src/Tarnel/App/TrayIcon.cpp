/*
 * Builds the tray menu from the shared menu actions and opens it when the tray item asks for it.
 * The capture entries come first, and showBindings() rewrites their texts whenever the hot keys
 * change.
 */
#include "TrayIcon.h"

#include "Tarnel/App/MenuActions.h"
#include "Tarnel/Platform/AppIcon.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Shared/PopupPlacement.h"

#include <QAction>

TrayIcon::TrayIcon() : TrayIcon(HotkeyManager::shared(), Backends::makeTrayItem()) {}

TrayIcon::TrayIcon(HotkeyManager& hotkeys, std::unique_ptr<TrayItem> item)
    : m_hotkeys(hotkeys), m_item(std::move(item))
{
    // One action for each mode, added before anything else: showBindings() finds them by
    // int(mode), so an entry placed ahead of them would get the wrong text.
    for (const CaptureMode mode : allCases<CaptureMode>())
        m_menu.addAction(MenuActions::capture(mode, &m_menu, false));
    showBindings();
    connect(&hotkeys, &HotkeyManager::bindingsChanged, this, &TrayIcon::showBindings);
    m_menu.addSeparator();
    m_menu.addAction(MenuActions::openQuillory(&m_menu));
    m_menu.addAction(MenuActions::settings(&m_menu));
    m_menu.addSeparator();
    m_menu.addAction(MenuActions::quit(&m_menu, false));

    connect(m_item.get(), &TrayItem::menuRequested, this, [this](const QRect& anchor) {
        // The size is asked for at each opening, since changed key texts can alter the menu's
        // width.
        m_menu.popup(PopupPlacement::topLeft(anchor, m_menu.sizeHint()));
    });
    m_item->show(AppIcon::symbolic(), QStringLiteral("Quillory"));
}

// The keys are shown after a tab, where a menu shows shortcuts, but the global hot keys alone press
// them.
void TrayIcon::showBindings()
{
    const QList<QAction*> captures = m_menu.actions();
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        const QString keys = m_hotkeys.binding(hotkeyId(mode));
        // The whole text is rebuilt from the title, so an old key does not linger; without a
        // binding the tab is left out too.
        captures[int(mode)]->setText(keys.isEmpty() ? title(mode) : title(mode) + QLatin1Char('\t') + keys);
    }
}
