#pragma once

// The desktop's permission store, on a test's private bus, holding the screenshot answers of one
// entry (table "screenshot", entry "screenshot"): application id to answers, as GNOME's portal
// writes them. Lookup of an entry that holds nothing fails as the real store does; DeletePermission
// removes one application's answers and is noted. It answers on a thread of its own, as the real
// store is another process: the application asks it while waiting.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <vector>

class FakePermissionStore final : public QDBusVirtualObject
{
public:
    using Answers = QMap<QString, QStringList>;

    explicit FakePermissionStore(QDBusConnection bus) : m_bus(std::move(bus))
    {
        qDBusRegisterMetaType<Answers>();
        m_thread.start();
        moveToThread(&m_thread);
        m_bus.registerVirtualObject(path, this);
        m_bus.registerService(service);
    }
    ~FakePermissionStore() override
    {
        m_bus.unregisterService(service);
        m_bus.unregisterObject(path);
        m_thread.quit();
        m_thread.wait();
    }

    void setAnswers(const Answers& answers)
    {
        const QMutexLocker lock(&m_mutex);
        m_answers = answers;
        m_deleted.clear();
    }
    Answers answers() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_answers;
    }
    // The application ids whose answers were deleted, in order.
    std::vector<QString> deleted() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_deleted;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QMutexLocker lock(&m_mutex);
        const QVariantList arguments = message.arguments();
        const bool ours = arguments.size() >= 2 && arguments[0] == QStringLiteral("screenshot") &&
                          arguments[1] == QStringLiteral("screenshot");
        if (message.member() == QLatin1String("Lookup") && ours && !m_answers.isEmpty()) {
            QDBusMessage reply = message.createReply(QVariant::fromValue(m_answers));
            reply << QVariant::fromValue(QDBusVariant(QVariant(0)));
            connection.send(reply);
        } else if (message.member() == QLatin1String("DeletePermission") && ours && arguments.size() == 3) {
            m_deleted.push_back(arguments[2].toString());
            m_answers.remove(arguments[2].toString());
            connection.send(message.createReply());
        } else {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("No entry")));
        }
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }

private:
    static inline const QString service = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
    static inline const QString path = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");

    QDBusConnection m_bus;
    QThread m_thread;
    mutable QMutex m_mutex;
    Answers m_answers;
    std::vector<QString> m_deleted;
};
