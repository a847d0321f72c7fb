#pragma once

// One annotation layer as the edit document stores it: a flat record for all ten kinds, each
// kind filling only the fields it needs. Layer ids and a rectangle's `filled` flag are not
// stored, so every load gives every layer a new id and every rectangle is an outline.

#include "QuilloryCore/Annotation/AnyAnnotationLayer.h"
#include "QuilloryCore/RGBA.h"
#include "QuilloryCore/RawEnum.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

// Layers hold exact sRGB components already, so a stored colour is that value itself.
using ColorRecord = RGBA;

struct LayerRecord
{
    enum class Kind
    {
        Pen,
        Arrow,
        Rectangle,
        Text,
        Blur,
        Highlight,
        Redact,
        TextMark,
        Region,
        Drawing,
    };

    Kind kind = Kind::Pen;
    std::optional<ColorRecord> color;
    std::optional<double> width;
    std::optional<std::vector<QPointF>> points;
    std::optional<QRectF> rect;
    std::optional<QString> text;
    std::optional<double> fontSize;
    // Radians.
    std::optional<double> rotation;
    std::optional<double> opacity;
    // A TextMarkStyle raw value, kept as stored.
    std::optional<QString> style;
    // A RegionEffect raw value, kept as stored.
    std::optional<QString> effect;
    std::optional<std::vector<QRectF>> rects;
    std::optional<QByteArray> data;

    // A pen record with no fields.
    LayerRecord() = default;
    // The fields the layer's kind stores: an arrow's ends as two points, tail first, and a text
    // box's centre as the one point.
    explicit LayerRecord(const AnyAnnotationLayer& layer);

    // A new layer with a new id. Fields the kind does not use are ignored; absent ones, a style or
    // effect that names none, take the kind's defaults.
    AnyAnnotationLayer layer() const;

    // "kind" and every present field; throws QuilloryError for a number that is not finite.
    QJsonObject toJson() const;
    // Throws QuilloryError when the value is not an object, "kind" names no kind, a present field
    // has the wrong shape, a colour lacks a component or "data" is not Base64. Other keys are ignored.
    static LayerRecord fromJson(const QJsonValue& value);

    // Exact: geometry to the bit, data byte for byte.
    friend bool operator==(const LayerRecord& a, const LayerRecord& b);
};

QUILLORY_RAW_ENUM(
    LayerRecord::Kind, std::pair{LayerRecord::Kind::Pen, "pen"}, std::pair{LayerRecord::Kind::Arrow, "arrow"},
    std::pair{LayerRecord::Kind::Rectangle, "rectangle"}, std::pair{LayerRecord::Kind::Text, "text"},
    std::pair{LayerRecord::Kind::Blur, "blur"}, std::pair{LayerRecord::Kind::Highlight, "highlight"},
    std::pair{LayerRecord::Kind::Redact, "redact"}, std::pair{LayerRecord::Kind::TextMark, "textMark"},
    std::pair{LayerRecord::Kind::Region, "region"}, std::pair{LayerRecord::Kind::Drawing, "drawing"});
