#pragma once

// A pixel effect over part of the screenshot: rectangles snapped to recognised text, a brush
// stroke, or both.

#include <vector>

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include "QuilloryCore/Annotation/AnnotationLayer.h"
#include "QuilloryCore/Annotation/RegionEffect.h"

struct RegionLayer : AnnotationLayer
{
    explicit RegionLayer(RegionEffect effect, std::vector<QRectF> rects = {}, QList<QPointF> points = {},
                         double width = 24);

    RegionEffect effect;
    std::vector<QRectF> rects;
    // The brush stroke's centre line and diameter.
    QList<QPointF> points;
    double width;

    // The region as paths to clip to or fill (non-zero winding): one holding every rectangle when
    // there are any, then the brush outline when there is a stroke.
    std::vector<QPainterPath> areas() const;

    friend bool operator==(const RegionLayer& a, const RegionLayer& b);
};
