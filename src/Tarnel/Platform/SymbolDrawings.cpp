/*
 * Builds each symbol as a single path to be filled, not stroked: lines are first turned into the
 * areas they cover, then merged with the solid parts. Coordinates are units of the 16-unit square,
 * with y growing downwards, and scaling is left to the caller. The stroke width passed in is in
 * the same units and normally comes from lineWidth; solid shapes don't depend on it.
 */
#include "SymbolDrawings.h"

#include <QPainterPathStroker>
#include <QTransform>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

// The area a line of the given path covers, with round ends and joins.
QPainterPath stroked(const QPainterPath& line, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

// The line stays open; a caller that wants a closed shape calls closeSubpath itself.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath line;
    for (const QPointF& point : points) {
        if (line.elementCount() == 0)
            line.moveTo(point);
        else
            line.lineTo(point);
    }
    return line;
}

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// One outline from overlapping pieces, so that a fill covers each pixel once.
QPainterPath united(std::initializer_list<QPainterPath> pieces)
{
    // Merely adding the pieces to one path would not do: under the default odd-even rule, overlaps
    // would turn into holes.
    QPainterPath all;
    for (const QPainterPath& piece : pieces)
        all = all.united(piece);
    return all;
}

} // namespace

namespace SymbolDrawings {

qreal lineWidth(qreal side)
{
    constexpr qreal smallSizeLine = 1.5;
    // Converts pixels to units: at 12 pixels a unit is 0.75 pixel, so the result is 1.5 * 16 / 12
    // = 2 units, which is 1.5 pixels. From 16 pixels up the line grows with the icon.
    return side < gridSide ? smallSizeLine * gridSide / side : 1.0;
}

QPainterPath paintPalette(qreal lineWidth)
{
    QPainterPath board;
    board.addEllipse(QRectF(1.5, 2, 13, 12));
    // The hole is cut before stroking, so its rim gets a line just as the board's edge does.
    const QPainterPath outline = board.subtracted(circle({10.8, 10.4}, 1.7));
    return united({stroked(outline, lineWidth), circle({5, 6.2}, 1.25), circle({8.2, 4.8}, 1.25),
                   circle({11.3, 6.2}, 1.25), circle({4.6, 9.6}, 1.25)});
}

QPainterPath diagonalArrowsOut(qreal lineWidth)
{
    // Each arrow is a bent head and a shaft that meet at the tip. The second arrow is the first
    // turned half round the centre (8, 8), so x and y become 16 - x and 16 - y; change both
    // together. The shafts stop at 6.5 and 9.5 to leave a gap in the middle.
    return united({stroked(polyline({{2.5, 7}, {2.5, 2.5}, {7, 2.5}}), lineWidth),
                   stroked(polyline({{2.5, 2.5}, {6.5, 6.5}}), lineWidth),
                   stroked(polyline({{13.5, 9}, {13.5, 13.5}, {9, 13.5}}), lineWidth),
                   stroked(polyline({{13.5, 13.5}, {9.5, 9.5}}), lineWidth)});
}

QPainterPath circleLeftHalfFilled(qreal lineWidth)
{
    const QRectF bounds(1.5, 1.5, 13, 13);
    QPainterPath ring;
    ring.addEllipse(bounds);
    QPainterPath leftHalf;
    leftHalf.moveTo(bounds.center().x(), bounds.top());
    // Angles run counter-clockwise from three o'clock: from 90, the top, a sweep of 180 passes the
    // left side to the bottom. Closing the path then adds the straight edge down the middle.
    leftHalf.arcTo(bounds, 90, 180);
    leftHalf.closeSubpath();
    return united({stroked(ring, lineWidth), leftHalf});
}

QPainterPath buttonRoundedTop(qreal lineWidth)
{
    constexpr qreal left = 1.5, right = 14.5, top = 4.5, bottom = 11.5, radius = 3.5;
    QPainterPath button;
    button.moveTo(left, bottom);
    button.lineTo(left, top + radius);
    // A negative sweep runs clockwise, here from the left side (1.5, 8) to the top edge (5, 4.5).
    // Each arc begins where the line before it ends, so no extra edge appears.
    button.arcTo(QRectF(left, top, 2 * radius, 2 * radius), 180, -90);
    button.lineTo(right - radius, top);
    button.arcTo(QRectF(right - 2 * radius, top, 2 * radius, 2 * radius), 90, -90);
    button.lineTo(right, bottom);
    button.closeSubpath();
    return stroked(button, lineWidth);
}

QPainterPath aspectRatio(qreal lineWidth)
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
    // The two marks are half-turn images of each other about (8, 8), which is also the frame's
    // centre.
    return united({stroked(frame, lineWidth),
                   stroked(polyline({{4.5, 8.5}, {4.5, 6.5}, {6.5, 6.5}}), lineWidth),
                   stroked(polyline({{11.5, 7.5}, {11.5, 9.5}, {9.5, 9.5}}), lineWidth)});
}

