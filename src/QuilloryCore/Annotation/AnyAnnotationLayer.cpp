/*
 * Reads what the wrapped layer shares or is, whichever kind it holds.
 */
#include "AnyAnnotationLayer.h"

const QUuid& AnyAnnotationLayer::id() const
{
    // The explicit return type keeps this a reference into m_layer, not a copy.
    return std::visit([](const AnnotationLayer& layer) -> const QUuid& { return layer.id(); }, m_layer);
}

bool AnyAnnotationLayer::isPixelEffect() const
{
    return blur() || region();
}
