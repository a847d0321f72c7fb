/*
 * Sends one portal call and turns its Response, a failure, a time-out or cancel() into a single
 * finished(). start() subscribes, arms the timer and then sends. m_path is the object listened to,
 * empty for none; m_done blocks a second finished(), and m_timedOut lets one late answer through.
 */
#include "PortalRequest.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUuid>
#include <limits>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Tokens may hold only letters, digits and underscores.
QString newToken()
{
    // Id128 leaves out the braces and hyphens, which a token may not hold.
    return QStringLiteral("quillory_") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

PortalRequest::PortalRequest(QDBusConnection bus, std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), m_bus(std::move(bus))
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeout);
    connect(&m_timeout, &QTimer::timeout, this, &PortalRequest::timeOut);
}

PortalRequest::~PortalRequest()
{
    stopListening();
}

QString PortalRequest::requestPath(const QString& uniqueName, const QString& token)
{
    QString sender = uniqueName.mid(uniqueName.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') + token;
}

void PortalRequest::start(QDBusMessage call)
{
    const QString token = newToken();
    QList<QVariant> arguments = call.arguments();
    QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    call.setArguments(arguments);
    listenAt(requestPath(m_bus.baseService(), token));
    const bool limited = m_timeout.interval() > 0;
    if (limited)
        m_timeout.start();
    // Without a limit the largest int is passed, since the bus call's default time-out would end
    // the wait.
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(call, limited ? m_timeout.interval() : std::numeric_limits<int>::max()), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> handle = *reply;
        // The Response can overtake this reply, and a time-out or cancel() can come before it; its
        // path or error no longer matters then.
        if (m_done)
            return;
        if (handle.isError()) {
            finish(Result{Outcome::Failed, 2, {}, handle.error().message()});
            return;
        }
        if (handle.value().path() != m_path)
            listenAt(handle.value().path());
    });
}

void PortalRequest::cancel()
{
    if (m_done)
        return;
    // Comes before finish(), which clears the path that close() needs.
    close();
    finish(Result{Outcome::Cancelled, 1, {}, {}});
}

void PortalRequest::onResponse(uint response, const QVariantMap& results)
{
    // m_done is already set after a time-out, so finish() would swallow this answer. The state is
    // settled before the signal goes out.
    if (m_timedOut) {
        stopListening();
        m_path.clear();
        m_timedOut = false;
        Q_EMIT answeredLate(response, results);
        return;
    }
    finish(Result{Outcome::Answered, response, results, {}});
}

// Finished for the caller, but still heard.
void PortalRequest::timeOut()
{
    if (m_done)
        return;
    // Both flags are set before the signal, whose slot may delete this object. m_path is kept,
    // which leaves the subscription in place.
    m_done = true;
    m_timedOut = true;
    Q_EMIT finished(Result{Outcome::TimedOut, 2, {}, {}});
}

void PortalRequest::listenAt(const QString& path)
{
    // Disconnecting must name the old path, so it happens before m_path changes.
    stopListening();
    m_path = path;
    m_bus.connect(portalService, m_path, requestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(uint,QVariantMap)));
}

void PortalRequest::stopListening()
{
    if (m_path.isEmpty())
        return;
    m_bus.disconnect(portalService, m_path, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint,QVariantMap)));
}

// The portal may not have made the request object yet; a close that finds none does no harm.
void PortalRequest::close()
{
    if (m_path.isEmpty())
        return;
    m_bus.asyncCall(QDBusMessage::createMethodCall(portalService, m_path, requestInterface,
                                                   QStringLiteral("Close")));
}

void PortalRequest::finish(Result result)
{
    if (m_done)
        return;
    m_done = true;
    m_timeout.stop();
    stopListening();
    m_path.clear();
    // Emitted last: a slot may delete the request, so no member may be touched afterwards.
    Q_EMIT finished(result);
}
