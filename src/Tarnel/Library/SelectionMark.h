#pragma once

// The mark of a card in selection mode, drawn in code in its two colours: a white check mark on an
// accent disc when the card is selected, else a white ring; both with a soft dark edge, so that they
// show on light and dark thumbnails alike.

#include <QPointF>

class QPainter;
class QPalette;

namespace SelectionMark {

// The mark's width and height.
constexpr qreal side = 20;

void paint(QPainter& painter, QPointF topLeft, bool selected, const QPalette& palette);

} // namespace SelectionMark
