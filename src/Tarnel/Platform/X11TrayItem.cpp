#include "X11TrayItem.h"

#include <QCursor>

X11TrayItem::X11TrayItem()
{
    // No context menu is handed to the icon: Qt would open it at the pointer, on the right button only.
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context)
            return;
        const QRect icon = m_icon.geometry();
        Q_EMIT menuRequested(icon.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : icon);
    });
}

void X11TrayItem::show(const QIcon& icon, const QString& toolTip)
{
    m_icon.setIcon(icon);
    m_icon.setToolTip(toolTip);
    m_icon.show();
}
