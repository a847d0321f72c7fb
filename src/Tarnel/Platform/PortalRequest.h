#pragma once

// One call of a desktop portal method that answers through a Request object: the method returns at
// once with the request's path, and the result comes later in the request's Response signal
// (response 0 success, 1 cancelled by the user, 2 anything else, with a dictionary of results).
//
// The signal is subscribed to before the call is sent, at the path the portal will use (built from
// the connection's unique name and a handle token of ours), so that a fast Response is never lost;
// an older portal that answers with another path is followed there. A call that fails on the bus
// counts as response 2. GUI thread only.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>
#include <functional>

class PortalRequest final : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(uint response, const QVariantMap& results)>;

    static constexpr uint success = 0;
    static constexpr uint failed = 2;

    // Sends `call` with `options` (to which the handle token is added) as its last argument, and hands
    // the response to `done` once, unless `context` is gone by then.
    static void send(const QDBusConnection& bus, QDBusMessage call, QVariantMap options, QObject* context,
                     Done done);

private Q_SLOTS:
    void response(uint response, const QVariantMap& results);

private:
    PortalRequest(const QDBusConnection& bus, QObject* context, Done done);
    bool listen(const QString& path);
    void stopListening();
    void finish(uint response, const QVariantMap& results);

    QDBusConnection m_bus;
    QString m_path;
    Done m_done;
};
