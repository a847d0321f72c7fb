/*
 * Draws a window, phone, tablet, laptop or card stack around a shot whose pixels come from the
 * caller's callback. draw picks one drawer by style; the drawer takes its positions from a
 * finished Layout and paints from back to front, so the order of calls decides what covers what.
 * The path, clip and gradient helpers at the end serve all of this. Several proportions are
 * repeated here from the layout code, because a Layout carries only the box, the screen and the
 * shot's rectangle; the two must change together.
 */
#include "FrameRenderer.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Look/RGB.h"
#include "QuilloryCore/Render/Drawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace FrameRenderer {

namespace {

// The largest radius at which two corners still fit on the shorter side: 15 for a 40 by 30
// rectangle. Both forms of rounded clamp to it.
double halfShorterSide(const QRectF& rect)
{
    return std::min(Geometry::width(rect), Geometry::height(rect)) / 2;
}

// The square around the corner circle centred on (centreX, centreY).
QRectF arcBox(double centreX, double centreY, double radius)
{
    return QRectF(centreX - radius, centreY - radius, 2 * radius, 2 * radius);
}

QRectF deviceBox(const Layout& layout)
{
    return QRectF(QPointF(0, 0), layout.size);
}

// Mirrors across the diagonal x = y, so applying it twice gives the rectangle back: (10, 20, 300,
// 100) becomes (20, 10, 100, 300). drawPhone needs this to go to portrait and return.
QRectF transposed(const QRectF& rect)
{
    return QRectF(rect.y(), rect.x(), rect.height(), rect.width());
}

QPainterPath circle(const QPointF& centre, double radius)
{
    QPainterPath path = Drawing::windingPath();
    path.addEllipse(centre, radius, radius);
    return path;
}

QColor black(double alpha)
{
    return color(0x000000, alpha);
}

QColor white(double alpha)
{
    return color(0xFFFFFF, alpha);
}

void fillShape(QPainter& painter, const QPainterPath& shape, const QColor& fillColor)
{
    Drawing::setFillColor(painter, fillColor);
    Drawing::fill(painter, shape);
}

void strokeShape(QPainter& painter, const QPainterPath& shape, const QColor& strokeColor, double width)
{
    Drawing::setStrokeColor(painter, strokeColor);
    Drawing::setLineWidth(painter, width);
    Drawing::stroke(painter, shape);
}

// The shot under the screen's rounded clip (the laptop's radius is 0: square corners).
void drawScreen(QPainter& painter, const Layout& layout, const DrawShot& drawShot)
{
    // The clip matters beyond the corners, because shotRect can overhang the screen. A 1000 by
    // 1500 shot on a phone gets a 1000 by 2166.7 screen, is scaled to 1444.4 wide to cover it, and
    // loses 222.2 on each side here.
    clipped(painter, rounded(layout.screen, layout.screenRadius), [&] { drawShot(layout.shotRect); });
}

// Window and browser ---------------------------------------------------------------------------------

struct WindowColors
{
    quint32 barTop;
    quint32 barBottom;
    quint32 separator;
};

WindowColors windowColors(bool dark, bool browser)
{
    // Tested first, so dark windows and dark browsers share one set; the browser flag matters only
    // for light ones.
    if (dark)
        return {0x34343A, 0x2A2A2F, 0x1C1C20};
    if (browser)
        return {0xF5F4F2, 0xECEAE7, 0xD6D3CE};
    return {0xF6F4F1, 0xEBE8E3, 0xD6D3CE};
}

// Close, minimise and zoom, centred at x0, x0 + 20u and x0 + 40u; the same in light and dark.
void drawTitleButtons(QPainter& painter, double x0, double cy, double u)
{
    const std::array<quint32, 3> colors = {0xFF5F57, 0xFEBC2E, 0x28C840};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const double cx = x0 + double(i) * 20 * u;
        const QPainterPath button = circle(QPointF(cx, cy), 6 * u);
        fillShape(painter, button, color(colors[i]));
        // The floor keeps the outline visible on small shots: at u = 0.45 the scaled width would
        // be only 0.225.
        strokeShape(painter, button, black(0.12), std::max(0.5 * u, 0.5));
    }
}

