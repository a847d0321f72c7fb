#pragma once

// One call of a desktop portal method that answers later through a Request object: the portal
// replies to the call with the request's object path and sends the answer as that object's Response
// signal (a code, 0 success, 1 cancelled by the user, 2 anything else, and a map of results).
//
// The call is given a handle token of its own, and the Response is listened for at the path the
// portal builds from it before the call is sent, so an answer that comes at once is never missed; a
// portal that names another path in its reply is listened to there instead. A portal that has not
// answered within the time-out, a call that fails, and cancel() end the request as well: finished()
// is emitted exactly once. Cancelling closes the request on the portal's side, so that no dialog of
// the desktop stays behind. A request that timed out stays open and is still listened to: a portal
// that answers after all (having been kept busy) may have written a file, and answeredLate() tells
// of it; nothing is emitted after that.
//
// GUI thread. The object may be deleted from a slot connected to finished().

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <chrono>

class PortalRequest final : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Answered,
        TimedOut,
        Failed,
        Cancelled,
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        // Set when answered.
        uint response = 2;
        QVariantMap results;
        // Set when the call failed: the bus's or the portal's error message.
        QString error;
    };

    // A zero time-out waits as long as the portal takes (a dialog the user works in).
    PortalRequest(QDBusConnection bus, std::chrono::milliseconds timeout, QObject* parent = nullptr);
    ~PortalRequest() override;

    // Sends the call, whose last argument must be its options (a{sv}); the handle token is added to
    // them. Once per request.
    void start(QDBusMessage call);
    void cancel();

    // The object path a portal gives a request with this token, for the bus's unique name of the
    // caller (":1.42" → /org/freedesktop/portal/desktop/request/1_42/TOKEN).
    static QString requestPath(const QString& uniqueName, const QString& token);

Q_SIGNALS:
    void finished(const PortalRequest::Result& result);
    void answeredLate(uint response, const QVariantMap& results);

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results);

private:
    void timeOut();
    void listenAt(const QString& path);
    void stopListening();
    void close();
    void finish(Result result);

    QDBusConnection m_bus;
    QTimer m_timeout;
    QString m_path;
    bool m_done = false;
    bool m_timedOut = false;
};
