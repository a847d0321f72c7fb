#pragma once

// A rounded label of the capture overlays: white text on one line over a capsule of black at 75 %,
// shortened with an ellipsis only where it would be wider than the room given.

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

struct OverlayCapsule
{
    // Its rectangle in the view (made at the origin) and its text, already on one line and fitted.
    QRectF rect;
    QString text;
    QFont font;
    QPointF padding;

    // Line breaks and other control characters of `text` become spaces.
    static OverlayCapsule make(const QString& text, const QFont& font, const QPointF& padding, qreal roomWidth);
    // The hint of an overlay of this width: centred, 60 points below its top edge.
    static OverlayCapsule hint(const QString& text, qreal viewWidth);

    void paint(QPainter& painter) const;
};