// Back and forward, stroked as one path with round caps and joins, which stay set for the padlock.
void drawBrowserArrows(QPainter& painter, double x0, double cy, double u, bool dark)
{
    // Measured from the first title button. The third ends at x0 + 46u and this arrow's tip is at
    // x0 + 67u, so the gap between them scales with the bar.
    const double back = x0 + 70 * u;
    const double forward = back + 18 * u;
    QPainterPath arrows;
    arrows.moveTo(back + 3 * u, cy - 6 * u);
    arrows.lineTo(back - 3 * u, cy);
    arrows.lineTo(back + 3 * u, cy + 6 * u);
    arrows.moveTo(forward - 3 * u, cy - 6 * u);
    arrows.lineTo(forward + 3 * u, cy);
    arrows.lineTo(forward - 3 * u, cy + 6 * u);
    Drawing::setLineCap(painter, Qt::RoundCap);
    Drawing::setLineJoin(painter, Qt::RoundJoin);
    strokeShape(painter, arrows, dark ? white(0.45) : black(0.35), 1.6 * u);
}

QRectF addressField(double windowWidth, double cy, double u)
{
    // Centred on the window, not on the space right of the arrows. With u = 1, a window 1400 wide
    // gets the full 560 starting at x = 420; one 800 wide gets 448 starting at x = 176.
    const double width = std::min(560 * u, 0.56 * windowWidth);
    return QRectF((windowWidth - width) / 2, cy - 13.5 * u, width, 27 * u);
}

void drawAddressField(QPainter& painter, const QRectF& field, double u, bool dark)
{
    const QPainterPath shape = rounded(field, 7 * u);
    fillShape(painter, shape, dark ? color(0x1F1F23) : white(1));
    strokeShape(painter, shape, dark ? white(0.06) : black(0.08), std::max(u, 0.5));
}

// The shackle's arc is centred on the body's top edge and passes above it.
void drawPadlock(QPainter& painter, const QPointF& centre, double u, bool dark)
{
    const double px = centre.x(), py = centre.y();
    const QColor ink = dark ? white(0.5) : black(0.4);
    fillShape(painter, rounded(QRectF(px - 4.5 * u, py - u, 9 * u, 7 * u), 1.5 * u), ink);
    const QRectF arcBounds(px - 3 * u, py - u - 3 * u, 6 * u, 6 * u);
    QPainterPath shackle;
    // Starts at the left end, 180 degrees, and the negative sweep runs clockwise over the top to
    // the right end. Without arcMoveTo a line would lead in from the path's origin.
    shackle.arcMoveTo(arcBounds, 180);
    shackle.arcTo(arcBounds, 180, -180);
    strokeShape(painter, shackle, ink, 1.5 * u);
}

// The bar's height is not passed in but read from the screen's top edge, where the layout put it:
// 30u for windows, 46u for browsers. The bar and the shot go under the rounded clip, the controls
// over the bar, and the border last so that it runs over bar and shot alike.
void drawWindow(const Layout& layout, bool dark, bool browser, double u, QPainter& painter,
                const DrawShot& drawShot)
{
    const double width = layout.size.width();
    const double bar = Geometry::minY(layout.screen);
    const double radius = std::max(0.0, windowCornerRadius(u));
    const double hairline = std::max(u, 1.0);
    const WindowColors colors = windowColors(dark, browser);

    // The shot's lower corners take the window's rounding.
    clipped(painter, rounded(deviceBox(layout), radius), [&] {
        fillVertical(painter, QRectF(0, 0, width, bar), {color(colors.barTop), color(colors.barBottom)});
        drawShot(layout.shotRect);
        Drawing::setFillColor(painter, color(colors.separator));
        // Lies in the bar's last strip, ending where the shot begins, so it takes no row from the
        // shot.
        Drawing::fill(painter, QRectF(0, bar - hairline, width, hairline));
    });

    const double cy = bar / 2;
    const double x0 = (browser ? 22 : 20) * u;
    drawTitleButtons(painter, x0, cy, u);
    if (browser) {
        drawBrowserArrows(painter, x0, cy, u, dark);
        const QRectF field = addressField(width, cy, u);
        drawAddressField(painter, field, u, dark);
        drawPadlock(painter, Geometry::center(field), u, dark);
    }
    // A stroke straddles its path, so from u = 1 upwards this inset of half the line width puts
    // the border's outer edge on the device box.
    strokeShape(painter, rounded(Geometry::inset(deviceBox(layout), 0.5 * u, 0.5 * u), radius),
                dark ? white(0.12) : black(0.14), hairline);
}

