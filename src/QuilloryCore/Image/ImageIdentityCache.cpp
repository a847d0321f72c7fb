#include "ImageIdentityCache.h"

QImage ImageIdentityCache::resultFor(const QImage& source, const Make& make)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_entry && m_entry->source.cacheKey() == source.cacheKey())
            return m_entry->result;
    }
    ++m_computations;
    QImage result = make(source);
    if (result.isNull())
        return result;
    std::lock_guard lock(m_mutex);
    m_entry = Entry{source, result};
    return result;
}
