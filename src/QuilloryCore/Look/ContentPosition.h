#pragma once

// Where the content sits on a canvas larger than the padded content.

#include "QuilloryCore/RawEnum.h"

#include <QString>

enum class ContentPosition
{
    Center,
    Top,
    Bottom,
    Leading,
    Trailing,
};

QUILLORY_RAW_ENUM(ContentPosition, std::pair{ContentPosition::Center, "center"},
                  std::pair{ContentPosition::Top, "top"}, std::pair{ContentPosition::Bottom, "bottom"},
                  std::pair{ContentPosition::Leading, "leading"},
                  std::pair{ContentPosition::Trailing, "trailing"});

QString title(ContentPosition position);
