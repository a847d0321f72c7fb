#pragma once

// How the edit document spells its values in JSON, and the checks its reader makes. Qt's own
// conversions are lenient where the document must not be: toInt() turns 1.5 or 2^40 into a
// default, Base64 decoding accepts unpadded text, and toJson() writes NaN as null, which would
// come back as a different value or make the whole document unreadable. So every value goes
// through here.
//
// Readers throw QuilloryError when a value is missing or has the wrong shape. Writers throw
// QuilloryError for a number that is not finite, before anything is written.

#include "QuilloryCore/RawEnum.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <type_traits>
#include <vector>

namespace DocumentJson {

// The value under the key; a missing key or null throws.
QJsonValue required(const QJsonObject& object, QLatin1String key);
// The value under the key; nothing when the key is missing or null.
std::optional<QJsonValue> optional(const QJsonObject& object, QLatin1String key);

QJsonObject toObject(const QJsonValue& value);
QJsonArray toArray(const QJsonValue& value);
QString toString(const QJsonValue& value);
// Any JSON number, integer or fractional.
double toNumber(const QJsonValue& value);
// A number that is an exact integer of the type's range.
qint64 toInteger(const QJsonValue& value);
quint32 toUInt32(const QJsonValue& value);
// [x, y]
QPointF toPoint(const QJsonValue& value);
// [[x, y], [width, height]]
QRectF toRect(const QJsonValue& value);
// Standard Base64 with padding.
QByteArray toBytes(const QJsonValue& value);

// The key's value read with `read`; nothing when the key is missing or null.
template <typename Read>
auto optionalField(const QJsonObject& object, QLatin1String key, Read read)
    -> std::optional<std::invoke_result_t<Read, const QJsonValue&>>
{
    const std::optional<QJsonValue> value = optional(object, key);
    if (!value)
        return std::nullopt;
    return read(*value);
}

template <typename Element, typename Read> std::vector<Element> toList(const QJsonValue& value, Read read)
{
    std::vector<Element> list;
    for (const QJsonValue& element : toArray(value))
        list.push_back(read(element));
    return list;
}

QJsonValue fromNumber(double value);
QJsonValue fromString(const QString& text);
QJsonValue fromPoint(const QPointF& point);
QJsonValue fromRect(const QRectF& rect);
QJsonValue fromBytes(const QByteArray& bytes);

template <typename Element, typename Write> QJsonArray fromList(const std::vector<Element>& list, Write write)
{
    QJsonArray array;
    for (const Element& element : list)
        array.append(write(element));
    return array;
}

// The case a stored raw value names; the fallback when it is absent or names none.
template <RawEnum E> E storedCaseOr(const std::optional<QString>& stored, E fallback)
{
    return stored ? fromRawValue<E>(*stored).value_or(fallback) : fallback;
}

// Writes the field under the key only when it is present.
template <typename T, typename Write>
void insertIfPresent(QJsonObject& object, QLatin1String key, const std::optional<T>& field, Write write)
{
    if (field)
        object.insert(key, write(*field));
}

} // namespace DocumentJson