QPainterPath star(qreal lineWidth)
{
    constexpr int points = 5;
    constexpr qreal outerRadius = 6.8, innerRadius = 2.9;
    // Below the middle of the square, because a five-pointed star reaches further up than down:
    // the top tip lies at 8.6 - 6.8 = 1.8 and the lower tips at about 14.1, which leaves nearly
    // equal margins.
    const QPointF centre(8, 8.6);
    QPainterPath outline;
    for (int corner = 0; corner < 2 * points; ++corner) {
        const qreal radius = corner % 2 == 0 ? outerRadius : innerRadius;
        // Corners are 36 degrees apart, starting at -90 degrees, which is straight up. Even
        // corners are tips and odd ones notches: corner 1 lies at -54 degrees on the inner radius,
        // about (9.7, 6.3).
        const qreal angle = std::numbers::pi * corner / points - std::numbers::pi / 2;
        const QPointF point = centre + radius * QPointF(std::cos(angle), std::sin(angle));
        if (corner == 0)
            outline.moveTo(point);
        else
            outline.lineTo(point);
    }
    outline.closeSubpath();
    return stroked(outline, lineWidth);
}

QPainterPath starSlash(qreal lineWidth)
{
    return united({star(lineWidth), stroked(polyline({{1.5, 1.5}, {14.5, 14.5}}), lineWidth)});
}

QPainterPath documentWithText(qreal lineWidth)
{
    // The page's edge cuts the corner from (9.5, 1.5) to (12.5, 4.5); the line after it adds the
    // other two sides of the folded triangle.
    QPainterPath page = polyline({{3.5, 1.5}, {9.5, 1.5}, {12.5, 4.5}, {12.5, 14.5}, {3.5, 14.5}});
    page.closeSubpath();
    return united({stroked(page, lineWidth),
                   stroked(polyline({{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}}), lineWidth),
                   stroked(polyline({{5.5, 7.5}, {10.5, 7.5}}), lineWidth),
                   stroked(polyline({{5.5, 9.5}, {10.5, 9.5}}), lineWidth),
                   stroked(polyline({{5.5, 11.5}, {8.5, 11.5}}), lineWidth)});
}

QPainterPath arrowUpRight(qreal lineWidth)
{
    return united({stroked(polyline({{3.5, 12.5}, {12.5, 3.5}}), lineWidth),
                   stroked(polyline({{5.5, 3.5}, {12.5, 3.5}, {12.5, 10.5}}), lineWidth)});
}

QPainterPath rotateLeft(qreal lineWidth)
{
    QPainterPath picture;
    picture.addRoundedRect(QRectF(6.5, 7.5, 8, 7), 1.5, 1.5);
    QPainterPath turn(QPointF(11.5, 4.5));
    // The curve ends at (2.5, 9.5), the tip of the arrowhead drawn below; move both together.
    turn.quadTo(QPointF(4, 1.5), QPointF(2.5, 9.5));
    return united({stroked(picture, lineWidth), stroked(turn, lineWidth),
                   stroked(polyline({{0.5, 7.5}, {2.5, 9.5}, {4.5, 7.5}}), lineWidth)});
}

