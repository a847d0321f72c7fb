#pragma once

// The settings of the beautify inspector, one round button each, in the order of the buttons.

#include "QuilloryCore/RawEnum.h"

#include <QString>

enum class BeautifySetting
{
    Templates,
    Background,
    Frame,
    Position,
    Effects,
    Margin,
    Shadow,
    Corners,
    Ratio,
    Crop,
};

QUILLORY_RAW_ENUM(BeautifySetting, std::pair{BeautifySetting::Templates, "templates"},
                  std::pair{BeautifySetting::Background, "background"},
                  std::pair{BeautifySetting::Frame, "frame"},
                  std::pair{BeautifySetting::Position, "position"},
                  std::pair{BeautifySetting::Effects, "effects"},
                  std::pair{BeautifySetting::Margin, "margin"}, std::pair{BeautifySetting::Shadow, "shadow"},
                  std::pair{BeautifySetting::Corners, "corners"}, std::pair{BeautifySetting::Ratio, "ratio"},
                  std::pair{BeautifySetting::Crop, "crop"});

// The button's title, also its tooltip.
QString title(BeautifySetting setting);
// The symbol of the button (a SymbolIcon name).
QString icon(BeautifySetting setting);
