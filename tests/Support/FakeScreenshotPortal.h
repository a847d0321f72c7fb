#pragma once

// The desktop's screenshot portal, on a test's private bus: it owns the portal's name, replies to
// Screenshot with the request path a portal builds from the caller's token (or one of its own), and
// answers with the Response it is told to, writing the picture it names only then. Told nothing, it
// does not answer until answerLastCall(). It notes the calls and every Close of a request.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QImage>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

class FakeScreenshotPortal final : public QDBusVirtualObject
{
public:
    struct Answer
    {
        uint response = 0;
        QVariantMap results;
        // Runs just before the Response is sent (writes the picture).
        std::function<void()> before;
    };

    explicit FakeScreenshotPortal(QDBusConnection bus) : m_bus(std::move(bus))
    {
        m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                    QDBusConnection::SubPath);
        m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~FakeScreenshotPortal() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"), QDBusConnection::UnregisterTree);
    }

    std::optional<Answer> answer;
    // Replies with this path instead of the one built from the token (as older portals did).
    std::optional<QString> ownPath;
    std::vector<QDBusMessage> calls;
    std::vector<QString> closed;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("Close")) {
            closed.push_back(message.path());
            connection.send(message.createReply());
            return true;
        }
        calls.push_back(message);
        const QString token = options(message).value(QStringLiteral("handle_token")).toString();
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path =
            ownPath.value_or(QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + '/' + token);
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        m_lastPath = path;
        if (!answer)
            return true;
        // A portal that names its own path answers only later, as the caller needs time to listen there.
        if (ownPath)
            QTimer::singleShot(200, [=, this] { respond(path, connection); });
        else
            respond(path, connection);
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }

    // Answers the last call now, with `answer`, as a desktop does once its user has answered.
    void answerLastCall() { respond(m_lastPath, m_bus); }

    // The options (a{sv}) a call came with.
    static QVariantMap options(const QDBusMessage& call)
    {
        return qdbus_cast<QVariantMap>(call.arguments().last());
    }

private:
    void respond(const QString& path, const QDBusConnection& connection)
    {
        if (answer->before)
            answer->before();
        QDBusMessage response = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        response << answer->response << answer->results;
        connection.send(response);
    }

    QDBusConnection m_bus;
    QString m_lastPath;
};
