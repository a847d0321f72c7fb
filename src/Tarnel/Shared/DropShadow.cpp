/*
 * Paints a shape's shadow from one cached, blurred pixmap. paint() sends a large enough plain
 * rectangle to paintStretched(), which cuts up the shadow of a small square, and moves other
 * shapes to the origin to compare them with m_shape. Both ways call makePixmap() when the cache
 * doesn't match, and it replaces shape, margin and pixmap. Since they share that cache, painting
 * different shapes in turn with one object blurs again at each change.
 */
#include "DropShadow.h"

#include "QuilloryCore/Image/ImageFilters.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace {

QPainterPath rectanglePath(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// The side of the square whose shadow stands for a rectangle's: its middle pixel lies beyond the
// reach of the blur from every edge.
int stretchedSide(int spread)
{
    // A spread of 6 gives 13: six pixels, the middle one, and six more.
    return 2 * spread + 1;
}

} // namespace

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

int DropShadow::spread() const
{
    return ImageFilters::spreadMargin(sigmaFor(m_radius));
}

QRectF DropShadow::extent(const QPainterPath& shape) const
{
    const int spread = this->spread();
    // With a spread of 6 and an offset of (0, 4), a 100 x 50 shape at the origin has its shadow
    // from (-6, -2) to (106, 60).
    return shape.boundingRect().adjusted(-spread, -spread, spread, spread).translated(m_offset);
}

void DropShadow::paint(QPainter& painter, const QPainterPath& shape)
{
    const QRectF bounds = shape.boundingRect();
    const int spread = this->spread();
    // Strictly larger than the square, so the stretched middle stays more than one pixel wide and
    // high; smaller rectangles are blurred whole. Comparing the paths keeps out shapes that merely
    // have the same bounds, such as a rounded rectangle.
    if (bounds.width() > stretchedSide(spread) && bounds.height() > stretchedSide(spread) &&
        shape == rectanglePath(bounds)) {
        paintStretched(painter, bounds);
        return;
    }
    // With its position taken out, a shape that has only moved still matches the cached one.
    const QPointF corner = bounds.topLeft();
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
    // The shape starts at the origin, so its right and bottom edges are its size. Rounding up
    // keeps a partly covered last pixel: 10.2 needs 11.
    const QSize size(static_cast<int>(std::ceil(bounds.right())),
                     static_cast<int>(std::ceil(bounds.bottom())));
    // A null pixmap makes paint() draw nothing for an empty shape.
    if (size.isEmpty()) {
        m_pixmap = QPixmap();
        return;
    }
    QImage shapeImage(size, QImage::Format_RGBA8888_Premultiplied);
    shapeImage.fill(Qt::transparent);
    {
        // The block ends the painter before the image is blurred.
        QPainter painter(&shapeImage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shapeAtOrigin, m_colour);
    }
    const double sigma = sigmaFor(m_radius);
    m_margin = ImageFilters::spreadMargin(sigma);
    m_pixmap = QPixmap::fromImage(ImageFilters::gaussianBlur(shapeImage, sigma, ImageFilters::Edges::Spread));
}

void DropShadow::paintStretched(QPainter& painter, const QRectF& rectangle)
{
    const int spread = this->spread();
    const int side = stretchedSide(spread);
    const QPainterPath square = rectanglePath(QRectF(0, 0, side, side));
    if (m_pixmap.isNull() || square != m_shape)
        makePixmap(square);
    // Columns and rows of the picture: 2 spread on each side, the one in the middle stretched.
    const double edge = 2 * spread;
    // The square's picture is 4 * spread + 1 pixels wide: with a spread of 6, 25 pixels cut into
    // 12, 1 and 12.
    const double sourceStarts[] = {0, edge, edge + 1};
    const double sourceLengths[] = {edge, 1, edge};
    const QRectF target = rectangle.adjusted(-spread, -spread, spread, spread).translated(m_offset);
    // For a rectangle 100 wide and a spread of 6 the target is 112 wide, so the middle takes 112 -
    // 24 = 88. Corners keep their size and sides stretch in one direction only.
    const double xStarts[] = {target.left(), target.left() + edge, target.right() - edge};
    const double widths[] = {edge, target.width() - 2 * edge, edge};
    const double yStarts[] = {target.top(), target.top() + edge, target.bottom() - edge};
    const double heights[] = {edge, target.height() - 2 * edge, edge};
    // The middle is the colour itself: filled, not stretched from one pixel.
    painter.fillRect(QRectF(xStarts[1], yStarts[1], widths[1], heights[1]), m_colour);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != 1 || column != 1)
                painter.drawPixmap(QRectF(xStarts[column], yStarts[row], widths[column], heights[row]),
                                   m_pixmap,
                                   QRectF(sourceStarts[column], sourceStarts[row], sourceLengths[column],
                                          sourceLengths[row]));
}