// Phone ----------------------------------------------------------------------------------------------

struct PhoneColors
{
    quint32 top;
    quint32 middle;
    quint32 bottom;
};

// Three on the left edge and one on the right of a portrait body. Each reaches 2 pixels (not scaled)
// under the body, which is painted over it.
std::array<QRectF, 4> portraitPhoneButtons(const QRectF& body, double thickness)
{
    constexpr double tuck = 2;
    const double top = Geometry::minY(body), h = Geometry::height(body);
    const double left = Geometry::minX(body) - thickness;
    // For a body 1000 high the left buttons span 170 to 205, 230 to 295 and 310 to 375 below its
    // top, and the right one 260 to 360.
    return {QRectF(left, top + 0.17 * h, thickness + tuck, 0.035 * h),
            QRectF(left, top + 0.23 * h, thickness + tuck, 0.065 * h),
            QRectF(left, top + 0.31 * h, thickness + tuck, 0.065 * h),
            QRectF(Geometry::maxX(body) - tuck, top + 0.26 * h, thickness + tuck, 0.1 * h)};
}

QRectF portraitIsland(const QRectF& screen, double s)
{
    return QRectF(Geometry::midX(screen) - 0.16 * s, Geometry::minY(screen) + 0.028 * s, 0.32 * s, 0.095 * s);
}

void drawPhone(const Layout& layout, bool silver, QPainter& painter, const DrawShot& drawShot)
{
    const QRectF screen = Geometry::standardized(layout.screen);
    const double s = std::min(screen.width(), screen.height());
    // Must match the body reach in the layout, which leaves a border of 0.052 s around the screen.
    // For s = 1000 the border is 52 and the body takes 42 of it, leaving a margin of 10.
    const double reach = 0.042 * s;
    const double buttonThickness = 0.012 * s;
    const double rim = 0.017 * s;
    const QRectF body = Geometry::grown(screen, reach);
    const bool portrait = screen.height() >= screen.width();
    const PhoneColors colors =
        silver ? PhoneColors{0xF2F2F4, 0xC8C9CD, 0xE6E7E9} : PhoneColors{0x4A4A50, 0x1E1E22, 0x3A3A40};

    // A landscape phone is the portrait one with x and y swapped.
    Drawing::setFillColor(painter, color(colors.middle));
    // Button positions are computed in portrait and turned back for drawing, so in landscape the
    // left-edge buttons come out on the top edge and the right one on the bottom edge.
    for (const QRectF& button : portraitPhoneButtons(portrait ? body : transposed(body), buttonThickness))
        Drawing::fill(painter, rounded(portrait ? button : transposed(button), buttonThickness / 2));

    // Each outline's radius grows or shrinks by its distance from the next, which keeps the
    // corners concentric. For s = 1000 the screen has 140, the body 182 and the dark face, 17
    // further in, 165.
    const double bodyRadius = layout.screenRadius + reach;
    clipped(painter, rounded(body, bodyRadius), [&] {
        fillVertical(painter, body, {color(colors.top), color(colors.middle), color(colors.bottom)});
        // Covers the gradient except for a band as wide as rim, which is what reads as the metal
        // edge. The screen is painted over this face afterwards.
        fillShape(painter, rounded(Geometry::inset(body, rim, rim), bodyRadius - rim), color(0x050505));
    });
    drawScreen(painter, layout, drawShot);
    const QRectF island =
        portrait ? portraitIsland(screen, s) : transposed(portraitIsland(transposed(screen), s));
    // The radius is half the island's height of 0.095 s, which makes it a capsule; change both
    // together. It comes after the screen because it lies over the shot.
    fillShape(painter, rounded(island, 0.0475 * s), color(0x000000));
}

