#pragma once

// The aspect choices of the crop sheet. Each case's raw value is also its identifier.

#include "QuilloryCore/RawEnum.h"

#include <QString>
#include <optional>

enum class CropAspect
{
    Free,
    Square,
    FourFive,
    SixteenNine,
    NineSixteen,
};

QUILLORY_RAW_ENUM(CropAspect, std::pair{CropAspect::Free, "free"}, std::pair{CropAspect::Square, "square"},
                  std::pair{CropAspect::FourFive, "fourFive"},
                  std::pair{CropAspect::SixteenNine, "sixteenNine"},
                  std::pair{CropAspect::NineSixteen, "nineSixteen"});

QString title(CropAspect aspect);
// The crop's width divided by its height in image pixels; nothing for Free, which locks nothing.
std::optional<double> ratio(CropAspect aspect);
