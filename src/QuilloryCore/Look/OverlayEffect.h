/*
 * Defines the overlay effects and ties each one to its stored string.
 */
#pragma once

// Decorative particles drawn around the content.

#include "QuilloryCore/RawEnum.h"

#include <QString>

enum class OverlayEffect
{
    None,
    Confetti,
    Sparkles,
    Bokeh,
    Streamers,
};

// Changing one of these strings makes fromRawValue return nothing for documents that hold the old
// spelling.
QUILLORY_RAW_ENUM(OverlayEffect, std::pair{OverlayEffect::None, "none"},
                  std::pair{OverlayEffect::Confetti, "confetti"},
                  std::pair{OverlayEffect::Sparkles, "sparkles"}, std::pair{OverlayEffect::Bokeh, "bokeh"},
                  std::pair{OverlayEffect::Streamers, "streamers"});

QString title(OverlayEffect effect);
