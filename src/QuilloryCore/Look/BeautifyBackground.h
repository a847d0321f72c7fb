#pragma once

// What a look paints behind the shot. A picture is held by shared pointer and compared by that
// pointer, never by pixels: two pictures with identical pixels are different looks, and copies of
// one look share one picture.

#include "QuilloryCore/Look/GradientPreset.h"
#include "QuilloryCore/Look/MeshPreset.h"
#include "QuilloryCore/Look/RGB.h"

#include <QImage>
#include <memory>
#include <type_traits>
#include <variant>

class BeautifyBackground
{
public:
    // In the order of the cases.
    enum class Kind
    {
        Solid,
        Gradient,
        Mesh,
        Image,
        None,
        Blurred,
    };

    // None.
    BeautifyBackground() = default;

    static BeautifyBackground solid(RGB color);
    static BeautifyBackground gradient(GradientPreset preset);
    static BeautifyBackground mesh(MeshPreset preset);
    // The picture must not be null.
    static BeautifyBackground image(std::shared_ptr<const QImage> picture);
    static BeautifyBackground none();
    // A blurred copy of the screenshot itself.
    static BeautifyBackground blurred();

    Kind kind() const { return static_cast<Kind>(m_value.index()); }

    // The payload of the case, or null for any other case.
    const RGB* solidColor() const { return std::get_if<RGB>(&m_value); }
    const GradientPreset* gradientPreset() const { return std::get_if<GradientPreset>(&m_value); }
    const MeshPreset* meshPreset() const { return std::get_if<MeshPreset>(&m_value); }
    std::shared_ptr<const QImage> picture() const;

    friend bool operator==(const BeautifyBackground&, const BeautifyBackground&) = default;

private:
    struct NoBackground
    {
        friend bool operator==(NoBackground, NoBackground) = default;
    };
    struct BlurredShot
    {
        friend bool operator==(BlurredShot, BlurredShot) = default;
    };
    using Value = std::variant<RGB, GradientPreset, MeshPreset, std::shared_ptr<const QImage>, NoBackground,
                               BlurredShot>;
    template <Kind kind, typename T>
    static constexpr bool holdsAt = std::is_same_v<std::variant_alternative_t<size_t(kind), Value>, T>;
    static_assert(holdsAt<Kind::Solid, RGB> && holdsAt<Kind::Gradient, GradientPreset> &&
                  holdsAt<Kind::Mesh, MeshPreset> && holdsAt<Kind::Image, std::shared_ptr<const QImage>> &&
                  holdsAt<Kind::None, NoBackground> && holdsAt<Kind::Blurred, BlurredShot>);

    explicit BeautifyBackground(Value value);

    Value m_value = NoBackground();
};
