#pragma once

// Stored ink that no tool creates: the encoded drawing and the image-space rectangle it is shown in.

#include <QByteArray>
#include <QRectF>

#include "QuilloryCore/Annotation/AnnotationLayer.h"

struct DrawingLayer : AnnotationLayer
{
    DrawingLayer(QByteArray data, QRectF bounds);

    QByteArray data;
    QRectF bounds;

    friend bool operator==(const DrawingLayer& a, const DrawingLayer& b);
};
