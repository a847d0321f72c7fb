#include "TrayIcon.h"

#include "Tarnel/App/MenuActions.h"
#include "Tarnel/Platform/AppIcon.h"

#include <QAction>
#include <QCursor>

TrayIcon::TrayIcon()
{
    // The keys are shown as the Capture menu shows them, but the global hot keys alone press them.
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        QAction* capture = MenuActions::capture(mode, &m_menu, false);
        capture->setText(capture->text() + QLatin1Char('\t') +
                         shortcut(mode).toString(QKeySequence::NativeText));
        m_menu.addAction(capture);
    }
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
