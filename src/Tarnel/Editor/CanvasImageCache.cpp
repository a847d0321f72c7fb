#include "CanvasImageCache.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/LargeBuffer.h"

#include <QPainter>

bool operator==(const CanvasImageCache::Key& a, const CanvasImageCache::Key& b)
{
    return a.imageKey == b.imageKey && Geometry::equal(a.reference, b.reference) &&
           Geometry::equal(a.clip, b.clip) && a.deviceSize == b.deviceSize && a.ratio == b.ratio &&
           a.layers == b.layers;
}

const QImage& CanvasImageCache::image(const Key& key, const Draw& draw)
{
    if (m_key && *m_key == key)
        return m_image;
    m_key.reset();
    if (m_image.size() != key.deviceSize)
        m_image = LargeBuffer::image(key.deviceSize.width(), key.deviceSize.height(),
                                     QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull())
        return m_image;
    m_image.setDevicePixelRatio(key.ratio);
    m_image.fill(Qt::transparent);
    QPainter painter(&m_image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    draw(painter);
    painter.end();
    m_key = key;
    ++m_rebuilds;
    return m_image;
}

void CanvasImageCache::release()
{
    m_key.reset();
    m_image = QImage();
}
