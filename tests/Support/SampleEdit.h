#pragma once

// A small edit for tests that save and load edits: an outlined rectangle and a look with a solid
// background. Each call to rectangle() makes a layer with a new id.

#include "QuilloryCore/Annotation/RectangleLayer.h"
#include "QuilloryCore/Look/BeautifyOptions.h"

inline RectangleLayer rectangle()
{
    return RectangleLayer(RGBA{0.2, 0.4, 0.6, 1}, 3, QRectF(2, 3, 10, 5), false);
}

inline BeautifyOptions solidLook()
{
    BeautifyOptions look;
    look.background = BeautifyBackground::solid(RGB(0x123456));
    look.padding = 0.25;
    return look;
}
