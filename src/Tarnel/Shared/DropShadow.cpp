#include "DropShadow.h"

#include "QuilloryCore/Image/ImageFilters.h"

#include <QImage>
#include <QPainter>
#include <cmath>

DropShadow::DropShadow(const QColor& colour, double radius, QPointF offset)
    : m_colour(colour), m_radius(radius), m_offset(offset)
{}

double DropShadow::sigmaFor(double radius)
{
    return radius / 2;
}

QPointF DropShadow::pixmapOrigin() const
{
    return m_offset - QPointF(m_margin, m_margin);
}

QRectF DropShadow::extent(const QPainterPath& shape) const
{
    const int spread = ImageFilters::spreadMargin(sigmaFor(m_radius));
    return shape.boundingRect().adjusted(-spread, -spread, spread, spread).translated(m_offset);
}

void DropShadow::paint(QPainter& painter, const QPainterPath& shape)
{
    const QPointF corner = shape.boundingRect().topLeft();
    const QPainterPath atOrigin = shape.translated(-corner);
    if (m_pixmap.isNull() || atOrigin != m_shape)
        makePixmap(atOrigin);
    if (!m_pixmap.isNull())
        painter.drawPixmap(corner + pixmapOrigin(), m_pixmap);
}

void DropShadow::makePixmap(const QPainterPath& shapeAtOrigin)
{
    m_shape = shapeAtOrigin;
    const QRectF bounds = shapeAtOrigin.boundingRect();
    const QSize size(static_cast<int>(std::ceil(bounds.right())),
                     static_cast<int>(std::ceil(bounds.bottom())));
    if (size.isEmpty()) {
        m_pixmap = QPixmap();
        return;
    }
    QImage shapeImage(size, QImage::Format_RGBA8888_Premultiplied);
    shapeImage.fill(Qt::transparent);
    {
        QPainter painter(&shapeImage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shapeAtOrigin, m_colour);
    }
    const double sigma = sigmaFor(m_radius);
    m_margin = ImageFilters::spreadMargin(sigma);
    m_pixmap = QPixmap::fromImage(ImageFilters::gaussianBlur(shapeImage, sigma, ImageFilters::Edges::Spread));
}
