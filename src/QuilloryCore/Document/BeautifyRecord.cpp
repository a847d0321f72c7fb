/*
 * Converts a beautify look to and from its stored form. Saving goes from BeautifyOptions through
 * the constructor to a BeautifyRecord and on to toJson(); loading runs fromJson() and then
 * options(). The record keeps enum cases and presets as names, which are resolved in options() and
 * not while parsing, so an unknown frame or preset name survives loading and saving the record.
 * The background image's pixels stay outside: the record holds a file name, and the caller hands
 * the image to options().
 */
#include "BeautifyRecord.h"

#include "QuilloryCore/Document/DocumentJson.h"
#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Look/BeautifyPresets.h"
#include "QuilloryCore/QuilloryError.h"

#include <utility>

namespace {

using namespace DocumentJson;
using Background = BeautifyRecord::Background;

// Holds a background's value inside its case object: a number for Solid, a string for Gradient,
// Mesh and Image. Like the keys below, it is part of the stored format, so after a change
// fromJson() would miss the field in documents already written.
const QLatin1String payloadKey("_0");
const QLatin1String backgroundKey("background");
const QLatin1String frameKey("frame");
const QLatin1String paddingKey("padding");
const QLatin1String cornerRadiusKey("cornerRadius");
const QLatin1String shadowKey("shadow");
const QLatin1String aspectKey("aspect");
const QLatin1String positionKey("position");
const QLatin1String effectKey("effect");
const QLatin1String cropKey("crop");
const QLatin1String rotationQuarterTurnsKey("rotationQuarterTurns");

// The one case named among the object's keys.
Background::Kind caseNamedIn(const QJsonObject& object)
{
    // Keys that name no background kind are skipped, so an extra unknown key is tolerated. With no
    // known key, or with two such as those of Solid and Mesh, the count is 0 or 2 and the object
    // is rejected.
    std::optional<Background::Kind> named;
    int count = 0;
    for (const Background::Kind kind : allCases<Background::Kind>()) {
        if (object.contains(rawValue(kind))) {
            named = kind;
            ++count;
        }
    }
    if (count != 1)
        throw QuilloryError(QStringLiteral("Invalid number of keys found, expected one."));
    return *named;
}

Background recordOf(const BeautifyBackground& background, const std::optional<QString>& imageFile)
{
    // Each accessor is dereferenced only under the kind it belongs to. The switch has no default,
    // so a new kind needs its own case here, or it would run into Q_UNREACHABLE, which is
    // undefined behaviour.
    switch (background.kind()) {
    case BeautifyBackground::Kind::Solid:
        return Background::solid(background.solidColor()->hex());
    case BeautifyBackground::Kind::Gradient:
        return Background::gradient(background.gradientPreset()->id());
    case BeautifyBackground::Kind::Mesh:
        return Background::mesh(background.meshPreset()->id());
    case BeautifyBackground::Kind::Image:
        // Without a file name there would be nothing to load the image from later, so the
        // background is stored as None.
        return imageFile ? Background::image(*imageFile) : Background::none();
    case BeautifyBackground::Kind::None:
        return Background::none();
    case BeautifyBackground::Kind::Blurred:
        return Background::blurred();
    }
    Q_UNREACHABLE();
}

// An empty optional gives no background rather than an error, so a stored id that finds no preset
// still lets the rest of the look load.
template <typename Preset>
BeautifyBackground presetOrNone(const std::optional<Preset>& preset, BeautifyBackground (*make)(Preset))
{
    return preset ? make(*preset) : BeautifyBackground::none();
}

BeautifyBackground lookBackground(const Background& record, std::shared_ptr<const QImage> image)
{
    switch (record.kind()) {
    case Background::Kind::None:
        return BeautifyBackground::none();
    case Background::Kind::Solid:
        return BeautifyBackground::solid(RGB(record.solidHex()));
    case Background::Kind::Gradient:
        return presetOrNone(BeautifyPresets::gradient(record.name()), BeautifyBackground::gradient);
    case Background::Kind::Mesh:
        return presetOrNone(BeautifyPresets::mesh(record.name()), BeautifyBackground::mesh);
    case Background::Kind::Blurred:
        return BeautifyBackground::blurred();
    case Background::Kind::Image:
        // A null pointer falls back to no background; otherwise this reference to the shared image
        // is moved into the look.
        return image ? BeautifyBackground::image(std::move(image)) : BeautifyBackground::none();
    }
    Q_UNREACHABLE();
}

// The cases omitted by the constructor must be the same ones options() names as fallbacks, or a
// field left out on saving would load as something else.
template <RawEnum E> std::optional<QString> rawValueUnless(E value, E omitted)
{
    if (value == omitted)
        return std::nullopt;
    return rawValue(value);
}

template <RawEnum E> E caseOr(const std::optional<QString>& stored, E fallback)
{
    return stored ? fromRawValue<E>(*stored).value_or(fallback) : fallback;
}

} // namespace

Background::Background(Kind kind, quint32 solidHex, QString name)
    : m_kind(kind), m_solidHex(solidHex), m_name(std::move(name))
{}

Background Background::none()
{
    return Background();
}

Background Background::solid(quint32 hex)
{
    return Background(Kind::Solid, hex, QString());
}

Background Background::gradient(QString presetId)
{
    return Background(Kind::Gradient, 0, std::move(presetId));
}

Background Background::mesh(QString presetId)
{
    return Background(Kind::Mesh, 0, std::move(presetId));
}

Background Background::blurred()
{
    return Background(Kind::Blurred, 0, QString());
}

