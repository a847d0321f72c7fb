#pragma once

// An outlined rectangle. `filled` is kept for completeness: nothing draws or stores it.

#include <QRectF>

#include "QuilloryCore/Annotation/AnnotationLayer.h"
#include "QuilloryCore/RGBA.h"

struct RectangleLayer : AnnotationLayer
{
    RectangleLayer(RGBA color, double lineWidth, QRectF rect, bool filled);

    RGBA color;
    double lineWidth;
    QRectF rect;
    bool filled;

    friend bool operator==(const RectangleLayer& a, const RectangleLayer& b);
};
