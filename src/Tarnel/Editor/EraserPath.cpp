/*
 * Scales view-point distances to image pixels, then cuts a segment into equal steps, rounding
 * their number up so that gaps do not exceed step().
 */
#include "EraserPath.h"

#include <algorithm>
#include <cmath>

namespace EraserPath {

namespace {

// View points.
constexpr double reach = 6;
constexpr double spacing = 4;
// Image pixels.
constexpr double minStep = 0.5;

} // namespace

double tolerance(double scale)
{
    return reach * scale;
}

double step(double scale)
{
    // At scale 2 this is 8 pixels; at 0.1 the floor of 0.5 replaces 0.4.
    return std::max(minStep, spacing * scale);
}

std::vector<QPointF> samples(QPointF from, QPointF to, double scale)
{
    const double distance = std::hypot(to.x() - from.x(), to.y() - from.y());
    const double steps = std::ceil(distance / step(scale));
    if (!std::isfinite(steps))
        return {to};
    // Coinciding ends give 0 steps; one keeps the division below defined.
    const auto count = std::max<qsizetype>(qsizetype(steps), 1);
    std::vector<QPointF> points;
    points.reserve(std::size_t(count) + 1);
    for (qsizetype i = 0; i <= count; ++i)
        points.push_back(from + (to - from) * (double(i) / double(count)));
    return points;
}

} // namespace EraserPath
