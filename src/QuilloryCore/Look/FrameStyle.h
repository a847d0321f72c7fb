#pragma once

// The window or device frame drawn around the shot.

#include "QuilloryCore/RawEnum.h"

#include <QString>

enum class FrameStyle
{
    None,
    MacLight,
    MacDark,
    BrowserLight,
    BrowserDark,
    IphoneBlack,
    IphoneSilver,
    Ipad,
    Macbook,
    Stack,
};

QUILLORY_RAW_ENUM(FrameStyle, std::pair{FrameStyle::None, "none"},
                  std::pair{FrameStyle::MacLight, "macLight"}, std::pair{FrameStyle::MacDark, "macDark"},
                  std::pair{FrameStyle::BrowserLight, "browserLight"},
                  std::pair{FrameStyle::BrowserDark, "browserDark"},
                  std::pair{FrameStyle::IphoneBlack, "iphoneBlack"},
                  std::pair{FrameStyle::IphoneSilver, "iphoneSilver"}, std::pair{FrameStyle::Ipad, "ipad"},
                  std::pair{FrameStyle::Macbook, "macbook"}, std::pair{FrameStyle::Stack, "stack"});

QString title(FrameStyle frame);
// Whether the look's corner radius rounds the shot: the other frames bring their own corners.
bool usesCornerRadius(FrameStyle frame);
