#pragma once

// A blur brush stroke: the centre line and the brush diameter in pixels.

#include <QList>
#include <QPointF>

#include "QuilloryCore/Annotation/AnnotationLayer.h"

struct BlurLayer : AnnotationLayer
{
    BlurLayer(QList<QPointF> points, double width);

    QList<QPointF> points;
    double width;

    friend bool operator==(const BlurLayer& a, const BlurLayer& b);
};
