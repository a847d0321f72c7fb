/*
 * Converts annotation layers to flat records and back, and those records to JSON and back. Saving
 * runs from the constructor, where std::visit picks the fill() overload for the layer held, to
 * toJson(); loading runs from fromJson() to layer(). A field that a kind does not use stays an
 * absent optional and gets no key in the JSON. Defaults come in only in layer(), so a record that
 * is read and written again gains no fields it did not have.
 */
#include "LayerRecord.h"

#include "QuilloryCore/Document/DocumentJson.h"
#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/QuilloryError.h"

#include <variant>

namespace {

using namespace DocumentJson;

// Both toJson() and fromJson() go through these constants. Changing one breaks stored documents:
// an optional field under the old key would read as absent, and a layer would lose its required
// "kind". "rect" and "rects" are separate fields, one box and a list of boxes.
const QLatin1String kindKey("kind");
const QLatin1String colorKey("color");
const QLatin1String widthKey("width");
const QLatin1String pointsKey("points");
const QLatin1String rectKey("rect");
const QLatin1String textKey("text");
const QLatin1String fontSizeKey("fontSize");
const QLatin1String rotationKey("rotation");
const QLatin1String opacityKey("opacity");
const QLatin1String styleKey("style");
const QLatin1String effectKey("effect");
const QLatin1String rectsKey("rects");
const QLatin1String dataKey("data");

// All four components are required.
ColorRecord toColor(const QJsonValue& value)
{
    const QJsonObject object = toObject(value);
    // The result is filled by position, so the four calls have to stay in the order r, g, b, a.
    const auto component = [&](const char* key) { return toNumber(required(object, QLatin1String(key))); };
    return {component("r"), component("g"), component("b"), component("a")};
}

QJsonValue fromColor(const ColorRecord& color)
{
    return QJsonObject{{"r", fromNumber(color.r)},
                       {"g", fromNumber(color.g)},
                       {"b", fromNumber(color.b)},
                       {"a", fromNumber(color.a)}};
}

std::vector<QPointF> toPoints(const QJsonValue& value)
{
    return toList<QPointF>(value, toPoint);
}

std::vector<QRectF> toRects(const QJsonValue& value)
{
    return toList<QRectF>(value, toRect);
}

QJsonValue fromPoints(const std::vector<QPointF>& points)
{
    return fromList(points, fromPoint);
}

QJsonValue fromRects(const std::vector<QRectF>& rects)
{
    return fromList(rects, fromRect);
}

LayerRecord::Kind toKind(const QJsonValue& value)
{
    // An unknown kind fails the whole read, where an unknown style or effect only falls back in
    // layer(): without the kind nothing tells which fields matter.
    const std::optional<LayerRecord::Kind> kind = fromRawValue<LayerRecord::Kind>(toString(value));
    if (!kind)
        throw QuilloryError(QStringLiteral("The edit document holds a layer of an unknown kind."));
    return *kind;
}

// Compares the lists through Geometry because optional's own == would end in Qt's fuzzy point and
// rectangle comparison. Two absent lists are equal, but an absent list and an empty one are not,
// even though layer() builds the same stroke from both.
template <typename T>
bool sameGeometry(const std::optional<std::vector<T>>& a, const std::optional<std::vector<T>>& b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return Geometry::equal(*a, *b);
}

// The platform's red and yellow, the colours of layers stored without one.
constexpr RGBA red = RGBA::fallbackRed();
constexpr RGBA yellow{1, 1, 0, 1};

// layer() uses these only for an absent field; a stored 0 is a value and stays 0.
constexpr double defaultLineWidth = 4;
constexpr double defaultBrushWidth = 24;
constexpr double defaultHighlighterWidth = 20;
constexpr double defaultHighlighterOpacity = 0.4;
constexpr double defaultFontSize = 32;

// An empty list still gives a present, empty vector, so a stroke without points keeps its "points"
// field.
std::vector<QPointF> recorded(const QList<QPointF>& points)
{
    return std::vector<QPointF>(points.begin(), points.end());
}

// Like the overloads below, sets the kind and the fields that kind stores and clears nothing, so
// it relies on a record whose other fields are still absent.
void fill(LayerRecord& record, const PenLayer& pen)
{
    record.kind = LayerRecord::Kind::Pen;
    record.color = pen.color;
    record.width = pen.lineWidth;
    record.points = recorded(pen.points);
}

// The order of the two points carries the direction: layer() takes the first as start and the last
// as end.
void fill(LayerRecord& record, const ArrowLayer& arrow)
{
    record.kind = LayerRecord::Kind::Arrow;
    record.color = arrow.color;
    record.width = arrow.lineWidth;
    record.points = std::vector<QPointF>{arrow.start, arrow.end};
}

void fill(LayerRecord& record, const RectangleLayer& rectangle)
{
    record.kind = LayerRecord::Kind::Rectangle;
    record.color = rectangle.color;
    record.width = rectangle.lineWidth;
    record.rect = rectangle.rect;
}

// The position is stored as a list of one point, which layer() reads back as the first point of
// the stroke.
void fill(LayerRecord& record, const TextLayer& text)
{
    record.kind = LayerRecord::Kind::Text;
    record.color = text.color;
    record.points = std::vector<QPointF>{text.position};
    record.text = text.text;
    record.fontSize = text.fontSize;
    record.rotation = text.rotation;
}

void fill(LayerRecord& record, const BlurLayer& blur)
{
    record.kind = LayerRecord::Kind::Blur;
    record.width = blur.width;
    record.points = recorded(blur.points);
}

void fill(LayerRecord& record, const HighlightLayer& highlight)
{
    record.kind = LayerRecord::Kind::Highlight;
    record.color = highlight.color;
    record.width = highlight.width;
    record.points = recorded(highlight.points);
    record.opacity = highlight.opacity;
}

void fill(LayerRecord& record, const RedactLayer& redact)
{
    record.kind = LayerRecord::Kind::Redact;
    record.rect = redact.rect;
    record.rotation = redact.rotation;
}

// The style is stored by its raw name, which storedCaseOr() in layer() turns back into a case.
void fill(LayerRecord& record, const TextMarkLayer& mark)
{
    record.kind = LayerRecord::Kind::TextMark;
    record.color = mark.color;
    record.style = rawValue(mark.style);
    record.rects = mark.rects;
}

// Points and rects are both stored whatever the effect, so layer() can hand both back without
// knowing which of them the region was made from.
void fill(LayerRecord& record, const RegionLayer& region)
{
    record.kind = LayerRecord::Kind::Region;
    record.width = region.width;
    record.points = recorded(region.points);
    record.effect = rawValue(region.effect);
    record.rects = region.rects;
}

// The bounds share the "rect" field with rectangles and redactions; the drawing's bytes are passed
// on without being looked into.
void fill(LayerRecord& record, const DrawingLayer& drawing)
{
    record.kind = LayerRecord::Kind::Drawing;
    record.rect = drawing.bounds;
    record.data = drawing.data;
}

} // namespace

