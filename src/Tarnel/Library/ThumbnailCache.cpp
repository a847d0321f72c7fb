/*
 * Turns thumbnail bytes into pixmaps of the size asked for, away from the calling thread, and
 * keeps them in a cache limited by bytes. pixmap() answers from the cache or queues a request;
 * pool threads decode it and post the image back to finish(), which stores the pixmap and
 * announces it. The request queue and the number of running decoders are shared between threads
 * and guarded by m_requestsLock. A ticket given to each request lets finish() reject a result that
 * was invalidated while it was being decoded.
 */
#include "ThumbnailCache.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/ScreenshotTable.h"
#include "Tarnel/Storage/StoreLog.h"

#include <QBuffer>
#include <QImageReader>
#include <QSqlDatabase>
#include <QtCore/qhashfunctions.h>
#include <atomic>

namespace {

constexpr int decoderThreads = 2;

bool isJpeg(const QByteArray& bytes)
{
    return bytes.startsWith("\xff\xd8\xff");
}

// Decodes straight to the size shown: JPEG decoders scale while decoding, which is far cheaper than
// decoding the full thumbnail and scaling it afterwards. A null image when the bytes do not decode.
// Thumbnails are JPEG: named so, only that decoder is loaded, where guessing the format loads every
// image-format plugin the system has; other bytes are still guessed.
QImage decode(const QByteArray& bytes, QSize box, ThumbnailCache::Fit fit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool jpeg = isJpeg(bytes);
    QImageReader reader(&buffer, jpeg ? QByteArrayLiteral("jpeg") : QByteArray());
    reader.setAutoDetectImageFormat(!jpeg);
    const QSize size = reader.size();
    if (size.isEmpty() || box.isEmpty())
        return QImage();
    const Qt::AspectRatioMode mode =
        fit == ThumbnailCache::Fit::Inside ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding;
    // A 400x100 image in a 100x100 box becomes 100x25 for Inside and stays 400x100 for Fill.
    // Rounding can bring a side to 0, as for 1000x2 in that box, hence the minimum of 1.
    const QSize scaled = size.scaled(box, mode).expandedTo(QSize(1, 1));
    reader.setScaledSize(scaled);
    if (fit == ThumbnailCache::Fit::Fill) {
        // Cuts the middle out of the scaled image: for 400x100 in a 100x100 box the corner is
        // (150, 0). The bound keeps the clip within the image.
        const QSize shown = box.boundedTo(scaled);
        const QPoint corner((scaled.width() - shown.width()) / 2, (scaled.height() - shown.height()) / 2);
        reader.setScaledClipRect(QRect(corner, shown));
    }
    return reader.read();
}

// A decoding thread's own connection to the store file, opened for the first stored thumbnail it
// reads and closed with the reader, when the thread runs out of requests.
class StoredThumbnailReader
{
public:
    StoredThumbnailReader() = default;
    StoredThumbnailReader(const StoredThumbnailReader&) = delete;
    StoredThumbnailReader& operator=(const StoredThumbnailReader&) = delete;
    ~StoredThumbnailReader() { close(); }

    // Empty when the bytes cannot be read: the row is gone or the file does not open.
    QByteArray read(const Screenshot::StoredThumbnail& stored)
    {
        try {
            if (m_path != stored.databasePath)
                open(stored.databasePath);
            // False because open() has already opened the connection. The handle is local, so none
            // is left when close() removes the connection, as Qt requires.
            QSqlDatabase database = QSqlDatabase::database(m_connection, false);
            return ScreenshotTable::selectThumbnail(database, stored.rowId).value_or(QByteArray());
        } catch (const QuilloryError& error) {
            qCWarning(lcStore) << "Couldn't read a thumbnail:" << error.description();
            return QByteArray();
        }
    }

private:
    void open(const QString& path)
    {
        // Connection names are global to the process and several decoding threads may open one at
        // the same time, hence the atomic counter.
        static std::atomic<int> connectionCount = 0;
        close();
        m_connection = QStringLiteral("ThumbnailReader-%1").arg(++connectionCount);
        try {
            ScreenshotTable::openForReading(m_connection, path);
        } catch (...) {
            // Leaves name and path empty after a failure, so the next read tries to open the file
            // again.
            close();
            throw;
        }
        m_path = path;
    }

    void close()
    {
        if (m_connection.isEmpty())
            return;
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
        m_path.clear();
    }

    QString m_connection;
    QString m_path;
};

qsizetype costOf(const QPixmap& pixmap)
{
    // Four bytes per pixel: 200x150 costs 120000. A null pixmap costs 1.
    return qMax<qsizetype>(1, qsizetype(pixmap.width()) * pixmap.height() * 4);
}

} // namespace

size_t qHash(const ThumbnailCache::Key& key, size_t seed)
{
    // The record counts by its address, not its content, so a changed thumbnail keeps its key and
    // forget() has to drop the old pixmap.
    return qHashMulti(seed, key.screenshot, key.box.width(), key.box.height(), int(key.fit));
}

