/*
 * Keeps the entries in one vector ordered by use: a lookup moves its hit to the back, and storing
 * evicts from the front. touch and store take no lock themselves, so their callers must hold
 * m_mutex.
 */
#include "ImageIdentityCache.h"

#include <algorithm>

std::optional<QImage> ImageIdentityCache::touch(const QImage& source)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.source.cacheKey() == source.cacheKey();
    });
    if (found == m_entries.end())
        return std::nullopt;
    std::rotate(found, found + 1, m_entries.end());
    return m_entries.back().result;
}

void ImageIdentityCache::store(const QImage& source, const QImage& result)
{
    // A source only this cache holds belongs to a picture that is gone everywhere else.
    std::erase_if(m_entries, [](const Entry& entry) { return entry.source.isDetached(); });
    // Another thread may have stored this source while make ran; removing that entry keeps one per
    // key.
    std::erase_if(m_entries,
                  [&](const Entry& entry) { return entry.source.cacheKey() == source.cacheKey(); });
    qsizetype bytes = result.sizeInBytes();
    for (const Entry& entry : m_entries)
        bytes += entry.result.sizeInBytes();
    auto kept = m_entries.begin();
    // bytes already includes the new result. With capacity 8 and 8 entries, one goes, leaving room
    // for the new one.
    for (; kept != m_entries.end() &&
           (m_entries.end() - kept >= std::ptrdiff_t(m_capacity) || bytes > m_maximumBytes);
         ++kept)
        bytes -= kept->result.sizeInBytes();
    m_entries.erase(m_entries.begin(), kept);
    m_entries.push_back(Entry{source, result});
}

void ImageIdentityCache::clear()
{
    // Swapped out under the lock, so the images are freed after it is released.
    std::vector<Entry> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_entries);
    }
}

QImage ImageIdentityCache::resultFor(const QImage& source, const Make& make)
{
    if (std::optional<QImage> cached = cachedResult(source))
        return *cached;
    // Counts null results too, which are made again on the next request.
    ++m_computations;
    QImage result = make(source);
    if (result.isNull())
        return result;
    std::lock_guard lock(m_mutex);
    store(source, result);
    return result;
}

std::optional<QImage> ImageIdentityCache::cachedResult(const QImage& source)
{
    std::lock_guard lock(m_mutex);
    return touch(source);
}