LayerRecord::LayerRecord(const AnyAnnotationLayer& layer)
{
    // The lambda's parameter is the concrete layer and hides the member of the same name. Each
    // type the variant can hold needs a fill() that accepts it, or this does not compile.
    std::visit([this](const auto& kind) { fill(*this, kind); }, layer.variant());
}

AnyAnnotationLayer LayerRecord::layer() const
{
    // Absent and empty points both give an empty stroke, and then the ends fall back to the
    // origin. With the points (1,2), (5,6), (9,9) an arrow runs from (1,2) to (9,9) and the middle
    // one is ignored; with a single point both ends lie on it.
    const QList<QPointF> stroke = points ? QList<QPointF>(points->begin(), points->end()) : QList<QPointF>();
    const QPointF first = stroke.empty() ? QPointF(0, 0) : stroke.front();
    const QPointF last = stroke.empty() ? QPointF(0, 0) : stroke.back();
    const QRectF box = rect.value_or(QRectF(0, 0, 0, 0));
    const std::vector<QRectF> boxes = rects.value_or(std::vector<QRectF>());
    // There is no default case, so the compiler can warn when a new kind is not handled here.
    switch (kind) {
    case Kind::Pen:
        return PenLayer(color.value_or(red), width.value_or(defaultLineWidth), stroke);
    case Kind::Arrow:
        return ArrowLayer(color.value_or(red), width.value_or(defaultLineWidth), first, last);
    case Kind::Rectangle:
        // The record has no field for the last argument, the filled flag, so it is fixed here.
        return RectangleLayer(color.value_or(red), width.value_or(defaultLineWidth), box, false);
    case Kind::Text:
        return TextLayer(text.value_or(QString()), color.value_or(red), fontSize.value_or(defaultFontSize),
                         first, rotation.value_or(0));
    case Kind::Blur:
        return BlurLayer(stroke, width.value_or(defaultBrushWidth));
    case Kind::Highlight:
        return HighlightLayer(color.value_or(red), stroke, width.value_or(defaultHighlighterWidth),
                              opacity.value_or(defaultHighlighterOpacity));
    case Kind::Redact:
        return RedactLayer(box, rotation.value_or(0));
    case Kind::TextMark:
        // The fallback affects only the new layer. The record keeps the string it was given, so
        // toJson() still writes a style name that is not known here.
        return TextMarkLayer(storedCaseOr(style, TextMarkStyle::Highlight), color.value_or(yellow), boxes);
    case Kind::Region:
        return RegionLayer(storedCaseOr(effect, RegionEffect::Blur), boxes, stroke,
                           width.value_or(defaultBrushWidth));
    case Kind::Drawing:
        return DrawingLayer(data.value_or(QByteArray()), box);
    }
    // Reached only if kind holds a value outside the enum, which is undefined behaviour; toKind()
    // throws on unknown names, so a record that was read cannot get here.
    Q_UNREACHABLE();
}