// Maps x to 16 - x and keeps y, so the picture's span of 6.5 to 14.5 becomes 1.5 to 9.5. A change
// to rotateLeft shows here too.
QPainterPath rotateRight(qreal lineWidth)
{
    // The left turn seen in a mirror.
    return QTransform(-1, 0, 0, 1, gridSide, 0).map(rotateLeft(lineWidth));
}

QPainterPath checkerboardRectangle(qreal lineWidth)
{
    constexpr QRectF frame(1.5, 3.5, 13, 9);
    QPainterPath outline;
    outline.addRoundedRect(frame, 1.5, 1.5);
    constexpr qreal square = frame.width() / 4;
    QPainterPath squares;
    for (int row = 0; row < 3; ++row) {
        // Rows 0 and 2 fill columns 0 and 2, row 1 fills columns 1 and 3. A field is 3.25 units
        // wide and 3 high.
        for (int column = row % 2; column < 4; column += 2)
            squares.addRect(QRectF(frame.left() + column * square, frame.top() + row * frame.height() / 3,
                                   square, frame.height() / 3));
    }
    // The intersection trims the squares in the corners to the frame's rounding, past which they
    // would stick out.
    return united({stroked(outline, lineWidth), squares.intersected(outline)});
}

QPainterPath rectangleOutline(qreal lineWidth)
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
    return stroked(frame, lineWidth);
}

// The block matches the outer edge of rectangleOutline at a stroke of one unit: half a unit more
// on each side, and a radius of 2 instead of 1.5. The unused width keeps the signature that the
// icon table's function pointers need.
QPainterPath filledRectangle(qreal)
{
    QPainterPath block;
    block.addRoundedRect(QRectF(1, 3, 14, 10), 2, 2);
    return block;
}

QPainterPath sparkles(qreal)
{
    // Each sparkle is four points joined by curves that bend towards its centre.
    const auto sparkle = [](QPointF centre, qreal radius) {
        // How far the curves' control points lie from the centre on each axis: 0.99 units for the
        // large sparkle. A smaller factor makes the points thinner.
        const qreal waist = radius * 0.18;
        QPainterPath shape(centre + QPointF(0, -radius));
        shape.quadTo(centre + QPointF(waist, -waist), centre + QPointF(radius, 0));
        shape.quadTo(centre + QPointF(waist, waist), centre + QPointF(0, radius));
        shape.quadTo(centre + QPointF(-waist, waist), centre + QPointF(-radius, 0));
        shape.quadTo(centre + QPointF(-waist, -waist), centre + QPointF(0, -radius));
        return shape;
    };
    return united({sparkle({6.5, 9.5}, 5.5), sparkle({12.5, 3.5}, 2.8)});
}

QPainterPath menuBarRectangle(qreal lineWidth)
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    QPainterPath bar;
    bar.addRect(QRectF(1.5, 2.5, 13, 3));
    // The bar has square corners, so it is clipped to the frame's rounded ones.
    return united({stroked(frame, lineWidth), bar.intersected(frame)});
}

QPainterPath rectangleBottomThirdFilled(qreal lineWidth)
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    QPainterPath third;
    // With a stroke of one unit, this leaves 1.5 units free to the frame's inner edge on the left,
    // right and bottom.
    third.addRoundedRect(QRectF(3.5, 9, 9, 2.5), 0.8, 0.8);
    return united({stroked(frame, lineWidth), third});
}

QPainterPath pencilInCircle(qreal lineWidth)
{
    // The pencil's body, solid and slanted, from its rubber end to its tip.
    QPainterPath pencil = polyline({{9.6, 4.2}, {11.8, 6.4}, {6.6, 11.6}, {4, 12}, {4.4, 9.4}});
    pencil.closeSubpath();
    // Only the ring follows the stroke width; the pencil is filled as it stands.
    return united({stroked(circle({8, 8}, 6.5), lineWidth), pencil});
}

