#pragma once

// A one-entry cache of an image made from another, keyed by the source's identity
// (QImage::cacheKey(): copies of one image share it, an equal image loaded separately does not).
// It keeps a copy of the source, so the key cannot be reused while the entry lives. Safe from any
// thread: the lock is held only for the lookup and the store, never while the result is made, so
// two threads asking at once may both make it and the one that stores last stays.

#include <QImage>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class ImageIdentityCache
{
public:
    using Make = std::function<QImage(const QImage& source)>;

    // The cached result for this very source, else make(source), kept unless it is null.
    QImage resultFor(const QImage& source, const Make& make);

    // How many times resultFor has called make.
    int computations() const { return m_computations; }

private:
    struct Entry
    {
        QImage source;
        QImage result;
    };

    std::mutex m_mutex;
    std::optional<Entry> m_entry;
    std::atomic<int> m_computations = 0;
};