// Tablet ---------------------------------------------------------------------------------------------

void drawTablet(const Layout& layout, QPainter& painter, const DrawShot& drawShot)
{
    const QRectF screen = Geometry::standardized(layout.screen);
    const double s = std::min(screen.width(), screen.height());
    // The same share of s as the layout's tablet border, so the body fills the device box exactly.
    const double bezel = 0.06 * s;
    const QRectF body = Geometry::grown(screen, bezel);
    const double bodyRadius = layout.screenRadius + 0.9 * bezel;

    fillShape(painter, rounded(body, bodyRadius), color(0x1C1C1E));
    // The inset is half the line width, so the outline's outer edge falls on the body's edge and
    // nothing is drawn outside the device box.
    strokeShape(painter, rounded(Geometry::inset(body, 0.003 * s, 0.003 * s), bodyRadius), color(0x3A3A3E),
                0.006 * s);
    drawScreen(painter, layout, drawShot);
    // On the top edge in both orientations.
    fillShape(painter, circle(QPointF(Geometry::midX(body), Geometry::minY(body) + bezel / 2), 0.12 * bezel),
              color(0x2C2C30));
}

// Laptop ---------------------------------------------------------------------------------------------

// A band of the base across the whole box, clipped to its rounded shape and shaded top to bottom.
void fillBaseBand(QPainter& painter, const QPainterPath& shape, const QRectF& band, quint32 top,
                  quint32 bottom)
{
    clipped(painter, shape, [&] { fillVertical(painter, band, {color(top), color(bottom)}); });
}

void drawLaptop(const Layout& layout, QPainter& painter, const DrawShot& drawShot)
{
    const QRectF screen = Geometry::standardized(layout.screen);
    const double width = layout.size.width();
    // Undoes the layout's division, since the Layout does not carry the lid. A screen 940 wide
    // gives a lid 1000 wide in a box 1140 wide, so the lid starts at x = 70; the base is then 28
    // high and ends at the bottom of the box.
    const double lidWidth = screen.width() / 0.94;
    const QRectF lid((width - lidWidth) / 2, 0, lidWidth,
                     screen.height() + 0.03 * lidWidth + 0.045 * lidWidth);
    const double baseHeight = 0.028 * lidWidth;
    const double hinge = Geometry::maxY(lid);

    const QPainterPath lidShape =
        rounded(lid, 0.02 * lidWidth, 0.02 * lidWidth, 0.004 * lidWidth, 0.004 * lidWidth);
    fillShape(painter, lidShape, color(0x0B0B0D));
    strokeShape(painter, lidShape, color(0x9C9EA2), 0.004 * lidWidth);
    drawScreen(painter, layout, drawShot);

    // Starts 1 pixel above the screen so no line of the shot shows over it.
    const double notchWidth = 0.12 * screen.width(), notchHeight = 0.033 * screen.height();
    const QRectF notch(Geometry::midX(screen) - notchWidth / 2, Geometry::minY(screen) - 1, notchWidth,
                       notchHeight + 1);
    // The upper corners stay square and the colour is the lid's, so the notch looks like the bezel
    // reaching down into the screen.
    fillShape(painter, rounded(notch, 0, 0, 0.35 * notchHeight, 0.35 * notchHeight), color(0x0B0B0D));

    // The lower 65 percent of the base; the deck takes the 35 percent above it. The radius asked
    // for is more than half this band's height, so rounded cuts it: with a base 28 high, 19.6
    // becomes 9.1.
    const QRectF baseBody(0, hinge + 0.35 * baseHeight, width, 0.65 * baseHeight);
    fillBaseBand(painter, rounded(baseBody, 0, 0, 0.7 * baseHeight, 0.7 * baseHeight), baseBody, 0xA7A9AD,
                 0x6E7074);
    const QRectF deck(0, hinge, width, 0.35 * baseHeight);
    fillBaseBand(painter, rounded(deck, 0.2 * baseHeight, 0.2 * baseHeight, 0, 0), deck, 0xE2E3E5, 0xB7B9BD);

    const double openingHeight = 0.4 * baseHeight;
    // Slightly taller than the deck, 0.4 against 0.35 of the base height, so it reaches into the
    // body below and has to be painted after both bands.
    const QRectF opening(width / 2 - 0.075 * lidWidth, hinge, 0.15 * lidWidth, openingHeight);
    fillShape(painter, rounded(opening, 0, 0, 0.6 * openingHeight, 0.6 * openingHeight), color(0x8E9094));
}

