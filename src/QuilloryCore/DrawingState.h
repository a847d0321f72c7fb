#pragma once

// The look's drawing code sets a colour, a width or a cap and expects it to hold for the drawing
// calls that follow, until a restore. These helpers keep that state on the painter itself: the fill
// colour is the brush, the stroke colour, width, cap and join are the pen, each changed in place.
// Fills use only the brush and strokes only the pen, so one never leaks into the other.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <Qt>

class QPainter;

namespace DrawingState {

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

} // namespace DrawingState
