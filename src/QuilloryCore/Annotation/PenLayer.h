#pragma once

// A freehand pen stroke: its points in drawing order.

#include <QList>
#include <QPointF>

#include "QuilloryCore/Annotation/AnnotationLayer.h"
#include "QuilloryCore/RGBA.h"

struct PenLayer : AnnotationLayer
{
    PenLayer(RGBA color, double lineWidth, QList<QPointF> points);

    RGBA color;
    double lineWidth;
    QList<QPointF> points;

    friend bool operator==(const PenLayer& a, const PenLayer& b);
};
