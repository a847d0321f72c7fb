#pragma once

// One element of a screenshot's ordered layer array: exactly one of the ten kinds, in this order.
// Equal when of the same kind with equal payloads, ids included; different kinds never are.
//
// Every undo step holds a whole layer array, so a copy of a layer must not copy its strokes: the
// point lists are implicitly shared QLists and ink is a QByteArray, which copies share until one of
// them is changed.

#include <variant>

#include <QUuid>

#include "QuilloryCore/Annotation/ArrowLayer.h"
#include "QuilloryCore/Annotation/BlurLayer.h"
#include "QuilloryCore/Annotation/DrawingLayer.h"
#include "QuilloryCore/Annotation/HighlightLayer.h"
#include "QuilloryCore/Annotation/PenLayer.h"
#include "QuilloryCore/Annotation/RectangleLayer.h"
#include "QuilloryCore/Annotation/RedactLayer.h"
#include "QuilloryCore/Annotation/RegionLayer.h"
#include "QuilloryCore/Annotation/TextLayer.h"
#include "QuilloryCore/Annotation/TextMarkLayer.h"

class AnyAnnotationLayer
{
public:
    using Variant = std::variant<PenLayer, ArrowLayer, RectangleLayer, TextLayer, BlurLayer, HighlightLayer,
                                 RedactLayer, TextMarkLayer, RegionLayer, DrawingLayer>;

    template <typename Layer>
    requires std::is_constructible_v<Variant, Layer&&> AnyAnnotationLayer(Layer&& layer)
        : m_layer(std::forward<Layer>(layer))
    {}

    // The wrapped layer's id.
    const QUuid& id() const;

    // Blur and region layers: they change what the shot itself shows.
    bool isPixelEffect() const;

    const Variant& variant() const { return m_layer; }
    Variant& variant() { return m_layer; }

    // The wrapped layer when it is of that kind, else null.
    const PenLayer* pen() const { return std::get_if<PenLayer>(&m_layer); }
    PenLayer* pen() { return std::get_if<PenLayer>(&m_layer); }
    const ArrowLayer* arrow() const { return std::get_if<ArrowLayer>(&m_layer); }
    ArrowLayer* arrow() { return std::get_if<ArrowLayer>(&m_layer); }
    const RectangleLayer* rectangle() const { return std::get_if<RectangleLayer>(&m_layer); }
    RectangleLayer* rectangle() { return std::get_if<RectangleLayer>(&m_layer); }
    const TextLayer* text() const { return std::get_if<TextLayer>(&m_layer); }
    TextLayer* text() { return std::get_if<TextLayer>(&m_layer); }
    const BlurLayer* blur() const { return std::get_if<BlurLayer>(&m_layer); }
    BlurLayer* blur() { return std::get_if<BlurLayer>(&m_layer); }
    const HighlightLayer* highlight() const { return std::get_if<HighlightLayer>(&m_layer); }
    HighlightLayer* highlight() { return std::get_if<HighlightLayer>(&m_layer); }
    const RedactLayer* redact() const { return std::get_if<RedactLayer>(&m_layer); }
    RedactLayer* redact() { return std::get_if<RedactLayer>(&m_layer); }
    const TextMarkLayer* textMark() const { return std::get_if<TextMarkLayer>(&m_layer); }
    TextMarkLayer* textMark() { return std::get_if<TextMarkLayer>(&m_layer); }
    const RegionLayer* region() const { return std::get_if<RegionLayer>(&m_layer); }
    RegionLayer* region() { return std::get_if<RegionLayer>(&m_layer); }
    const DrawingLayer* drawing() const { return std::get_if<DrawingLayer>(&m_layer); }
    DrawingLayer* drawing() { return std::get_if<DrawingLayer>(&m_layer); }

    friend bool operator==(const AnyAnnotationLayer& a, const AnyAnnotationLayer& b)
    {
        return a.m_layer == b.m_layer;
    }

private:
    Variant m_layer;
};