// Card stack -----------------------------------------------------------------------------------------

// Everything but the screen's inside within its corners and at least two pixels from its edges, which
// may be partly covered: a clip that leaves out what an opaque shot will cover entirely. Two
// rectangles, even-odd, so that no curve is flattened by a path operation; the outer one reaches far
// beyond the device, so that its edges never touch what is drawn.
QPainterPath outsideScreen(const Layout& layout, const QPainter& painter)
{
    const QTransform& transform = painter.transform();
    // Turns the two-pixel margin into layout units. The smaller scale gives the larger inset, and
    // abs drops the sign of a mirrored axis. At a scale of 0.1 two pixels are 20 units, which
    // outweighs a radius of 10.
    const double pixelsPerUnit = std::min(std::abs(transform.m11()), std::abs(transform.m22()));
    const double inset =
        std::min(std::max(layout.screenRadius, 2 / pixelsPerUnit), halfShorterSide(layout.screen));
    const QRectF box = deviceBox(layout);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(Geometry::grown(box, std::max(Geometry::width(box), Geometry::height(box))));
    // Points in this rectangle lie in both, an even count, and are clipped away. The inset was
    // capped at half the shorter side, so the rectangle cannot turn inside out.
    path.addRect(Geometry::inset(Geometry::standardized(layout.screen), inset, inset));
    return path;
}

// Two translucent cards behind the shot, each drawn on its own at its alpha, not as a group. Under an
// opaque shot they show only above the screen and in its corners.
void drawStack(const Layout& layout, QPainter& painter, const DrawShot& drawShot, bool opaqueShot)
{
    struct Card
    {
        double scale;
        double alpha;
    };
    const QRectF screen = Geometry::standardized(layout.screen);
    // The layout leaves 0.07 of the shot's height above the screen. For a height of 1000 the
    // cards' tops are at 0 and 35 and the shot's at 70; the cards end at 860 and 965, hidden
    // behind the shot, which ends at 1070.
    const double step = screen.y() / 2;
    const std::array<Card, 2> cards = {Card{0.86, 0.35}, Card{0.93, 0.6}};
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const Card card = cards[i];
        const double cardWidth = card.scale * screen.width(), cardHeight = card.scale * screen.height();
        const QRectF rect((layout.size.width() - cardWidth) / 2, double(i) * step, cardWidth, cardHeight);
        painter.save();
        painter.setOpacity(card.alpha);
        if (opaqueShot)
            painter.setClipPath(outsideScreen(layout, painter), Qt::IntersectClip);
        clipped(painter, rounded(rect, card.scale * layout.screenRadius), [&] {
            Drawing::setFillColor(painter, white(1));
            // White under the shot, so its transparent pixels show a card and not the background.
            // Backing and shot are blended one after the other, so at alpha 0.35 an opaque pixel
            // covers 1 - 0.65 * 0.65 = 0.5775.
            Drawing::fill(painter, rect);
            drawShot(rect);
        });
        // Brings back the caller's opacity and clip, so the next card and the shot itself start
        // from them.
        painter.restore();
    }
    drawScreen(painter, layout, drawShot);
}

} // namespace

