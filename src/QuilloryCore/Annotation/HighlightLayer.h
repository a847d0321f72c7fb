#pragma once

// A highlighter stroke drawn as a whole at `opacity` (0...1).

#include <QList>
#include <QPointF>

#include "QuilloryCore/Annotation/AnnotationLayer.h"
#include "QuilloryCore/RGBA.h"

class QPainter;

struct HighlightLayer : AnnotationLayer
{
    HighlightLayer(RGBA color, QList<QPointF> points, double width, double opacity = 0.4);

    RGBA color;
    QList<QPointF> points;
    double width;
    double opacity;

    // Draws one stroke of that width through the points (a dot for one point) with round caps and
    // joins, in the colour made opaque, at `opacity` as a whole: one non-zero fill of the stroke's
    // outline, so that where the stroke crosses itself it is no darker. No points, or no width,
    // draws nothing and leaves the painter untouched; otherwise its state is restored.
    static void draw(const QList<QPointF>& points, double width, RGBA color, double opacity,
                     QPainter& painter);

    friend bool operator==(const HighlightLayer& a, const HighlightLayer& b);
};
