/*
 * Paints a growing stroke piece by piece into one kept picture. m_drawn counts the points already
 * painted, and m_area bounds their outlines in view points. extend() paints from m_drawn onwards,
 * while clear() wipes only m_area, so both must stay in step with the picture's pixels.
 */
#include "LiveStrokeBuffer.h"

#include "QuilloryCore/Annotation/BlurBrush.h"
#include "QuilloryCore/Image/LargeBuffer.h"

#include <QPainter>

const QImage& LiveStrokeBuffer::extend(const std::vector<QPointF>& points, double width, QSize deviceSize,
                                       double ratio, const Fill& fill)
{
    if (!fits(deviceSize, ratio)) {
        m_drawn = 0;
        m_area = QRectF();
        m_image = cleared(deviceSize, ratio);
        if (m_image.isNull())
            return m_image;
    } else if (points.size() < m_drawn) {
        // A shrunken count is what reveals a new stroke here; one with as many points or more
        // needs reset() first, or its early points pass as drawn.
        clear();
    }
    if (m_drawn == points.size())
        return m_image;
    QPainter painter(&m_image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (; m_drawn < points.size(); ++m_drawn) {
        QList<QPointF> segment{points[m_drawn]};
        if (m_drawn > 0)
            segment.prepend(points[m_drawn - 1]);
        const QPainterPath outline = BlurBrush::strokePath(segment, width);
        m_area = m_area.united(outline.boundingRect());
        painter.save();
        fill(painter, outline);
        painter.restore();
    }
    return m_image;
}

bool LiveStrokeBuffer::fits(QSize deviceSize, double ratio) const
{
    return !m_image.isNull() && m_image.size() == deviceSize && m_image.devicePixelRatio() == ratio;
}

QImage LiveStrokeBuffer::cleared(QSize deviceSize, double ratio)
{
    QImage picture =
        LargeBuffer::image(deviceSize.width(), deviceSize.height(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    return picture;
}

void LiveStrokeBuffer::adopt(QImage picture)
{
    // Swapping the picture mid-stroke would lose segments that m_drawn still counts as painted.
    if (m_drawn > 0 || picture.isNull())
        return;
    m_image = std::move(picture);
    m_area = QRectF();
}

void LiveStrokeBuffer::reset()
{
    if (!m_image.isNull())
        clear();
}

void LiveStrokeBuffer::clear()
{
    m_drawn = 0;
    if (m_area.isNull())
        return;
    const double ratio = m_image.devicePixelRatio();
    // Widened by a pixel per side for antialiased edges: at ratio 2, a span from 10 to 20 covers
    // pixels 20 to 39 and becomes 19 to 40.
    const QRect pixels = QRectF(m_area.topLeft() * ratio, m_area.size() * ratio)
                             .toAlignedRect()
                             .adjusted(-1, -1, 1, 1)
                             .intersected(m_image.rect());
    QPainter painter(&m_image);
    // Source mode overwrites the pixels; blending a transparent colour over them would leave the
    // old stroke.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(QPointF(pixels.topLeft()) / ratio, QSizeF(pixels.size()) / ratio),
                     Qt::transparent);
    m_area = QRectF();
}
