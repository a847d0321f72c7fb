/*
 * Turns parsed JSON values into C++ values and back, refusing whatever does not fit instead of
 * converting it. Readers check a value's type before calling Qt's conversion, which would hand
 * back a default on a mismatch. Points and rectangles are built from the array and number readers,
 * so a wrong value deep inside them still throws. Numbers, points and rectangles are written
 * through one finiteness check. The functions keep no state between calls.
 */
#include "DocumentJson.h"

#include "QuilloryCore/QuilloryError.h"

#include <QVariant>
#include <cmath>
#include <limits>

namespace DocumentJson {

namespace {

// Being [[noreturn]], it lets callers use the value straight after the check, as toInteger() does
// when it dereferences its optional.
[[noreturn]] void wrongShape(const char* expected)
{
    throw QuilloryError(
        QStringLiteral("The edit document holds a value that is not %1.").arg(QLatin1String(expected)));
}

// Whole numbers up to 2^63 come from the parser as integers and are exact; others as doubles.
std::optional<qint64> exactInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double d = value.toDouble();
    constexpr double twoToThe63 = 9223372036854775808.0;
    // The upper bound is exclusive because 2^63 itself does not fit a qint64, while -2^63 does;
    // casting a double outside the range would be undefined. 3.0 passes, 1.5 fails the trunc()
    // test.
    if (std::trunc(d) == d && d >= -twoToThe63 && d < twoToThe63)
        return qint64(d);
    return std::nullopt;
}

QPointF pointFromPair(const QJsonValue& value, const char* expected)
{
    const QJsonArray pair = toArray(value);
    if (pair.size() != 2)
        wrongShape(expected);
    return QPointF(toNumber(pair[0]), toNumber(pair[1]));
}

QJsonArray pair(double first, double second)
{
    return QJsonArray{fromNumber(first), fromNumber(second)};
}

} // namespace

QJsonValue required(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        throw QuilloryError(QStringLiteral("The edit document has no value for \"%1\".").arg(key));
    return value;
}

// A present value of the wrong type is still returned, so the reader applied to it throws instead
// of taking it for absent.
std::optional<QJsonValue> optional(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QJsonObject toObject(const QJsonValue& value)
{
    if (!value.isObject())
        wrongShape("an object");
    return value.toObject();
}

QJsonArray toArray(const QJsonValue& value)
{
    if (!value.isArray())
        wrongShape("an array");
    return value.toArray();
}

QString toString(const QJsonValue& value)
{
    if (!value.isString())
        wrongShape("a string");
    return value.toString();
}

double toNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        wrongShape("a number");
    return value.toDouble();
}

qint64 toInteger(const QJsonValue& value)
{
    const std::optional<qint64> integer = exactInteger(value);
    if (!integer)
        wrongShape("an integer");
    return *integer;
}

quint32 toUInt32(const QJsonValue& value)
{
    const qint64 integer = toInteger(value);
    // Without the range check the cast would wrap: 4294967296 would come back as 0.
    if (integer < 0 || integer > std::numeric_limits<quint32>::max())
        wrongShape("an unsigned 32-bit integer");
    return quint32(integer);
}

QPointF toPoint(const QJsonValue& value)
{
    return pointFromPair(value, "a point");
}

// [[10, 20], [30, 40]] gives x 10, y 20, width 30, height 40; the size is read as a point too.
QRectF toRect(const QJsonValue& value)
{
    const QJsonArray originAndSize = toArray(value);
    if (originAndSize.size() != 2)
        wrongShape("a rectangle");
    const QPointF origin = pointFromPair(originAndSize[0], "a rectangle");
    const QPointF size = pointFromPair(originAndSize[1], "a rectangle");
    return QRectF(origin.x(), origin.y(), size.x(), size.y());
}

QByteArray toBytes(const QJsonValue& value)
{
    // The length test below refuses "QQ", while "QQ==" decodes to the single byte 0x41.
    const QByteArray text = toString(value).toLatin1();
    // Qt accepts unpadded text even when told to abort on errors.
    if (text.size() % 4 != 0)
        wrongShape("Base64");
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        wrongShape("Base64");
    return *decoded;
}

QJsonValue fromNumber(double value)
{
    if (!std::isfinite(value))
        throw QuilloryError(QStringLiteral("The edit holds a number that is not finite."));
    return value;
}

QJsonValue fromString(const QString& text)
{
    return text;
}

QJsonValue fromPoint(const QPointF& point)
{
    return pair(point.x(), point.y());
}

QJsonValue fromRect(const QRectF& rect)
{
    return QJsonArray{pair(rect.x(), rect.y()), pair(rect.width(), rect.height())};
}

QJsonValue fromBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace DocumentJson
