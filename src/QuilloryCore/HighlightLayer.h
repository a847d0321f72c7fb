#pragma once

// A highlighter stroke drawn as a whole at `opacity` (0...1).

#include <vector>

#include <QPointF>

#include "AnnotationLayer.h"
#include "RGBA.h"

struct HighlightLayer : AnnotationLayer
{
    HighlightLayer(RGBA color, std::vector<QPointF> points, double width, double opacity = 0.4);

    RGBA color;
    std::vector<QPointF> points;
    double width;
    double opacity;

    friend bool operator==(const HighlightLayer& a, const HighlightLayer& b);
};
