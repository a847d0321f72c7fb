/*
 * Fetches the update feed and reports the outcome through checked(). check() starts the request,
 * download progress may abort it, and finish() turns whatever came back into a result. A set
 * m_reply marks a check in progress.
 */
#include "NetworkUpdateChecker.h"

#include "QuilloryCore/Product/AppInfo.h"
#include "QuilloryCore/Product/UpdateFeed.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <utility>

NetworkUpdateChecker::NetworkUpdateChecker(QUrl feed, std::chrono::milliseconds timeout)
    : m_feed(std::move(feed)), m_timeout(timeout)
{}

bool NetworkUpdateChecker::hasFeed() const
{
    return !m_feed.isEmpty();
}

void NetworkUpdateChecker::check()
{
    if (m_reply)
        return;
    QNetworkRequest request(m_feed);
    request.setTransferTimeout(int(m_timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_tooLarge = false;
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &NetworkUpdateChecker::abandonIfTooLarge);
    connect(m_reply, &QNetworkReply::finished, this, &NetworkUpdateChecker::finish);
}

void NetworkUpdateChecker::abandonIfTooLarge(qint64 received, qint64 total)
{
    // The total is -1 while the length is unknown; then the received count alone decides.
    if (received <= maximumFeedSize && total <= maximumFeedSize)
        return;
    // Set before abort(), which emits finished(), so that resultOf() already sees it.
    m_tooLarge = true;
    m_reply->abort();
}

void NetworkUpdateChecker::finish()
{
    // Cleared before checked() is emitted, so that a slot may start the next check.
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();
    Q_EMIT checked(resultOf(*reply));
}

UpdateCheckResult NetworkUpdateChecker::resultOf(QNetworkReply& reply) const
{
    // Tested before error(), which after an abort would only report a cancelled operation.
    if (m_tooLarge || reply.bytesAvailable() > maximumFeedSize)
        return UpdateCheckResult::failed(UpdateFeed::unreadableReason());
    if (reply.error() != QNetworkReply::NoError)
        return UpdateCheckResult::failed(reply.errorString());
    return UpdateFeed::read(reply.readAll(), AppInfo::version());
}
