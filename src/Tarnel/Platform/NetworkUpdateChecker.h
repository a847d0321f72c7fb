#pragma once

// Checks the update feed over the network: one GET of the feed at a time, ended after a transfer
// timeout, following redirects only to addresses no less safe, and abandoned once the body exceeds
// 64 KiB (a feed is a few hundred bytes; anything larger is not one). The body is read by
// UpdateFeed against the running version.

#include "Tarnel/Platform/UpdateChecker.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <chrono>

class QNetworkReply;

class NetworkUpdateChecker final : public UpdateChecker
{
    Q_OBJECT

public:
    static constexpr qint64 maximumFeedSize = 64 * 1024;

    // An empty `feed` has no feed to check.
    NetworkUpdateChecker(QUrl feed, std::chrono::milliseconds timeout);

    bool hasFeed() const override;
    void check() override;

private:
    void abandonIfTooLarge(qint64 received, qint64 total);
    void finish();
    UpdateCheckResult resultOf(QNetworkReply& reply) const;

    QUrl m_feed;
    std::chrono::milliseconds m_timeout;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    bool m_tooLarge = false;
};
