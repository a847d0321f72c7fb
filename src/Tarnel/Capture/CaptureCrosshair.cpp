#include "CaptureCrosshair.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/ImageFilters.h"
#include "Tarnel/Shared/SystemFont.h"

namespace {

// The readout's top-left corner, from the centre: just below the right arm.
const QPointF readoutOffset(8, 2);
constexpr qreal lineSpacing = -1;
const QPointF shadowOffset(1, 1);
constexpr qreal haloRadius = 1.5;
constexpr qreal shadowOpacity = 0.9;

// Room around the readout for the halo, which spreads about three radii.
qreal haloMargin()
{
    return ImageFilters::spreadMargin(haloRadius);
}

QSizeF textSize(const CaptureCrosshair::Label& label)
{
    const QFontMetricsF metrics(systemFont(12, QFont::Bold));
    const qreal width = std::max(metrics.horizontalAdvance(QString::number(label.first)),
                                 metrics.horizontalAdvance(QString::number(label.second)));
    return QSizeF(width, 2 * metrics.height() + lineSpacing);
}

void drawText(QPainter& painter, const QPointF& topLeft, const CaptureCrosshair::Label& label,
              const QColor& color)
{
    const QFontMetricsF metrics(painter.font());
    painter.setPen(color);
    painter.drawText(topLeft + QPointF(0, metrics.ascent()), QString::number(label.first));
    painter.drawText(topLeft + QPointF(0, metrics.height() + lineSpacing + metrics.ascent()),
                     QString::number(label.second));
}

QImage transparentImage(const QSize& size)
{
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Black wherever the image has colour, with the image's alpha.
QImage silhouette(const QImage& image)
{
    QImage result = image;
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), Qt::black);
    return result;
}

// The stroke's outline is filled as one shape: the raster engine strokes the segments of a path one
// by one, which would lay a translucent colour twice where they cross.
void stroke(QPainter& painter, const QPainterPath& path, qreal width, const QColor& color)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    painter.fillPath(stroker.createStroke(path), color);
}

void strokeBlackThenWhite(QPainter& painter, const QPainterPath& path)
{
    stroke(painter, path, 3, QColor::fromRgbF(0, 0, 0, 0.55));
    stroke(painter, path, 1, Qt::white);
}

} // namespace

CaptureCrosshair::CaptureCrosshair(Label label, qreal arm, qreal ring)
    : m_label(label), m_arm(arm), m_ring(ring)
{}

QRectF CaptureCrosshair::bounds(const QPointF& centre) const
{
    const qreal halfSide = m_arm + 2;
    const QRectF square(centre - QPointF(halfSide, halfSide), QSizeF(2 * halfSide, 2 * halfSide));
    return Geometry::unite(square, readoutRect(centre));
}

void CaptureCrosshair::paint(QPainter& painter, const QPointF& centre) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // One shape for both arms, so that the translucent black is laid once where they cross.
    QPainterPath cross;
    cross.moveTo(centre - QPointF(m_arm, 0));
    cross.lineTo(centre + QPointF(m_arm, 0));
    cross.moveTo(centre - QPointF(0, m_arm));
    cross.lineTo(centre + QPointF(0, m_arm));
    QPainterPath ring;
    ring.addEllipse(centre, m_ring, m_ring);
    strokeBlackThenWhite(painter, cross);
    strokeBlackThenWhite(painter, ring);
    painter.drawImage(readoutRect(centre).topLeft(), readout(painter.device()->devicePixelRatioF()));
    painter.restore();
}

QRectF CaptureCrosshair::readoutRect(const QPointF& centre) const
{
    const QRectF withShadow(centre + readoutOffset,
                            textSize(m_label) + QSizeF(shadowOffset.x(), shadowOffset.y()));
    return Geometry::grown(withShadow, haloMargin());
}

QImage CaptureCrosshair::readout(qreal devicePixelRatio) const
{
    const QSizeF size = readoutRect(QPointF()).size();
    QImage text = transparentImage(QSize(int(std::ceil(size.width() * devicePixelRatio)),
                                         int(std::ceil(size.height() * devicePixelRatio))));
    text.setDevicePixelRatio(devicePixelRatio);
    {
        QPainter painter(&text);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(systemFont(12, QFont::Bold));
        const QPointF topLeft(haloMargin(), haloMargin());
        drawText(painter, topLeft + shadowOffset, m_label, QColor::fromRgbF(0, 0, 0, shadowOpacity));
        drawText(painter, topLeft, m_label, Qt::white);
    }
    // The margin is wider than the halo spreads, so clamping the edges repeats only transparency.
    QImage halo = ImageFilters::gaussianBlur(silhouette(text), haloRadius * devicePixelRatio,
                                             ImageFilters::Edges::Clamp);
    halo.setDevicePixelRatio(devicePixelRatio);
    QImage result = transparentImage(text.size());
    result.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&result);
    painter.setOpacity(shadowOpacity);
    painter.drawImage(QPointF(), halo);
    painter.setOpacity(1);
    painter.drawImage(QPointF(), text);
    return result;
}
