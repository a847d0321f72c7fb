#pragma once

// An outlined rectangle. `filled` is kept for completeness: nothing draws or stores it.

#include <QRectF>

#include "AnnotationLayer.h"
#include "RGBA.h"

struct RectangleLayer : AnnotationLayer
{
    RectangleLayer(RGBA color, double lineWidth, QRectF rect, bool filled);

    RGBA color;
    double lineWidth;
    QRectF rect;
    bool filled;

    friend bool operator==(const RectangleLayer& a, const RectangleLayer& b);
};
