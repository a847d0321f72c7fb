#include "PortalRequest.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Unique within the process, so that two requests under way never share a path.
QString nextHandleToken()
{
    static quint64 counter = 0;
    return QStringLiteral("quillory%1").arg(++counter);
}

// The path the portal gives the request: the sender's unique name without its colon, dots made
// underscores, then the token.
QString requestPath(const QDBusConnection& bus, const QString& token)
{
    const QString sender = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace

PortalRequest::PortalRequest(const QDBusConnection& bus, QObject* context, Done done)
    : QObject(context), m_bus(bus), m_done(std::move(done))
{}

void PortalRequest::send(const QDBusConnection& bus, QDBusMessage call, QVariantMap options, QObject* context,
                         Done done)
{
    const QString token = nextHandleToken();
    options.insert(QStringLiteral("handle_token"), token);
    call << options;
    auto* request = new PortalRequest(bus, context, std::move(done));
    if (!request->listen(requestPath(bus, token))) {
        request->finish(failed, {});
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request,
            [request](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *answered;
                if (reply.isError()) {
                    qWarning("Quillory: portal call failed: %s", qPrintable(reply.error().message()));
                    request->finish(failed, {});
                } else if (reply.value().path() != request->m_path) {
                    request->stopListening();
                    if (!request->listen(reply.value().path()))
                        request->finish(failed, {});
                }
            });
}

bool PortalRequest::listen(const QString& path)
{
    m_path = path;
    return m_bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(response(uint, QVariantMap)));
}

void PortalRequest::stopListening()
{
    m_bus.disconnect(portalService, m_path, requestInterface, QStringLiteral("Response"), this,
                     SLOT(response(uint, QVariantMap)));
}

void PortalRequest::response(uint response, const QVariantMap& results)
{
    finish(response, results);
}

void PortalRequest::finish(uint response, const QVariantMap& results)
{
    stopListening();
    const Done done = std::exchange(m_done, nullptr);
    deleteLater();
    if (done)
        done(response, results);
}