Background Background::image(QString fileName)
{
    return Background(Kind::Image, 0, std::move(fileName));
}

QJsonObject Background::toJson() const
{
    QJsonObject payload;
    switch (m_kind) {
    case Kind::Solid:
        // QJsonValue has no unsigned constructor, so the cast selects the 64-bit one; an int would
        // turn values above 2147483647 negative.
        payload.insert(payloadKey, qint64(m_solidHex));
        break;
    case Kind::Gradient:
    case Kind::Mesh:
    case Kind::Image:
        payload.insert(payloadKey, m_name);
        break;
    // These kinds still write an empty object under their key, because fromJson() finds the kind
    // by its key and reads the value as an object.
    case Kind::None:
    case Kind::Blurred:
        break;
    }
    return QJsonObject{{rawValue(m_kind), payload}};
}

Background Background::fromJson(const QJsonValue& value)
{
    const QJsonObject object = toObject(value);
    const Kind kind = caseNamedIn(object);
    const QJsonObject payload = toObject(object.value(rawValue(kind)));
    switch (kind) {
    case Kind::None:
        return none();
    case Kind::Solid:
        return solid(toUInt32(required(payload, payloadKey)));
    case Kind::Gradient:
        return gradient(toString(required(payload, payloadKey)));
    case Kind::Mesh:
        return mesh(toString(required(payload, payloadKey)));
    case Kind::Blurred:
        return blurred();
    case Kind::Image:
        return image(toString(required(payload, payloadKey)));
    }
    Q_UNREACHABLE();
}

// `imageFile` matters only when the look's background is an image; recordOf() ignores it for the
// other kinds.
BeautifyRecord::BeautifyRecord(const BeautifyOptions& look, const std::optional<QString>& imageFile)
    : background(recordOf(look.background, imageFile)), frame(rawValue(look.frame)), padding(look.padding),
      cornerRadius(look.cornerRadius), shadow(look.shadow), aspect(rawValue(look.aspect)),
      position(rawValueUnless(look.position, ContentPosition::Center)),
      effect(rawValueUnless(look.effect, OverlayEffect::None)), crop(look.crop)
{
    // Zero turns leave the field unset, so an unrotated look writes no key and options() restores
    // 0.
    if (const int turns = look.normalizedQuarterTurns())
        rotationQuarterTurns = turns;
}

// The result can hold less than the record: a gradient id without a preset becomes None, and a new
// record made from this look would store None.
BeautifyOptions BeautifyRecord::options(std::shared_ptr<const QImage> backgroundImage) const
{
    BeautifyOptions look;
    look.background = lookBackground(background, std::move(backgroundImage));
    look.frame = storedCaseOr<FrameStyle>(frame, FrameStyle::None);
    look.padding = padding;
    look.cornerRadius = cornerRadius;
    look.shadow = shadow;
    look.aspect = storedCaseOr<AspectRatio>(aspect, AspectRatio::Auto);
    look.position = storedCaseOr<ContentPosition>(position, ContentPosition::Center);
    look.effect = storedCaseOr<OverlayEffect>(effect, OverlayEffect::None);
    look.crop = crop;
    look.rotationQuarterTurns = rotationQuarterTurns.value_or(0);
    return look;
}

QJsonObject BeautifyRecord::toJson() const
{
    // These six fields are written unconditionally and fromJson() requires them. The four below
    // may be absent in both directions, so a new field that existing documents lack belongs with
    // those.
    QJsonObject object{{backgroundKey, background.toJson()}, {frameKey, frame},
                       {paddingKey, fromNumber(padding)},    {cornerRadiusKey, fromNumber(cornerRadius)},
                       {shadowKey, fromNumber(shadow)},      {aspectKey, aspect}};
    insertIfPresent(object, positionKey, position, fromString);
    insertIfPresent(object, effectKey, effect, fromString);
    insertIfPresent(object, cropKey, crop, fromRect);
    insertIfPresent(object, rotationQuarterTurnsKey, rotationQuarterTurns,
                    [](qint64 t) { return QJsonValue(t); });
    return object;
}

BeautifyRecord BeautifyRecord::fromJson(const QJsonValue& value)
{
    const QJsonObject object = toObject(value);
    BeautifyRecord record;
    record.background = Background::fromJson(required(object, backgroundKey));
    record.frame = toString(required(object, frameKey));
    record.padding = toNumber(required(object, paddingKey));
    record.cornerRadius = toNumber(required(object, cornerRadiusKey));
    record.shadow = toNumber(required(object, shadowKey));
    record.aspect = toString(required(object, aspectKey));
    record.position = optionalField(object, positionKey, toString);
    record.effect = optionalField(object, effectKey, toString);
    record.crop = optionalField(object, cropKey, toRect);
    record.rotationQuarterTurns = optionalField(object, rotationQuarterTurnsKey, toInteger);
    return record;
}

bool operator==(const BeautifyRecord& a, const BeautifyRecord& b)
{
    // Padding, corner radius and shadow are compared exactly, while QRectF's own == would be fuzzy
    // for the crop. An unset position differs from a stored name for the centre, although both
    // stand for the same placement.
    return a.background == b.background && a.frame == b.frame && a.padding == b.padding &&
           a.cornerRadius == b.cornerRadius && a.shadow == b.shadow && a.aspect == b.aspect &&
           a.position == b.position && a.effect == b.effect && Geometry::equal(a.crop, b.crop) &&
           a.rotationQuarterTurns == b.rotationQuarterTurns;
}