ThumbnailCache::ThumbnailCache(qint64 maximumBytes, QObject* parent)
    : QObject(parent), m_pixmaps(qsizetype(maximumBytes))
{
    m_decoders.setMaxThreadCount(decoderThreads);
}

// Requests not started yet are dropped; the pool, destroyed next, waits for the decodes running.
ThumbnailCache::~ThumbnailCache()
{
    const std::lock_guard lock(m_requestsLock);
    m_requests.clear();
}

// Never waits for a decode: returns a null pixmap until thumbnailReady reports the record. Asking
// again for a key that is still pending starts no second decode.
QPixmap ThumbnailCache::pixmap(const Screenshot& screenshot, QSize box, Fit fit)
{
    const Key key{&screenshot, box, fit};
    if (const QPixmap* cached = m_pixmaps.object(key))
        return *cached;
    if (m_pending.contains(key))
        return QPixmap();
    follow(screenshot);
    const quint64 ticket = ++m_nextTicket;
    m_pending.insert(key, ticket);
    ++m_decodesStarted;
    // The thumbnail's source is read from the record here; the decoding thread uses the record's
    // pointer as part of the key and never dereferences it.
    enqueue({key, ticket, screenshot.thumbnailData(), screenshot.storedThumbnail()});
    return QPixmap();
}

void ThumbnailCache::enqueue(Request request)
{
    {
        const std::lock_guard lock(m_requestsLock);
        m_requests.push_back(std::move(request));
        // The request is not stranded: a decoder leaves only after finding the queue empty under
        // this same lock, so one still counted will come back for it.
        if (m_runningDecoders == decoderThreads)
            return;
        // Counted before the thread starts, so that another call in between cannot exceed the
        // limit.
        ++m_runningDecoders;
    }
    m_decoders.start([this] { decodeRequests(); });
}

void ThumbnailCache::decodeRequests()
{
    StoredThumbnailReader reader;
    for (;;) {
        Request request;
        {
            const std::lock_guard lock(m_requestsLock);
            if (m_requests.empty()) {
                --m_runningDecoders;
                return;
            }
            // Newest first: with A, B and C waiting, C is decoded next, so the latest request does
            // not wait behind older ones.
            request = std::move(m_requests.back());
            m_requests.pop_back();
        }
        // Bytes in memory take precedence over the store. With neither, or after a failed read,
        // the array is empty and decodes to a null image.
        const QByteArray bytes = request.bytes    ? *request.bytes
                                 : request.stored ? reader.read(*request.stored)
                                                  : QByteArray();
        const QImage image = decode(bytes, request.key.box, request.key.fit);
        // Pixmaps belong to the GUI thread, so the image is passed to the cache's own thread and
        // converted there.
        QMetaObject::invokeMethod(
            this, [this, key = request.key, ticket = request.ticket, image] { finish(key, ticket, image); },
            Qt::QueuedConnection);
    }
}

void ThumbnailCache::follow(const Screenshot& screenshot)
{
    // One pair of connections per record is enough for all its sizes.
    if (m_followed.contains(&screenshot))
        return;
    m_followed.insert(&screenshot);
    const Screenshot* record = &screenshot;
    connect(&screenshot, &Screenshot::thumbnailDataChanged, this, [this, record] { forget(record); });
    connect(&screenshot, &QObject::destroyed, this, [this, record] {
        forget(record);
        // Without this, a new record at the same address would count as followed and its changes
        // would go unnoticed.
        m_followed.remove(record);
    });
}

void ThumbnailCache::forget(const Screenshot* screenshot)
{
    const auto isOfRecord = [screenshot](const Key& key) { return key.screenshot == screenshot; };
    // keys() returns a separate list, so removing entries does not disturb the loop.
    for (const Key& key : m_pixmaps.keys()) {
        if (isOfRecord(key))
            m_pixmaps.remove(key);
    }
    // A decode already running is not stopped; without its pending entry, finish() discards the
    // result.
    m_pending.removeIf([&](const auto& pending) { return isOfRecord(pending.key()); });
}

void ThumbnailCache::finish(const Key& key, quint64 ticket, const QImage& image)
{
    // If ticket 7 is forgotten and the same key is requested again as 8, the late result of 7
    // finds 8 pending and is dropped, while that of 8 is accepted.
    const auto pending = m_pending.constFind(key);
    if (pending == m_pending.cend() || *pending != ticket)
        return;
    m_pending.erase(pending);
    auto* pixmap = new QPixmap(QPixmap::fromImage(image));
    // The cache takes ownership and may delete the pixmap at once if its cost exceeds the limit,
    // so it must not be used after this. A failed decode is stored too, as a null pixmap, which
    // avoids decoding the same bytes on every request.
    m_pixmaps.insert(key, pixmap, costOf(*pixmap));
    Q_EMIT thumbnailReady(key.screenshot);
}
