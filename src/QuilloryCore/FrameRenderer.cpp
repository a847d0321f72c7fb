/*
 * Builds the rounded outlines, clips, colours and gradients that frame drawing shares. Rectangles
 * are measured through Geometry, so one with a negative width or height gives the same shape as
 * its standardised form. Both outline builders limit their radii by the same half side and start
 * from a path that already has the winding rule.
 */
#include "FrameRenderer.h"

#include "Geometry.h"
#include "RGB.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace FrameRenderer {

namespace {

double halfShorterSide(const QRectF& rect)
{
    return std::min(Geometry::width(rect), Geometry::height(rect)) / 2;
}

// A new QPainterPath uses the odd-even rule, so the winding rule has to be set on each one.
QPainterPath windingPath()
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    return path;
}

// The square around the corner circle centred on (centreX, centreY).
QRectF arcBox(double centreX, double centreY, double radius)
{
    return QRectF(centreX - radius, centreY - radius, 2 * radius, 2 * radius);
}

} // namespace

QPainterPath rounded(const QRectF& rect, double radius)
{
    // For a 100 by 40 rectangle a radius of 30 becomes 20, which makes a capsule; a negative
    // radius becomes 0.
    const double r = std::min(std::max(radius, 0.0), halfShorterSide(rect));
    QPainterPath path = windingPath();
    path.addRoundedRect(Geometry::standardized(rect), r, r);
    return path;
}

QPainterPath rounded(const QRectF& rect, double topLeft, double topRight, double bottomRight,
                     double bottomLeft)
{
    // Each radius is cut to half the shorter side by itself, so two corners on one side never
    // overlap: at 100 by 40, radii of 30 and 8 become 20 and 8. There is no lower bound here, so
    // radii must not be negative.
    const double limit = halfShorterSide(rect);
    const double tl = std::min(topLeft, limit), tr = std::min(topRight, limit);
    const double br = std::min(bottomRight, limit), bl = std::min(bottomLeft, limit);
    const double x0 = Geometry::minX(rect), y0 = Geometry::minY(rect);
    const double x1 = Geometry::maxX(rect), y1 = Geometry::maxY(rect);

    // Clockwise as seen in the y-down space; Qt's angles turn counter-clockwise as seen, hence the
    // negative sweeps.
    QPainterPath path = windingPath();
    // Each line ends where the next arc begins, so arcTo() adds no connecting piece of its own.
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

// The new clip narrows one already set rather than replacing it. The body must balance its own
// saves and restores, or the restore() here brings back the wrong state.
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
    QLinearGradient gradient(Geometry::midX(rect), Geometry::minY(rect), Geometry::midX(rect),
                             Geometry::maxY(rect));
    // At least 1, so that a single colour gets stop 0 instead of 0/0 and fills evenly. Three
    // colours land on 0, 0.5 and 1.
    const double lastStop = double(std::max<std::size_t>(colors.size() - 1, 1));
    for (std::size_t i = 0; i < colors.size(); ++i)
        gradient.setColorAt(double(i) / lastStop, colors[i]);
    painter.fillRect(Geometry::standardized(rect), gradient);
}

} // namespace FrameRenderer
