#pragma once

// The drawing conventions the look's renderer shares.
//
// Drawing code sets a colour, a width or a cap and expects it to hold for the drawing calls that
// follow, until a restore. That state is kept on the painter itself: the fill colour is the brush,
// the stroke colour, width, cap and join are the pen, each changed in place. Fills use only the
// brush and strokes only the pen, so one never leaks into the other.
//
// Radial gradients are drawn only over their outer disc, never extended beyond it.

#include <QColor>
#include <QGradientStops>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <Qt>
#include <vector>

class QPainter;

namespace Drawing {

// An empty path that fills and clips with the non-zero winding rule.
QPainterPath windingPath();

void setFillColor(QPainter& painter, const QColor& color);
void setStrokeColor(QPainter& painter, const QColor& color);
void setLineWidth(QPainter& painter, double width);
void setLineCap(QPainter& painter, Qt::PenCapStyle cap);
void setLineJoin(QPainter& painter, Qt::PenJoinStyle join);

// With the current fill colour and the non-zero winding rule.
void fill(QPainter& painter, const QPainterPath& path);
void fill(QPainter& painter, const QRectF& rect);
// With the current stroke colour, width, cap and join.
void stroke(QPainter& painter, const QPainterPath& path);

// The colours spread evenly from 0 to 1, as gradients without explicit locations are; one colour
// sits at 0 and paints the whole gradient.
QGradientStops evenlySpread(const std::vector<QColor>& colors);

// The gradient from the circle of radius 0 to the circle of radius about centre, both centred
// there; nothing when radius is not above 0. The painter's state is left as it was.
void drawRadialGradient(QPainter& painter, const QPointF& centre, double radius, const QGradientStops& stops);

} // namespace Drawing
