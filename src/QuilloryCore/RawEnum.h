#pragma once

// Enumerations whose stored form is a string: the case's name in lower camel case, exactly as
// documents write it. Each enumeration specialises RawEnumCases with its cases in declaration
// order; rawValue, fromRawValue and allCases then come from here, so no enumeration carries its
// own copy of the lookup.

#include <array>
#include <optional>
#include <utility>

#include <QLatin1String>
#include <QString>
#include <QStringView>

template <typename E>
struct RawEnumCases;

template <typename E>
concept RawEnum = requires { RawEnumCases<E>::cases; };

template <RawEnum E>
QString rawValue(E value)
{
    for (const auto& [candidate, name] : RawEnumCases<E>::cases) {
        if (candidate == value)
            return QLatin1String(name);
    }
    return QString();
}

// Exact and case-sensitive: "Stack" is not "stack".
template <RawEnum E>
std::optional<E> fromRawValue(QStringView text)
{
    for (const auto& [candidate, name] : RawEnumCases<E>::cases) {
        if (text == QLatin1String(name))
            return candidate;
    }
    return std::nullopt;
}

template <RawEnum E>
constexpr auto allCases()
{
    constexpr auto& cases = RawEnumCases<E>::cases;
    std::array<E, cases.size()> values{};
    for (std::size_t i = 0; i < cases.size(); ++i)
        values[i] = cases[i].first;
    return values;
}

#define QUILLORY_RAW_ENUM(Enum, ...)                                                                         \
    template <>                                                                                              \
    struct RawEnumCases<Enum>                                                                                \
    {                                                                                                        \
        static constexpr std::array cases{__VA_ARGS__};                                                      \
    }
