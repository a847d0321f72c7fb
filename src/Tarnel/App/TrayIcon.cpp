#include "TrayIcon.h"

#include "Tarnel/App/MenuActions.h"
#include "Tarnel/Platform/SymbolIcon.h"

#include <QCursor>

TrayIcon::TrayIcon()
{
    for (const CaptureMode mode : allCases<CaptureMode>())
        m_menu.addAction(MenuActions::capture(mode, &m_menu, false));
    m_menu.addSeparator();
    m_menu.addAction(MenuActions::openQuillory(&m_menu));
    m_menu.addAction(MenuActions::settings(&m_menu));
    m_menu.addSeparator();
    m_menu.addAction(MenuActions::quit(&m_menu, false));

    m_icon.setIcon(SymbolIcon::icon(QStringLiteral("camera.viewfinder")));
    m_icon.setToolTip(QStringLiteral("Quillory"));
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_menu.popup(QCursor::pos());
    });
    m_icon.show();
}
