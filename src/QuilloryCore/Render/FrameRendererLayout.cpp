#include "FrameRendererLayout.h"

#include "QuilloryCore/Geometry.h"

#include <algorithm>

namespace FrameRenderer {

namespace {

// 19.5 : 9, the phone screen's long side over its short side.
constexpr double phoneAspect = 2.1666666666666665;
constexpr double phoneBodyMargin = 0.01;
// How far the phone body reaches beyond the screen on every side.
constexpr double phoneBodyReach = 0.042;
constexpr double tabletAspect = 1.43;
constexpr double laptopAspect = 1.54;
// The laptop screen's share of its lid's width.
constexpr double laptopScreenShare = 0.94;

// The shot in a box of the same width with a bar of barHeight above it.
Layout underBar(double w, double h, double barHeight, double screenRadius)
{
    const QRectF screen(0, barHeight, w, h);
    return Layout{QSizeF(w, h + barHeight), screen, screenRadius, screen};
}

// A screen of the given size with the same border on every side of it.
Layout inBorder(const QSizeF& shot, const QSizeF& screenSize, double border, double screenRadius,
                bool topAligned)
{
    const QRectF screen(border, border, screenSize.width(), screenSize.height());
    const QSizeF size(screenSize.width() + 2 * border, screenSize.height() + 2 * border);
    return Layout{size, screen, screenRadius, cover(shot, screen, topAligned)};
}

// The screen keeps the phone's fixed aspect and the shot's orientation; a square shot is portrait.
Layout phone(const QSizeF& shot)
{
    const double w = shot.width(), h = shot.height();
    const bool portrait = w <= h;
    const QSizeF screen = portrait ? QSizeF(w, phoneAspect * w) : QSizeF(phoneAspect * h, h);
    const double s = std::min(screen.width(), screen.height());
    const double border = phoneBodyMargin * s + phoneBodyReach * s;
    return inBorder(shot, screen, border, 0.14 * s, portrait);
}

// The screen is as wide as the shot with the tablet's fixed aspect; a square shot is landscape.
Layout tablet(const QSizeF& shot)
{
    const double w = shot.width(), h = shot.height();
    const double screenHeight = w < h ? tabletAspect * w : w / tabletAspect;
    const double s = std::min(w, screenHeight);
    return inBorder(shot, QSizeF(w, screenHeight), 0.06 * s, 0.031 * s, true);
}

// Lid over a base as wide as the whole box; the screen is as wide as the shot.
Layout laptop(const QSizeF& shot)
{
    const double w = shot.width();
    const double screenHeight = w / laptopAspect;
    const double lid = w / laptopScreenShare;
    const double topBezel = 0.03 * lid;
    const double boxWidth = 1.14 * lid;
    const QRectF screen((boxWidth - lid) / 2 + topBezel, topBezel, w, screenHeight);
    const QSizeF size(boxWidth, topBezel + screenHeight + 0.045 * lid + 0.028 * lid);
    return Layout{size, screen, 0, cover(shot, screen, true)};
}

// Room above the shot for the two cards behind it.
Layout stack(const QSizeF& shot, double cornerRadius)
{
    const double w = shot.width(), h = shot.height();
    return underBar(w, h, 0.07 * h, std::max(cornerRadius, 10 * unit(shot)));
}

} // namespace

bool operator==(const Layout& a, const Layout& b)
{
    return Geometry::equal(a.size, b.size) && Geometry::equal(a.screen, b.screen) &&
           a.screenRadius == b.screenRadius && Geometry::equal(a.shotRect, b.shotRect);
}

double unit(const QSizeF& shot)
{
    return std::min(3.0, std::max(0.45, std::max(shot.width(), shot.height()) / 1400));
}

Layout layout(const QSizeF& shot, FrameStyle style, double cornerRadius)
{
    const double w = shot.width(), h = shot.height();
    switch (style) {
    case FrameStyle::None:
        break; // the bare shot, below
    case FrameStyle::MacLight:
    case FrameStyle::MacDark:
        return underBar(w, h, 30 * unit(shot), 0);
    case FrameStyle::BrowserLight:
    case FrameStyle::BrowserDark:
        return underBar(w, h, 46 * unit(shot), 0);
    case FrameStyle::IphoneBlack:
    case FrameStyle::IphoneSilver:
        return phone(shot);
    case FrameStyle::Ipad:
        return tablet(shot);
    case FrameStyle::Macbook:
        return laptop(shot);
    case FrameStyle::Stack:
        return stack(shot, cornerRadius);
    }
    return underBar(w, h, 0, cornerRadius);
}

QRectF cover(const QSizeF& content, const QRectF& target, bool topAligned)
{
    const double w = content.width(), h = content.height();
    if (!(w > 0 && h > 0))
        return target;
    const double scale = std::max(Geometry::width(target) / w, Geometry::height(target) / h);
    const double width = w * scale, height = h * scale;
    const double y = topAligned ? Geometry::minY(target) : Geometry::midY(target) - height / 2;
    return QRectF(Geometry::midX(target) - width / 2, y, width, height);
}

double windowCornerRadius(double unit)
{
    return 11 * unit;
}

} // namespace FrameRenderer
