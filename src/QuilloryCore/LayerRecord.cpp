/*
 * Converts a layer record to a JSON object and back, and compares records. toJson() and fromJson()
 * use the same key and opposite converters for each field, so a new field has to be added to both
 * and to operator==, or it is lost on a round trip or ignored in comparisons. Only the kind is
 * required when reading.
 */
#include "LayerRecord.h"

#include "DocumentJson.h"
#include "Geometry.h"
#include "QuilloryError.h"

#include <algorithm>

namespace {

using namespace DocumentJson;

// Writing and reading share these names, so changing one cuts the field off from documents already
// written under the old name.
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

// This and the next three wrappers fix the element type and converter, leaving functions of one
// argument that can be handed to optionalField and insertIfPresent.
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

// An unknown kind throws instead of giving a substitute, so the whole record fails to load.
LayerRecord::Kind toKind(const QJsonValue& value)
{
    const std::optional<LayerRecord::Kind> kind = fromRawValue<LayerRecord::Kind>(toString(value));
    if (!kind)
        throw QuilloryError(QStringLiteral("The edit document holds a layer of an unknown kind."));
    return *kind;
}

// Compares element by element with Geometry::equal, because the == of QPointF and QRectF is Qt's
// own and tolerates small differences. Lists of different lengths are unequal.
template <typename T>
bool sameGeometry(const std::optional<std::vector<T>>& a, const std::optional<std::vector<T>>& b)
{
    // With a list missing, the two are equal only if both are; an absent list therefore differs
    // from an empty one. Past this point both can be dereferenced.
    if (!a || !b)
        return a.has_value() == b.has_value();
    return std::ranges::equal(*a, *b, [](const T& x, const T& y) { return Geometry::equal(x, y); });
}

} // namespace

QJsonObject LayerRecord::toJson() const
{
    // The kind goes in unconditionally because fromJson() requires it.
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

// Fills a local record, so an exception on the way leaves the caller with no half-read layer. Keys
// not named here are dropped, and a later toJson() does not write them back.
LayerRecord LayerRecord::fromJson(const QJsonValue& value)
{
    const QJsonObject object = toObject(value);
    LayerRecord record;
    record.kind = toKind(required(object, kindKey));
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

// Points, rect and rects go through Geometry::equal; the other fields use their own ==, so numbers
// are compared without any tolerance added here.
bool operator==(const LayerRecord& a, const LayerRecord& b)
{
    return a.kind == b.kind && a.color == b.color && a.width == b.width && sameGeometry(a.points, b.points) &&
           Geometry::equal(a.rect, b.rect) && a.text == b.text && a.fontSize == b.fontSize &&
           a.rotation == b.rotation && a.opacity == b.opacity && a.style == b.style && a.effect == b.effect &&
           sameGeometry(a.rects, b.rects) && a.data == b.data;
}
