#pragma once

// An arrow from its tail `start` to its tip `end`, where the head is drawn.

#include <QPointF>

#include "AnnotationLayer.h"
#include "RGBA.h"

struct ArrowLayer : AnnotationLayer
{
    ArrowLayer(RGBA color, double lineWidth, QPointF start, QPointF end);

    RGBA color;
    double lineWidth;
    QPointF start;
    QPointF end;

    friend bool operator==(const ArrowLayer& a, const ArrowLayer& b);
};
