#pragma once

// The symbols that the icon theme has no picture for, drawn as line icons in the theme's manner:
// each is one filled outline on a 16-unit square. Its lines lie on half units, so that with strokes
// one unit wide at 16 pixels they fall on whole pixels like the theme's own; SymbolIcon scales them
// to any size and chooses the stroke width (lineWidth).

#include <QPainterPath>

namespace SymbolDrawings {

// The side of the square the outlines are drawn on.
constexpr qreal gridSide = 16;

// The stroke width, in units, for drawing at `side` device pixels: one unit, but 1.5 pixels below
// the grid's own size, where a line thinner than a pixel would cover no pixel fully and look faint.
qreal lineWidth(qreal side);

// A painter's palette with a thumb hole and four dots of paint.
QPainterPath paintPalette(qreal lineWidth);
// Two arrows pointing out to the top-left and bottom-right corners.
QPainterPath diagonalArrowsOut(qreal lineWidth);
// A circle whose left half is filled.
QPainterPath circleLeftHalfFilled(qreal lineWidth);
// A wide button whose top corners are rounded.
QPainterPath buttonRoundedTop(qreal lineWidth);
// A frame with two corner marks inside it.
QPainterPath aspectRatio(qreal lineWidth);
// A five-pointed star.
QPainterPath star(qreal lineWidth);
// The star crossed out by a slash from its top-left to its bottom-right.
QPainterPath starSlash(qreal lineWidth);
// A page with a folded corner and lines of text.
QPainterPath documentWithText(qreal lineWidth);
// An open hand raised, its fingers up.
QPainterPath raisedHand(qreal lineWidth);
// An arrow pointing to the top-right corner.
QPainterPath arrowUpRight(qreal lineWidth);
// A picture with an arrow turning over it to the left, counter-clockwise.
QPainterPath rotateLeft(qreal lineWidth);
// A picture with an arrow turning over it to the right, clockwise.
QPainterPath rotateRight(qreal lineWidth);
// A frame filled with a checkerboard of squares.
QPainterPath checkerboardRectangle(qreal lineWidth);
// The frame of a rounded rectangle, empty inside.
QPainterPath rectangleOutline(qreal lineWidth);
// A solid rounded rectangle.
QPainterPath filledRectangle(qreal lineWidth);
// A large four-pointed sparkle and a small one above it.
QPainterPath sparkles(qreal lineWidth);
// A frame whose top is a solid bar.
QPainterPath menuBarRectangle(qreal lineWidth);
// A frame whose bottom third is filled, inset from the frame.
QPainterPath rectangleBottomThirdFilled(qreal lineWidth);
// A pencil inside a circle.
QPainterPath pencilInCircle(qreal lineWidth);
// A check mark inside a circle.
QPainterPath checkmarkInCircle(qreal lineWidth);
// A camera inside the four corner marks of a viewfinder.
QPainterPath cameraViewfinder(qreal lineWidth);
// A monitor on its stand.
QPainterPath display(qreal lineWidth);

} // namespace SymbolDrawings
