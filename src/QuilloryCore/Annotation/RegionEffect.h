#pragma once

// The pixel effect of a region layer, stored by its raw value.

#include "QuilloryCore/RawEnum.h"

enum class RegionEffect
{
    Blur,
    Pixelate,
    Blend,
    Redact,
};

QUILLORY_RAW_ENUM(RegionEffect, std::pair{RegionEffect::Blur, "blur"},
                  std::pair{RegionEffect::Pixelate, "pixelate"}, std::pair{RegionEffect::Blend, "blend"},
                  std::pair{RegionEffect::Redact, "redact"});
