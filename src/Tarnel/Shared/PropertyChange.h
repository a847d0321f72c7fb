#pragma once

// Observable state publishes only real changes: a setter stores the new value and emits the
// property's NOTIFY signal only when the value differs from the one held (by the type's own ==).
// GUI thread only, like the objects that use it.

#include <QObject>
#include <type_traits>

namespace PropertyChange {

// Whether the value changed, and was therefore stored and announced.
template <typename Object, typename T>
bool set(Object& object, T& field, const std::type_identity_t<T>& value, void (Object::*changed)())
{
    if (field == value)
        return false;
    field = value;
    Q_EMIT(object.*changed)();
    return true;
}

} // namespace PropertyChange
