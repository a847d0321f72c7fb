/*
 * Holds the arithmetic of the crop sheet as functions without state. Crops are fractions of the
 * turned picture from 0 to 1, while boxes, pointer positions and reaches are in view points;
 * fittedRect() and cropBox() lead from the first to the second, and dragged() takes a pointer
 * movement back. The later functions change turns and crop together, so that both always describe
 * the same orientation, and build the look to be stored.
 */
#include "CropSheetGeometry.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Look/CropMapping.h"

#include <algorithm>
#include <cmath>

namespace CropSheetGeometry {

namespace {

constexpr double cornerReach = 16;
constexpr double edgeReach = 10;
constexpr double minSidePoints = 32;
constexpr double longestArm = 18;
// Half the width of the stroke the corner marks are drawn with, so that they sit outside the border.
constexpr double handleOutset = 1.5;

bool within(double a, double b, double reach)
{
    return std::abs(a - b) <= reach;
}

// Needs the point within 16 of an edge on both axes, inside or outside the box. In a box up to 32
// wide a point can be near both sides; left then wins, as top does over bottom.
std::optional<CropBox::Handle> corner(const QPointF& p, const QRectF& b)
{
    const bool nearLeft = within(p.x(), Geometry::minX(b), cornerReach);
    const bool nearRight = within(p.x(), Geometry::maxX(b), cornerReach);
    if (!nearLeft && !nearRight)
        return std::nullopt;
    if (within(p.y(), Geometry::minY(b), cornerReach))
        return nearLeft ? CropBox::Handle::TopLeft : CropBox::Handle::TopRight;
    if (within(p.y(), Geometry::maxY(b), cornerReach))
        return nearLeft ? CropBox::Handle::BottomLeft : CropBox::Handle::BottomRight;
    return std::nullopt;
}

// Accepts a band of 10 on both sides of the edge that also runs 10 past its ends. Points near a
// corner have been taken by corner() before.
std::optional<CropBox::Handle> sideEdge(const QPointF& p, const QRectF& b)
{
    if (p.y() < Geometry::minY(b) - edgeReach || p.y() > Geometry::maxY(b) + edgeReach)
        return std::nullopt;
    if (within(p.x(), Geometry::minX(b), edgeReach))
        return CropBox::Handle::Left;
    if (within(p.x(), Geometry::maxX(b), edgeReach))
        return CropBox::Handle::Right;
    return std::nullopt;
}

std::optional<CropBox::Handle> topOrBottomEdge(const QPointF& p, const QRectF& b)
{
    if (p.x() < Geometry::minX(b) - edgeReach || p.x() > Geometry::maxX(b) + edgeReach)
        return std::nullopt;
    if (within(p.y(), Geometry::minY(b), edgeReach))
        return CropBox::Handle::Top;
    if (within(p.y(), Geometry::maxY(b), edgeReach))
        return CropBox::Handle::Bottom;
    return std::nullopt;
}

void addPolyline(QPainterPath& path, const QPointF& a, const QPointF& b, const QPointF& c)
{
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
}

} // namespace

QSizeF turnedSize(const QSizeF& baseSize, int turns)
{
    // An odd number of quarter turns swaps width and height; a half turn keeps them.
    return turns % 2 == 0 ? baseSize : baseSize.transposed();
}

double pixelAspect(const QSizeF& baseSize, int turns)
{
    const QSizeF turned = turnedSize(baseSize, turns);
    // A 1600 by 900 base turned once gives 900 / 1600 = 0.5625. The lower bound of 1 prevents a
    // division by zero, so an empty size gives 0.
    return turned.width() / std::max(turned.height(), 1.0);
}

QRectF fittedRect(const QSizeF& turnedSize, const QRectF& area)
{
    const double w = turnedSize.width(), h = turnedSize.height();
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // sizes.
    if (!(w > 0) || !(h > 0) || !(Geometry::width(area) > 0) || !(Geometry::height(area) > 0))
        return QRectF();
    // The smaller scale makes the picture fit both ways; the spare room is split evenly by
    // centring.
    const double scale = std::min(Geometry::width(area) / w, Geometry::height(area) / h);
    const QSizeF fitted(w * scale, h * scale);
    return QRectF(Geometry::midX(area) - fitted.width() / 2, Geometry::midY(area) - fitted.height() / 2,
                  fitted.width(), fitted.height());
}

QRectF cropBox(const QRectF& fitted, const QRectF& crop)
{
    const double w = Geometry::width(fitted), h = Geometry::height(fitted);
    // A crop at (0.25, 0.5) of size 0.5 by 0.5 in a picture at (24, 33) of 800 by 400 gives a box
    // at (224, 233) of 400 by 200.
    return QRectF(Geometry::minX(fitted) + Geometry::minX(crop) * w,
                  Geometry::minY(fitted) + Geometry::minY(crop) * h, Geometry::width(crop) * w,
                  Geometry::height(crop) * h);
}

// The order settles overlaps: corners beat edges, and edges beat moving. For a box from 100 to 300
// both ways, (112, 112) is the top left corner though it lies inside, (105, 200) the left edge and
// (200, 200) a move.
std::optional<CropBox::Handle> handle(const QPointF& point, const QRectF& box)
{
    if (const auto grabbed = corner(point, box))
        return grabbed;
    if (const auto grabbed = sideEdge(point, box))
        return grabbed;
    if (const auto grabbed = topOrBottomEdge(point, box))
        return grabbed;
    if (Geometry::contains(box, point))
        return CropBox::Handle::Move;
    return std::nullopt;
}

QRectF dragged(const QRectF& start, CropBox::Handle handle, const QPointF& translation, const QRectF& fitted,
               CropAspect aspect, double pixelAspect)
{
    const double w = Geometry::width(fitted), h = Geometry::height(fitted);
    if (!(w > 0) || !(h > 0))
        return start;
    // Points become fractions of the picture: 40 points across a width of 800 are 0.05.
    const QSizeF delta(translation.x() / w, translation.y() / h);
    // The smallest side is 32 points on screen, 0.04 of a width of 800. In a picture under 32
    // points the cap at 1 keeps the minimum from exceeding the whole picture.
    const QSizeF minSize(std::min(minSidePoints / w, 1.0), std::min(minSidePoints / h, 1.0));
    return CropBox::dragged(start, handle, delta, ratio(aspect), pixelAspect, minSize);
}

QPainterPath dimming(const QRectF& fitted, const QRectF& box)
{
    QPainterPath path;
    // The project's paths wind; this one must leave the box undimmed.
    path.setFillRule(Qt::OddEvenFill);
    // A point inside both rectangles is counted twice and stays unfilled. This relies on the box
    // lying within the picture, since any part outside would be counted once and dimmed.
    path.addRect(fitted);
    path.addRect(box);
    return path;
}

std::array<QLineF, 4> thirds(const QRectF& box)
{
    const double x = Geometry::minX(box), y = Geometry::minY(box);
    const double w = Geometry::width(box), h = Geometry::height(box);
    const double maxX = Geometry::maxX(box), maxY = Geometry::maxY(box);
    return {QLineF(x + w / 3, y, x + w / 3, maxY), QLineF(x + 2 * w / 3, y, x + 2 * w / 3, maxY),
            QLineF(x, y + h / 3, maxX, y + h / 3), QLineF(x, y + 2 * h / 3, maxX, y + 2 * h / 3)};
}

QPainterPath cornerHandles(const QRectF& box)
{
    // Arms of at most half a side keep the marks of a small box apart: 30 wide gives arms of 15
    // within a grown width of 33, leaving a gap of 3.
    const double arm = std::min({longestArm, Geometry::width(box) / 2, Geometry::height(box) / 2});
    const QRectF r = Geometry::grown(box, handleOutset);
    const double left = Geometry::minX(r), top = Geometry::minY(r);
    const double right = Geometry::maxX(r), bottom = Geometry::maxY(r);
    QPainterPath path;
    // Each mark is one line through its corner, so that the pen's round join applies there.
    addPolyline(path, {left, top + arm}, {left, top}, {left + arm, top});
    addPolyline(path, {right - arm, top}, {right, top}, {right, top + arm});
    addPolyline(path, {right, bottom - arm}, {right, bottom}, {right - arm, bottom});
    addPolyline(path, {left + arm, bottom}, {left, bottom}, {left, bottom - arm});
    return path;
}

QRectF cropForAspect(CropAspect aspect, const QRectF& crop, double pixelAspect)
{
    const std::optional<double> locked = ratio(aspect);
    // Under a lock the old crop has no influence on the result.
    return locked ? CropBox::fit(*locked, pixelAspect) : crop;
}

int turnedTurns(int turns, bool clockwise)
{
    // Adding 3 modulo 4 is one turn back without going negative: 0 becomes 3, while a right turn
    // takes 3 to 0.
    return clockwise ? (turns + 1) & 3 : (turns + 3) & 3;
}

QRectF turnedCrop(const QRectF& crop, bool clockwise, CropAspect aspect, double newPixelAspect)
{
    const QRectF turned = clockwise ? CropMapping::toView(crop, 1) : CropMapping::fromView(crop, 1);
    const std::optional<double> locked = ratio(aspect);
    // The locked ratio does not turn with the picture, so the turned crop generally no longer has
    // it and is fitted again, using the aspect after the turn.
    return locked ? CropBox::fit(*locked, newPixelAspect, turned) : turned;
}

bool isReset(int turns, const QRectF& crop, CropAspect aspect)
{
    // A lock alone counts as a change, even while the crop is still the full picture.
    return turns == 0 && Geometry::equal(crop, CropBox::full()) && aspect == CropAspect::Free;
}

// Works on its own copy of the look, so fields other than turns and crop pass through unchanged.
BeautifyOptions doneLook(BeautifyOptions look, int turns, const QRectF& crop)
{
    // The crop maps back through the look's own turns, so they are stored first.
    look.rotationQuarterTurns = turns & 3;
    look.setCropInView(crop);
    return look;
}

} // namespace CropSheetGeometry
