#pragma once

// The proportions the canvas is widened or heightened to.

#include "QuilloryCore/RawEnum.h"

#include <QString>
#include <optional>

enum class AspectRatio
{
    Auto,
    Square,
    FourFive,
    NineSixteen,
    SixteenNine,
    OpenGraph,
    FourThree,
    ThreeTwo,
};

QUILLORY_RAW_ENUM(AspectRatio, std::pair{AspectRatio::Auto, "auto"}, std::pair{AspectRatio::Square, "square"},
                  std::pair{AspectRatio::FourFive, "fourFive"},
                  std::pair{AspectRatio::NineSixteen, "nineSixteen"},
                  std::pair{AspectRatio::SixteenNine, "sixteenNine"},
                  std::pair{AspectRatio::OpenGraph, "openGraph"},
                  std::pair{AspectRatio::FourThree, "fourThree"},
                  std::pair{AspectRatio::ThreeTwo, "threeTwo"});

// Canvas width divided by height; nothing for Auto, which keeps the padded content's proportions.
std::optional<double> value(AspectRatio ratio);
QString title(AspectRatio ratio);
QString subtitle(AspectRatio ratio);
