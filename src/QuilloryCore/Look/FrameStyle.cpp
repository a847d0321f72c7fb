/*
 * Supplies the label of each frame and tells which frames let the look's corner radius apply.
 */
#include "FrameStyle.h"

QString title(FrameStyle frame)
{
    switch (frame) {
    case FrameStyle::None:
        return QStringLiteral("None");
    case FrameStyle::MacLight:
        return QStringLiteral("Window");
    case FrameStyle::MacDark:
        return QStringLiteral("Window Dark");
    case FrameStyle::BrowserLight:
        return QStringLiteral("Browser");
    case FrameStyle::BrowserDark:
        return QStringLiteral("Browser Dark");
    case FrameStyle::IphoneBlack:
        return QStringLiteral("Phone");
    case FrameStyle::IphoneSilver:
        return QStringLiteral("Phone Silver");
    case FrameStyle::Ipad:
        return QStringLiteral("Tablet");
    case FrameStyle::Macbook:
        return QStringLiteral("Laptop");
    case FrameStyle::Stack:
        return QStringLiteral("Stack");
    }
    // Only a value outside the enum gets here; a new case needs its own label above.
    return QString();
}

// A new frame counts as bringing its own corners unless it is added to this test.
bool usesCornerRadius(FrameStyle frame)
{
    return frame == FrameStyle::None || frame == FrameStyle::Stack;
}
