#pragma once

// The geometric questions the editor asks of a whole layer, whatever its kind: is a point on it
// within a tolerance (what the eraser removes), which rectangle encloses it, the layer moved, and
// the layer turned. Everything is in image units and follows the rectangle rules of Geometry.h:
// a grown rectangle leaves out its far edges, and a layer with nothing to enclose has the null
// rectangle as bounds.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "QuilloryCore/Annotation/AnyAnnotationLayer.h"

namespace AnnotationGeometry {

// Strokes (pen, blur, highlight, a region's brush) are hit within half their width plus the
// tolerance of their centre line, a single point as a disc; an arrow along the segment from tail
// to tip; a rectangle anywhere inside it, grown by half its line plus the tolerance; text and
// redaction boxes inside the turned box grown by the tolerance; a text mark inside a word
// rectangle united with its mark; a region inside one of its rectangles or on its stroke; an ink
// drawing on its ink (DrawingHitTest).
bool hitTest(const AnyAnnotationLayer& layer, QPointF point, double tolerance);

// Strokes: the box of their points grown by half their width; an arrow: the box of tail and tip
// grown by max(2 × width, 6); a rectangle: grown by half its line; text and redaction: the box of
// the turned corners; text marks: every word with its mark; a region: its stroke's box with every
// rectangle; an ink drawing: its bounds field.
QRectF bounds(const AnyAnnotationLayer& layer);

// The layer moved by (delta.width, delta.height): its points, rectangles' origins, text position or
// drawing bounds; widths, colours, rotations, text and data stay.
AnyAnnotationLayer offset(const AnyAnnotationLayer& layer, QSizeF delta);

// Text and redaction boxes turn; the other kinds do not.
bool canRotate(const AnyAnnotationLayer& layer);
// The angle (radians) added to a text or redaction box's rotation; any other kind unchanged.
AnyAnnotationLayer rotated(const AnyAnnotationLayer& layer, double angle);

} // namespace AnnotationGeometry
