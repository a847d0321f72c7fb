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
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.source.cacheKey() == source.cacheKey(); });
    if (m_entries.size() >= m_capacity)
        m_entries.erase(m_entries.begin(), m_entries.end() - std::ptrdiff_t(m_capacity - 1));
    m_entries.push_back(Entry{source, result});
}

QImage ImageIdentityCache::resultFor(const QImage& source, const Make& make)
{
    if (std::optional<QImage> cached = cachedResult(source))
        return *cached;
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
