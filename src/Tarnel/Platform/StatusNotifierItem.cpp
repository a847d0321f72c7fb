/*
 * Puts a tray icon on the bus it is given by exporting the item's adaptor and announcing the
 * item's bus name to the desktop's watcher. The first show registers everything; later ones store
 * the new icon and tooltip and signal the change, and the adaptor reads both from the item.
 * m_shown keeps the two cases apart and also decides whether a newly started watcher is told and
 * whether the destructor has anything to withdraw.
 */
#include "StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");

// Unique on the bus: the process's id and the item's number in it.
QString nextServiceName()
{
    // Counted up before use: process 4321 names its first item org.kde.StatusNotifierItem-4321-1.
    static int items = 0;
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++items);
}

} // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus)
    : m_bus(std::move(bus)), m_service(nextServiceName()), m_adaptor(new StatusNotifierItemAdaptor(*this)),
      m_watcher(watcherService, m_bus, QDBusServiceWatcher::WatchForRegistration)
{
    StatusNotifierItemAdaptor::registerTypes();
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        if (m_shown)
            tellWatcher();
    });
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (!m_shown)
        return;
    m_bus.unregisterService(m_service);
    m_bus.unregisterObject(itemPath);
}

bool StatusNotifierItem::isWatched(const QDBusConnection& bus)
{
    // The connection is tested first, as a closed one has no interface to ask.
    return bus.isConnected() && bus.interface()->isServiceRegistered(watcherService);
}

void StatusNotifierItem::show(const QIcon& icon, const QString& toolTip)
{
    m_icon = icon;
    m_toolTip = toolTip;
    if (m_shown) {
        Q_EMIT m_adaptor->NewIcon();
        Q_EMIT m_adaptor->NewToolTip();
        return;
    }
    m_shown = true;
    // The object is exported before the name is taken and announced, so a tray that follows the
    // name finds the item already there.
    m_bus.registerObject(itemPath, this, QDBusConnection::ExportAdaptors);
    m_bus.registerService(m_service);
    tellWatcher();
}

void StatusNotifierItem::clicked(int x, int y)
{
    // The menu is anchored to a rectangle of one pixel at the click.
    Q_EMIT menuRequested(QRect(x, y, 1, 1));
}

// Without a watcher yet the call fails quietly; the watcher is told once it starts.
void StatusNotifierItem::tellWatcher()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(watcherService, QStringLiteral("/StatusNotifierWatcher"),
                                       watcherService, QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    m_bus.asyncCall(call);
}