QPainterPath checkmarkInCircle(qreal lineWidth)
{
    // The mark is bolder than the ring, as a diagonal line one unit wide covers no pixel fully.
    constexpr qreal markWeight = 1.6;
    return united({stroked(circle({8, 8}, 6.5), lineWidth),
                   stroked(polyline({{5, 8.2}, {7.2, 10.4}, {11.2, 5.8}}), lineWidth * markWeight)});
}

QPainterPath raisedHand(qreal lineWidth)
{
    // Four fingers open at the bottom, side by side so that neighbours share a line, over a palm
    // that the thumb leaves on the left.
    constexpr qreal fingerWidth = 2.5, knuckles = 8.5;
    constexpr qreal fingerTips[] = {3.5, 1.5, 2.5, 4.5};
    QPainterPath hand;
    // The fingers start at 3.5, 6, 8.5 and 11, each `fingerWidth` further right.
    qreal left = 3.5;
    for (const qreal tip : fingerTips) {
        hand.moveTo(left, knuckles);
        // arcTo first draws the finger's left side up to the arc's start, then goes clockwise over
        // the tip to the right side. Each finger is a subpath of its own, so no line is drawn
        // across its bottom.
        hand.arcTo(QRectF(left, tip, fingerWidth, fingerWidth), 180, -180);
        hand.lineTo(left + fingerWidth, knuckles);
        left += fingerWidth;
    }
    // After the loop `left` is 13.5, the right side of the last finger, where the palm continues.
    // The points further on are fixed numbers and don't follow a change of the finger width.
    hand.moveTo(left, knuckles);
    hand.lineTo(left, 10.5);
    hand.cubicTo(left, 13.5, 11.5, 14.5, 9, 14.5);
    hand.lineTo(7.5, 14.5);
    hand.cubicTo(6, 14.5, 5, 13.8, 4.2, 12.8);
    hand.lineTo(1.6, 9.6);
    // The thumb's rounded tip: half a circle clockwise from its lower left, round the outside, to
    // its upper right. The last two lines lead back to (3.5, 8.5), where the first finger began.
    hand.arcTo(QRectF(1.0, 7.6, 2.2, 2.2), 225, -180);
    hand.lineTo(3.5, 9.6);
    hand.lineTo(3.5, knuckles);
    return stroked(hand, lineWidth);
}

QPainterPath cameraViewfinder(qreal lineWidth)
{
    constexpr qreal near = 1.5, far = 14.5, leg = 3.5;
    QPainterPath corners;
    // The four marks are separate subpaths of one path, so a single stroke covers them without
    // joining them. Each leg is 3.5 units long, which leaves 6 units open on every side.
    corners.addPath(polyline({{near, near + leg}, {near, near}, {near + leg, near}}));
    corners.addPath(polyline({{far - leg, near}, {far, near}, {far, near + leg}}));
    corners.addPath(polyline({{far, far - leg}, {far, far}, {far - leg, far}}));
    corners.addPath(polyline({{near + leg, far}, {near, far}, {near, far - leg}}));
    // The camera: a body with the viewfinder's hump on top, and its lens.
    QPainterPath body;
    body.addRoundedRect(QRectF(4.5, 6.5, 7, 5), 1, 1);
    QPainterPath hump;
    // The hump stands on the body's top line at 6.5 and is solid, as it is too low to show an
    // inside.
    hump.addRect(QRectF(6.5, 5, 3, 1.5));
    return united({stroked(corners, lineWidth), stroked(body, lineWidth), hump,
                   stroked(circle({8, 9}, 1.2), lineWidth)});
}

QPainterPath display(qreal lineWidth)
{
    QPainterPath screen;
    screen.addRoundedRect(QRectF(1.5, 2.5, 13, 9), 1.5, 1.5);
    // The post starts on the screen's bottom line, 2.5 + 9 = 11.5, and ends in the middle of the
    // foot.
    return united({stroked(screen, lineWidth), stroked(polyline({{8, 11.5}, {8, 13.5}}), lineWidth),
                   stroked(polyline({{5, 13.5}, {11, 13.5}}), lineWidth)});
}

} // namespace SymbolDrawings
