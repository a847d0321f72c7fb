/*
 * Plays both sides of the desktop tray around a StatusNotifierItem, on a private bus made by each
 * test. FakeWatcher owns the watcher's service name and records the registrations it receives,
 * while Tray calls the item as a panel would, to read properties and send clicks. Registrations
 * and clicks arrive asynchronously, so the tests poll with a time limit while the event loop runs.
 */
#include "Tarnel/Platform/StatusNotifierItem.h"

#include "Support/PrivateBus.h"
#include "Tarnel/Platform/AppIcon.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// The desktop tray's watcher on the test's bus: notes every item it is told of.
class FakeWatcher final : public QDBusVirtualObject
{
public:
    explicit FakeWatcher(PrivateBus& bus, const QString& name) : m_bus(bus.connect(name))
    {
        // The object is registered before the name, so whoever sees the name appear can already
        // call it.
        m_bus.registerVirtualObject(watcherPath, this);
        m_bus.registerService(watcherService);
    }
    ~FakeWatcher() override
    {
        // Giving up the name lets the next watcher claim it on its own connection.
        m_bus.unregisterService(watcherService);
        m_bus.unregisterObject(watcherPath);
    }

    QStringList items() const
    {
        // The list is copied under the lock, because the test polls it while handleMessage may be
        // appending from another thread.
        const QMutexLocker locked(&m_mutex);
        return m_items;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false leaves any other call unhandled, for QtDBus to answer with an error.
        if (message.member() != QStringLiteral("RegisterStatusNotifierItem"))
            return false;
        {
            // The inner scope releases the lock before the reply is sent.
            const QMutexLocker locked(&m_mutex);
            m_items << message.arguments().value(0).toString();
        }
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }

private:
    QDBusConnection m_bus;
    mutable QMutex m_mutex;
    QStringList m_items;
};

// The tray's side: reads the item's properties and clicks it.
class Tray
{
public:
    Tray(PrivateBus& bus, QString service)
        : m_bus(bus.connect(QStringLiteral("tray"))), m_service(std::move(service))
    {}

    // The standard Get call wraps its result in a D-Bus variant, which is unwrapped here.
    // Structured values such as ToolTip still come out as a QDBusArgument and need qdbus_cast.
    QVariant property(const QString& name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(m_service, QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << name;
        // The item answers on this thread.
        const QDBusMessage reply = m_bus.call(get, QDBus::BlockWithGui);
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    void click(const QString& method, int x, int y)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(m_service, QStringLiteral("/StatusNotifierItem"),
                                           QStringLiteral("org.kde.StatusNotifierItem"), method);
        call << x << y;
        // The call is not waited for; its effect shows once the test runs the event loop. Calls
        // sent over one connection keep their order, which the checks on the first and second
        // request rely on.
        m_bus.asyncCall(call);
    }

private:
    QDBusConnection m_bus;
    QString m_service;
};

} // namespace

TEST(StatusNotifierItem, IsToldToTheWatcherWhenItStartsAndAgainWhenItRestarts)
{
    PrivateBus bus;
    const QDBusConnection application = bus.connect(QStringLiteral("application"));
    StatusNotifierItem item(application);
    item.show(AppIcon::symbolic(), QStringLiteral("Quillory"));
    // No watcher exists yet when the item is shown, so the later registration must come from
    // noticing that one has appeared.
    EXPECT_FALSE(StatusNotifierItem::isWatched(application));

    {
        FakeWatcher watcher(bus, QStringLiteral("watcher"));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return watcher.items() == QStringList{item.serviceName()}; }, 5000));
        EXPECT_TRUE(StatusNotifierItem::isWatched(application));
    }
    // The first watcher is gone at the end of the block above. This one starts with an empty list,
    // so its entry proves a new registration.
    FakeWatcher restarted(bus, QStringLiteral("restarted"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return restarted.items() == QStringList{item.serviceName()}; }, 5000));
}

TEST(StatusNotifierItem, TrayReadsTheIconAndPassesClicksOnWithTheirPoint)
{
    PrivateBus bus;
    StatusNotifierItem item(bus.connect(QStringLiteral("application")));
    item.show(AppIcon::symbolic(), QStringLiteral("Quillory"));
    Tray tray(bus, item.serviceName());

    EXPECT_EQ(tray.property(QStringLiteral("ItemIsMenu")).toBool(), false);
    EXPECT_EQ(tray.property(QStringLiteral("Status")).toString(), "Active");
    const auto toolTip = qdbus_cast<StatusNotifierItemAdaptor::ToolTip>(
        tray.property(QStringLiteral("ToolTip")).value<QDBusArgument>());
    EXPECT_EQ(toolTip.title, "Quillory");
    const auto pixmaps = qdbus_cast<StatusNotifierItemAdaptor::Pixmaps>(
        tray.property(QStringLiteral("IconPixmap")).value<QDBusArgument>());
    QList<int> sides;
    for (const StatusNotifierItemAdaptor::Pixmap& pixmap : pixmaps) {
        sides << pixmap.width;
        // Four bytes a pixel with no padding between rows: a 16 by 16 pixmap must hold 1024 bytes.
        ASSERT_EQ(pixmap.argb.size(), pixmap.width * pixmap.height * 4);
        // Network byte order: alpha comes first; the glyph covers a good part of the square.
        int opaque = 0;
        for (qsizetype i = 0; i < pixmap.argb.size(); i += 4)
            opaque += quint8(pixmap.argb[i]) == 255;
        // More than an eighth must be fully opaque, so at 16 by 16 over 32 of the 256 pixels.
        EXPECT_GT(opaque, pixmap.width * pixmap.height / 8) << pixmap.width;
    }
    EXPECT_EQ(sides, (QList<int>{16, 22, 24, 32, 48}));

    QSignalSpy requests(&item, &TrayItem::menuRequested);
    tray.click(QStringLiteral("Activate"), 1830, 1066);
    tray.click(QStringLiteral("ContextMenu"), 40, 12);
    // This click must not ask for a menu, so three clicks give two requests.
    tray.click(QStringLiteral("SecondaryActivate"), 5, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests.size() == 2; }, 5000));
    // The wait above ends as soon as two requests are in. This pause gives an unwanted third one
    // time to arrive before the count is checked again.
    QTest::qWait(100);
    ASSERT_EQ(requests.size(), 2);
    // The clicked point arrives as a rectangle of one pixel at the same position.
    EXPECT_EQ(requests[0][0].toRect(), QRect(1830, 1066, 1, 1));
    EXPECT_EQ(requests[1][0].toRect(), QRect(40, 12, 1, 1));
}