QJsonObject LayerRecord::toJson() const
{
    // QJsonObject keeps its keys sorted, so the order of the insertions below does not show in the
    // document.
    QJsonObject object{{kindKey, rawValue(kind)}};
    insertIfPresent(object, colorKey, color, fromColor);
    insertIfPresent(object, widthKey, width, fromNumber);
    insertIfPresent(object, pointsKey, points, fromPoints);
    insertIfPresent(object, rectKey, rect, fromRect);
    insertIfPresent(object, textKey, text, fromString);
    insertIfPresent(object, fontSizeKey, fontSize, fromNumber);
    insertIfPresent(object, rotationKey, rotation, fromNumber);
    insertIfPresent(object, opacityKey, opacity, fromNumber);
    insertIfPresent(object, styleKey, style, fromString);
    insertIfPresent(object, effectKey, effect, fromString);
    insertIfPresent(object, rectsKey, rects, fromRects);
    insertIfPresent(object, dataKey, data, fromBytes);
    return object;
}

LayerRecord LayerRecord::fromJson(const QJsonValue& value)
{
    const QJsonObject object = toObject(value);
    LayerRecord record;
    record.kind = toKind(required(object, kindKey));
    // Fields are read whatever the kind. A pen record with "data" keeps it and writes it out
    // again, though layer() never uses it for a pen.
    record.color = optionalField(object, colorKey, toColor);
    record.width = optionalField(object, widthKey, toNumber);
    record.points = optionalField(object, pointsKey, toPoints);
    record.rect = optionalField(object, rectKey, toRect);
    record.text = optionalField(object, textKey, toString);
    record.fontSize = optionalField(object, fontSizeKey, toNumber);
    record.rotation = optionalField(object, rotationKey, toNumber);
    record.opacity = optionalField(object, opacityKey, toNumber);
    record.style = optionalField(object, styleKey, toString);
    record.effect = optionalField(object, effectKey, toString);
    record.rects = optionalField(object, rectsKey, toRects);
    record.data = optionalField(object, dataKey, toBytes);
    return record;
}

// Compares what is stored, not the layers that would result: an absent width and a stored width of
// 4 differ, though both load as the same pen. A NaN number makes a record unequal even to itself.
bool operator==(const LayerRecord& a, const LayerRecord& b)
{
    return a.kind == b.kind && a.color == b.color && a.width == b.width && sameGeometry(a.points, b.points) &&
           Geometry::equal(a.rect, b.rect) && a.text == b.text && a.fontSize == b.fontSize &&
           a.rotation == b.rotation && a.opacity == b.opacity && a.style == b.style && a.effect == b.effect &&
           sameGeometry(a.rects, b.rects) && a.data == b.data;
}
