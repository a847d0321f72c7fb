#pragma once

// The library's thumbnails decoded at the size they are shown, for the cards and the filmstrip.
// Decoding a stored JPEG thumbnail and scaling it takes about a millisecond, far too long to do for
// every card while painting a scrolled grid; so the GUI thread only queues a record's bytes for two
// threads of the cache's own (the global pool serves renders and text recognition), and the image
// comes back queued. A record read from the store without its bytes gives where they are instead:
// the thread reads them by row id through a read-only connection of its own, so that the GUI thread
// never waits for them. The threads take the latest request first, which is what the view shows now
// after a fast scroll, and a paint that asks for many thumbnails wakes them only once. The pixmap is made on
// the GUI thread and kept in a cache bounded by its bytes (a pixmap per record of a large library would not
// fit in memory), least recently used first out, and dropped when the record's thumbnail changes or the
// record goes.
//
// A record is known by its object, not its id (ids may repeat). GUI thread only.

#include "Tarnel/Storage/Screenshot.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QThreadPool>
#include <mutex>
#include <optional>
#include <vector>

class ThumbnailCache final : public QObject
{
    Q_OBJECT

public:
    // How a thumbnail fills the box it is shown in: whole inside it, or covering it with the excess
    // cut off equally on both sides.
    enum class Fit
    {
        Inside,
        Fill,
    };

    explicit ThumbnailCache(qint64 maximumBytes = 64 * 1024 * 1024, QObject* parent = nullptr);
    ~ThumbnailCache() override;

    // The record's thumbnail for a box of that size in device pixels. A null pixmap while it is being
    // decoded (the first ask starts the decode; thumbnailReady follows) and when the record has no
    // thumbnail bytes or they do not decode.
    QPixmap pixmap(const Screenshot& screenshot, QSize box, Fit fit);

    // Decodes started so far, and the bytes the cached pixmaps take.
    int decodesStarted() const { return m_decodesStarted; }
    qint64 cachedBytes() const { return m_pixmaps.totalCost(); }

Q_SIGNALS:
    // A decode asked for by pixmap() has ended: asking again gives its result.
    void thumbnailReady(const Screenshot* screenshot);

public:
    struct Key
    {
        const Screenshot* screenshot;
        QSize box;
        Fit fit;

        bool operator==(const Key&) const = default;
    };

private:
    struct Request
    {
        Key key;
        quint64 ticket;
        // The record's bytes, or where to read them when it has none.
        std::optional<QByteArray> bytes;
        std::optional<Screenshot::StoredThumbnail> stored;
    };

    void follow(const Screenshot& screenshot);
    void forget(const Screenshot* screenshot);
    void enqueue(Request request);
    // On a decoding thread, until no request is left.
    void decodeRequests();
    void finish(const Key& key, quint64 ticket, const QImage& image);

    QCache<Key, QPixmap> m_pixmaps;
    // The decode each key waits for; a result whose ticket is no longer here is stale.
    QHash<Key, quint64> m_pending;
    QSet<const Screenshot*> m_followed;
    quint64 m_nextTicket = 0;
    int m_decodesStarted = 0;
    // Shared with the decoding threads.
    std::mutex m_requestsLock;
    std::vector<Request> m_requests;
    int m_runningDecoders = 0;
    // Last, so that it is destroyed first and waits for running decodes.
    QThreadPool m_decoders;
};

size_t qHash(const ThumbnailCache::Key& key, size_t seed = 0);
