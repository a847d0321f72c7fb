#pragma once

// An arrow from its tail `start` to its tip `end`, where the head is drawn.

#include <array>
#include <optional>

#include <QColor>
#include <QPointF>

#include "QuilloryCore/Annotation/AnnotationLayer.h"
#include "QuilloryCore/RGBA.h"

class QPainter;

struct ArrowLayer : AnnotationLayer
{
    ArrowLayer(RGBA color, double lineWidth, QPointF start, QPointF end);

    RGBA color;
    double lineWidth;
    QPointF start;
    QPointF end;

    // The head of an arrow of some line width: a triangle from the tip back along the shaft.
    struct Head
    {
        // 60 % of the arrow, but otherwise max(12, 4 × width).
        double length;
        // 0.55 × length on either side of the shaft.
        double halfWidth;
        // The triangle's corners on either side of the shaft; the third is the tip.
        std::array<QPointF, 2> baseCorners;
        // The shaft stops 0.7 × length before the tip, inside the head, which covers its round end.
        QPointF shaftEnd;
        // The head is outlined, with round joins, at max(0.35 × width, 1).
        double outlineWidth;
    };
    // Nothing for an arrow of length 0.5 or less, or of no measurable length (NaN).
    static std::optional<Head> head(QPointF from, QPointF to, double width);

    // Draws the shaft (round cap) and the filled and outlined head in the colour; an arrow without
    // a head draws nothing and leaves the painter untouched, otherwise its state is restored.
    static void draw(QPointF from, QPointF to, double width, const QColor& color, QPainter& painter);

    friend bool operator==(const ArrowLayer& a, const ArrowLayer& b);
};
