/*
 * Decides whether a point hits a drawing layer's ink by narrowing down in steps. hitTest tries the
 * grown layer bounds, fetches the decoded strokes through the shared cache, maps the point into
 * drawing space and asks touches about each stroke until one hits. touches passes each segment to
 * touchesSegment, which first rejects by the widest possible reach and then checks short pieces of
 * the tapering line.
 */
#include "DrawingHitTest.h"

#include "QuilloryCore/Annotation/InkDrawing.h"
#include "QuilloryCore/Geometry.h"

#include <QHash>
#include <QLineF>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace DrawingHitTest {

namespace {

struct Decoded
{
    QRectF bounds;
    std::vector<InkDrawing::Polyline> strokes;
};

// Deliberately leaked, so that a hit test still running at exit never meets a destroyed mutex.
struct Cache
{
    std::mutex mutex;
    QHash<QByteArray, std::shared_ptr<const Decoded>> entries;
};

Cache& cache()
{
    static Cache* const instance = new Cache;
    return *instance;
}

// Null when the data does not decode; decoded entries are shared read-only.
std::shared_ptr<const Decoded> strokes(const QByteArray& data)
{
    // Asked before the cache, so that drawings decoded earlier are not used either while decoding
    // is off.
    if (!InkDrawing::decodingEnabled())
        return nullptr;
    Cache& shared = cache();
    {
        const std::lock_guard lock(shared.mutex);
        const auto found = shared.entries.constFind(data);
        if (found != shared.entries.constEnd())
            return *found;
    }
    const std::optional<InkDrawing> drawing = InkDrawing::decode(data);
    if (!drawing)
        return nullptr;
    auto decoded = std::make_shared<const Decoded>(Decoded{drawing->bounds(), drawing->polylines()});
    const std::lock_guard lock(shared.mutex);
    // Clearing drops just the map's references: a caller still testing against an entry keeps it
    // alive through its own shared pointer.
    if (shared.entries.size() >= cacheCapacity)
        shared.entries.clear();
    shared.entries.insert(data, decoded);
    return decoded;
}

// The nib changes along a segment: the segment is taken as pieces of at most this length, each as
// wide as the larger of the nibs interpolated at its ends.
constexpr double sampleSpacing = 2.0;

double interpolated(double from, double to, double fraction)
{
    return from + (to - from) * fraction;
}

// Only the pieces within the segment's greatest reach of the point's projection can touch it.
bool touchesSegment(QPointF point, QPointF a, QPointF b, double halfA, double halfB, double tolerance)
{
    // No piece is wider than the larger end nib, so a point farther than this from the whole
    // segment misses every piece.
    const double reach = std::max(halfA, halfB) + tolerance;
    if (Geometry::distanceToSegment(point, a, b) > reach)
        return false;
    const double length = QLineF(a, b).length();
    // A segment this short is a single piece as wide as its larger nib, which the distance test
    // above has already settled. Past this line the length is above zero and can be divided by.
    if (!(length > sampleSpacing))
        return true;
    const double along = QPointF::dotProduct(point - a, b - a) / length;
    const double pieces = std::ceil(length / sampleSpacing);
    // For a segment of length 100 with half nibs 1 and 3 and tolerance 1, the reach is 4; a point
    // projecting to 50 needs only pieces floor(46 / 2) = 23 to floor(54 / 2) = 27 of the 50. The
    // clamp keeps a projection beyond either end on the first or last piece.
    const double first = std::clamp(std::floor((along - reach) / sampleSpacing), 0.0, pieces - 1);
    const double last = std::clamp(std::floor((along + reach) / sampleSpacing), 0.0, pieces - 1);
    for (double piece = first; piece <= last; ++piece) {
        const double from = piece * sampleSpacing / length;
        // The last piece may be shorter than the spacing, so its end is held at the segment's end.
        const double to = std::min((piece + 1) * sampleSpacing / length, 1.0);
        const double half = std::max(interpolated(halfA, halfB, from), interpolated(halfA, halfB, to));
        if (Geometry::distanceToSegment(point, a + (b - a) * from, a + (b - a) * to) <= half + tolerance)
            return true;
    }
    return false;
}

bool touches(const InkDrawing::Polyline& stroke, QPointF point, double tolerance)
{
    const std::vector<QPointF>& points = stroke.points;
    // The loop below needs two points, so a lone dot is tested here; a stroke without points falls
    // through both and misses.
    if (points.size() == 1)
        return QLineF(point, points[0]).length() <= stroke.halfWidths[0] + tolerance;
    for (std::size_t k = 1; k < points.size(); ++k) {
        if (touchesSegment(point, points[k - 1], points[k], stroke.halfWidths[k - 1], stroke.halfWidths[k],
                           tolerance))
            return true;
    }
    return false;
}

} // namespace

bool hitTest(const DrawingLayer& layer, QPointF point, double tolerance)
{
    const QRectF& shown = layer.bounds;
    if (!Geometry::contains(Geometry::grown(shown, tolerance), point))
        return false;
    const std::shared_ptr<const Decoded> decoded = strokes(layer.data);
    if (!decoded)
        return true;
    const QRectF& drawn = decoded->bounds;
    if (!(Geometry::width(drawn) > 0) || !(Geometry::width(shown) > 0))
        return true;
    // Ink 200 wide shown 100 wide gives 2: a point 10 right of the layer's left edge lands 20
    // right of the ink's, and a tolerance of 3 becomes 6.
    const double scale = Geometry::width(drawn) / Geometry::width(shown);
    const QPointF inDrawing(Geometry::minX(drawn) + (point.x() - Geometry::minX(shown)) * scale,
                            Geometry::minY(drawn) + (point.y() - Geometry::minY(shown)) * scale);
    return std::any_of(
        decoded->strokes.begin(), decoded->strokes.end(),
        [&](const InkDrawing::Polyline& stroke) { return touches(stroke, inDrawing, tolerance * scale); });
}

int cachedDrawingsForTesting()
{
    const std::lock_guard lock(cache().mutex);
    return int(cache().entries.size());
}

} // namespace DrawingHitTest
