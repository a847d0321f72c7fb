#pragma once

// The style of a text-mark layer, stored by its raw value.

#include "QuilloryCore/RawEnum.h"

enum class TextMarkStyle
{
    Highlight,
    Underline,
    Strike,
};

QUILLORY_RAW_ENUM(TextMarkStyle, std::pair{TextMarkStyle::Highlight, "highlight"},
                  std::pair{TextMarkStyle::Underline, "underline"},
                  std::pair{TextMarkStyle::Strike, "strike"});
