#pragma once

// The tray item of a desktop whose tray follows the StatusNotifierItem protocol (KDE Plasma's panel,
// sway's bar, the tray extensions of other desktops), which is the only kind a Wayland desktop has.
// The item is an object on the session bus that the desktop's tray finds through its watcher
// (org.kde.StatusNotifierWatcher); a watcher that starts or restarts later is told again. The tray
// passes a click on with the point where it happened, which is where the menu belongs.

#include "StatusNotifierItemAdaptor.h"
#include "TrayItem.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

class StatusNotifierItem final : public TrayItem
{
    Q_OBJECT

public:
    explicit StatusNotifierItem(QDBusConnection bus);
    ~StatusNotifierItem() override;

    // Whether a tray of this kind watches the bus now.
    static bool isWatched(const QDBusConnection& bus);

    void show(const QIcon& icon, const QString& toolTip) override;

    // The bus name under which the item is found, once shown.
    const QString& serviceName() const { return m_service; }
    const QIcon& icon() const { return m_icon; }
    const QString& toolTip() const { return m_toolTip; }
    // A click the tray passed on, at a point in global coordinates.
    void clicked(int x, int y);

private:
    void tellWatcher();

    QDBusConnection m_bus;
    QString m_service;
    StatusNotifierItemAdaptor* m_adaptor;
    QDBusServiceWatcher m_watcher;
    QIcon m_icon;
    QString m_toolTip;
    bool m_shown = false;
};
