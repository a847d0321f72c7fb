#pragma once

// A cache of images made from others, keyed by each source's identity (QImage::cacheKey(): copies
// of one image share it, an equal image loaded separately does not). An entry keeps a copy of its
// source, so the key cannot be reused while the entry lives, and it lives as long as the source
// picture is held anywhere else: pictures open side by side each keep their result, and an entry
// whose picture has gone everywhere else is dropped when the next result is stored. At most
// `capacity` entries stay, and their results together take at most `maximumBytes` (the newest one
// always stays); the one used least recently goes first.
//
// Safe from any thread: the lock is held only for the lookup and the store, never while a result
// is made, so two threads asking at once may both make it and the one that stores last stays.

#include <QImage>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class ImageIdentityCache
{
public:
    using Make = std::function<QImage(const QImage& source)>;

    // Three results of a 5K picture.
    static constexpr qsizetype defaultMaximumBytes = qsizetype(192) << 20;

    explicit ImageIdentityCache(std::size_t capacity = 8, qsizetype maximumBytes = defaultMaximumBytes)
        : m_capacity(capacity), m_maximumBytes(maximumBytes)
    {}

    // The cached result for this very source, else make(source), kept unless it is null.
    QImage resultFor(const QImage& source, const Make& make);

    // The cached result for this very source, without making one.
    std::optional<QImage> cachedResult(const QImage& source);

    // Drops every entry, for when no picture is being worked on.
    void clear();

    // How many times resultFor has called make.
    int computations() const { return m_computations; }

private:
    struct Entry
    {
        QImage source;
        QImage result;
    };

    // Moves the entry of that source to the back (most recently used); nothing when there is none.
    std::optional<QImage> touch(const QImage& source);
    void store(const QImage& source, const QImage& result);

    const std::size_t m_capacity;
    const qsizetype m_maximumBytes;
    std::mutex m_mutex;
    // Least recently used first.
    std::vector<Entry> m_entries;
    std::atomic<int> m_computations = 0;
};
