/*
 * Builds backgrounds through named factories. The type of the value passed on selects the
 * variant's alternative, and that alternative's index is what kind() reports.
 */
#include "BeautifyBackground.h"

#include <utility>

BeautifyBackground::BeautifyBackground(Value value) : m_value(std::move(value)) {}

BeautifyBackground BeautifyBackground::solid(RGB color)
{
    return BeautifyBackground(color);
}

BeautifyBackground BeautifyBackground::gradient(GradientPreset preset)
{
    return BeautifyBackground(std::move(preset));
}

BeautifyBackground BeautifyBackground::mesh(MeshPreset preset)
{
    return BeautifyBackground(std::move(preset));
}

BeautifyBackground BeautifyBackground::image(std::shared_ptr<const QImage> picture)
{
    return BeautifyBackground(std::move(picture));
}

BeautifyBackground BeautifyBackground::none()
{
    // The member's initializer supplies NoBackground; a variant left to its own default would hold
    // the first alternative, a colour.
    return BeautifyBackground();
}

BeautifyBackground BeautifyBackground::blurred()
{
    return BeautifyBackground(BlurredShot());
}

std::shared_ptr<const QImage> BeautifyBackground::picture() const
{
    // Any other kind yields an empty pointer; the returned copy shares ownership.
    const auto* picture = std::get_if<std::shared_ptr<const QImage>>(&m_value);
    return picture ? *picture : nullptr;
}