// The shot size must be the one layout was computed from: windows derive their unit from it again,
// and a different size would give controls that do not fit the bar. Pass opaqueShot as true only
// when it holds, since the cards would otherwise be missing behind transparent pixels.
void draw(FrameStyle style, const Layout& layout, const QSizeF& shot, QPainter& painter,
          const DrawShot& drawShot, bool opaqueShot)
{
    switch (style) {
    case FrameStyle::None:
        drawScreen(painter, layout, drawShot);
        return;
    case FrameStyle::MacLight:
    case FrameStyle::MacDark:
        drawWindow(layout, style == FrameStyle::MacDark, false, unit(shot), painter, drawShot);
        return;
    case FrameStyle::BrowserLight:
    case FrameStyle::BrowserDark:
        drawWindow(layout, style == FrameStyle::BrowserDark, true, unit(shot), painter, drawShot);
        return;
    case FrameStyle::IphoneBlack:
    case FrameStyle::IphoneSilver:
        drawPhone(layout, style == FrameStyle::IphoneSilver, painter, drawShot);
        return;
    case FrameStyle::Ipad:
        drawTablet(layout, painter, drawShot);
        return;
    case FrameStyle::Macbook:
        drawLaptop(layout, painter, drawShot);
        return;
    case FrameStyle::Stack:
        drawStack(layout, painter, drawShot, opaqueShot);
        return;
    }
}

QPainterPath rounded(const QRectF& rect, double radius)
{
    const double r = std::min(std::max(radius, 0.0), halfShorterSide(rect));
    QPainterPath path = Drawing::windingPath();
    path.addRoundedRect(Geometry::standardized(rect), r, r);
    return path;
}

QPainterPath rounded(const QRectF& rect, double topLeft, double topRight, double bottomRight,
                     double bottomLeft)
{
    // Only the upper limit is applied here, so the radii passed in must not be negative.
    const double limit = halfShorterSide(rect);
    const double tl = std::min(topLeft, limit), tr = std::min(topRight, limit);
    const double br = std::min(bottomRight, limit), bl = std::min(bottomLeft, limit);
    const double x0 = Geometry::minX(rect), y0 = Geometry::minY(rect);
    const double x1 = Geometry::maxX(rect), y1 = Geometry::maxY(rect);

    // Clockwise as seen in the y-down space; Qt's angles turn counter-clockwise as seen, hence the
    // negative sweeps.
    QPainterPath path = Drawing::windingPath();
    // Each line ends where the next arc starts, so arcTo adds no joining segment. With a radius of
    // 0 the line already ends on the corner, the arc's box is empty, and the corner stays square.
    path.moveTo(x0 + tl, y0);
    path.lineTo(x1 - tr, y0);
    path.arcTo(arcBox(x1 - tr, y0 + tr, tr), 90, -90);
    path.lineTo(x1, y1 - br);
    path.arcTo(arcBox(x1 - br, y1 - br, br), 0, -90);
    path.lineTo(x0 + bl, y1);
    path.arcTo(arcBox(x0 + bl, y1 - bl, bl), 270, -90);
    path.lineTo(x0, y0 + tl);
    path.arcTo(arcBox(x0 + tl, y0 + tl, tl), 180, -90);
    path.closeSubpath();
    return path;
}

// Nested calls can only narrow the clip, because the path is intersected with the one in force.
// Colours, widths and caps set inside body are undone with the clip, so whatever must outlast it
// has to be set outside. Any save made in body needs its own restore there.
void clipped(QPainter& painter, const QPainterPath& path, const std::function<void()>& body)
{
    painter.save();
    QPainterPath clip = path;
    clip.setFillRule(Qt::WindingFill);
    painter.setClipPath(clip, Qt::IntersectClip);
    body();
    painter.restore();
}

QColor color(quint32 rgb, double alpha)
{
    return RGB(rgb).cgColor(alpha);
}

void fillVertical(QPainter& painter, const QRectF& rect, const std::vector<QColor>& colors)
{
    if (colors.empty())
        return;
    // Both ends share one x, so the colour changes only with y. The gradient spans rect and not
    // the clip: a band cut by a rounded clip keeps its full shading, with the middle of three
    // colours at half height.
    QLinearGradient gradient(Geometry::midX(rect), Geometry::minY(rect), Geometry::midX(rect),
                             Geometry::maxY(rect));
    gradient.setStops(Drawing::evenlySpread(colors));
    painter.fillRect(Geometry::standardized(rect), gradient);
}

} // namespace FrameRenderer
