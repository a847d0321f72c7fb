#pragma once

// A redaction box: `rect` before rotation, turned by `rotation` (radians) about its centre.
// Corners are numbered clockwise from the top left: 0 top left, 1 top right, 2 bottom right,
// 3 bottom left (before rotation); corners i and i + 2 are opposite.

#include <QPointF>
#include <QRectF>

#include "QuilloryCore/Annotation/AnnotationLayer.h"
#include "QuilloryCore/Annotation/TurnedBox.h"

class QPainter;

struct RedactLayer : AnnotationLayer
{
    explicit RedactLayer(QRectF rect, double rotation = 0);

    QRectF rect;
    double rotation;

    QPointF center() const;
    // Any index: it is taken modulo 4, so -1 is corner 3 and 4 is corner 0.
    QPointF corner(int index) const;
    QPointF localPoint(QPointF point) const;
    bool contains(QPointF point, double padding) const;
    // `offset` beyond the middle of the top edge, turning with the box.
    QPointF rotationHandle(double offset) const;
    // The box after corner `index` is dragged to `point`: the opposite corner stays, and each side
    // is at least minSide (a clamped side keeps the centre between the opposite corner and the
    // point, so the opposite corner then moves). Id and rotation are kept.
    RedactLayer resized(int index, QPointF point, double minSide) const;
    // `rect` about its centre, turned with the layer.
    TurnedBox box() const;

    // Fills the turned box opaque black. An empty box draws nothing and leaves the painter
    // untouched; otherwise its state is restored.
    static void draw(const RedactLayer& layer, QPainter& painter);

    friend bool operator==(const RedactLayer& a, const RedactLayer& b);
};
