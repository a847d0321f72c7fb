#include "TrayIcon.h"

#include "Tarnel/App/MenuActions.h"
#include "Tarnel/Platform/AppIcon.h"

#include <QAction>
#include <QCursor>

TrayIcon::TrayIcon(HotkeyManager& hotkeys) : m_hotkeys(hotkeys)
{
    for (const CaptureMode mode : allCases<CaptureMode>())
        m_menu.addAction(MenuActions::capture(mode, &m_menu, false));
    showBindings();
    connect(&hotkeys, &HotkeyManager::bindingsChanged, this, &TrayIcon::showBindings);
    m_menu.addSeparator();
    m_menu.addAction(MenuActions::openQuillory(&m_menu));
    m_menu.addAction(MenuActions::settings(&m_menu));
    m_menu.addSeparator();
    m_menu.addAction(MenuActions::quit(&m_menu, false));

    m_icon.setIcon(AppIcon::symbolic());
    m_icon.setToolTip(QStringLiteral("Quillory"));
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_menu.popup(QCursor::pos());
    });
    m_icon.show();
}

// The keys are shown after a tab, where a menu shows shortcuts, but the global hot keys alone press
// them.
void TrayIcon::showBindings()
{
    const QList<QAction*> captures = m_menu.actions();
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        const QString keys = m_hotkeys.binding(hotkeyId(mode));
        captures[int(mode)]->setText(keys.isEmpty() ? title(mode) : title(mode) + QLatin1Char('\t') + keys);
    }
}
