#include "LiveStrokeBuffer.h"

#include "QuilloryCore/Annotation/BlurBrush.h"
#include "QuilloryCore/Image/LargeBuffer.h"

#include <QPainter>

const QImage& LiveStrokeBuffer::extend(const std::vector<QPointF>& points, double width, QSize deviceSize,
                                       double ratio, const Fill& fill)
{
    if (m_image.size() != deviceSize || m_image.devicePixelRatio() != ratio || points.size() < m_drawn) {
        m_drawn = 0;
        if (m_image.size() != deviceSize)
            m_image = LargeBuffer::image(deviceSize.width(), deviceSize.height(),
                                         QImage::Format_ARGB32_Premultiplied);
        if (m_image.isNull())
            return m_image;
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::transparent);
    }
    if (m_drawn == points.size())
        return m_image;
    QPainter painter(&m_image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (; m_drawn < points.size(); ++m_drawn) {
        QList<QPointF> segment{points[m_drawn]};
        if (m_drawn > 0)
            segment.prepend(points[m_drawn - 1]);
        painter.save();
        fill(painter, BlurBrush::strokePath(segment, width));
        painter.restore();
    }
    return m_image;
}

void LiveStrokeBuffer::release()
{
    m_image = QImage();
    m_drawn = 0;
}
