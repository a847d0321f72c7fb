#pragma once

// A blur brush stroke: the centre line and the brush diameter in pixels.

#include <vector>

#include <QPointF>

#include "QuilloryCore/Annotation/AnnotationLayer.h"

struct BlurLayer : AnnotationLayer
{
    BlurLayer(std::vector<QPointF> points, double width);

    std::vector<QPointF> points;
    double width;

    friend bool operator==(const BlurLayer& a, const BlurLayer& b);
};
