#pragma once

// The one way a widget paints a soft shadow under a shape: the shape's alpha, filled with the
// shadow's colour and opacity, blurred with ImageFilters (spreading outwards), and drawn moved by the
// offset. The blurred picture is kept for the shape and made again only when the shape changes, so
// repainting, during a drag or a stroke, costs one pixmap draw. A QGraphicsDropShadowEffect would
// render the whole widget again on every paint instead.
//
// A rectangle's shadow is the same all along each side away from its corners, so it is drawn from
// the shadow of a small square, its middle stretched: a large rectangle (a 5K shot on the canvas)
// does not blur a picture as large as itself.
//
// The radius is the designer's shadow radius in points; the blur's sigma is half of it. GUI thread
// only (it holds a QPixmap).

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

class QPainter;

class DropShadow
{
public:
    // `colour` carries the shadow's opacity in its alpha.
    DropShadow(const QColor& colour, double radius, QPointF offset);

    // Paints the shadow of `shape`, given in the painter's coordinates, under where it lies.
    void paint(QPainter& painter, const QPainterPath& shape);

    // Where the shadow of `shape` lies, in the shape's coordinates: its bounds grown by the blur's
    // spread and moved by the offset.
    QRectF extent(const QPainterPath& shape) const;

    // The blurred picture of the last shape painted (the small square, for a rectangle), and where
    // its top-left corner lies relative to that shape's bounding box (the spread margin and the
    // offset).
    const QPixmap& pixmap() const { return m_pixmap; }
    QPointF pixmapOrigin() const;

    // sigma = radius / 2.
    static double sigmaFor(double radius);

private:
    // How far the blur reaches beyond the shape.
    int spread() const;
    void makePixmap(const QPainterPath& shapeAtOrigin);
    // The square's shadow, its slices placed around `rectangle` and its middle stretched.
    void paintStretched(QPainter& painter, const QRectF& rectangle);

    QColor m_colour;
    double m_radius;
    QPointF m_offset;
    // The shape the pixmap was made for, moved to the origin.
    QPainterPath m_shape;
    QPixmap m_pixmap;
    int m_margin = 0;
};
