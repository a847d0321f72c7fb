#include "DrawingHitTest.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include <QHash>
#include <QLineF>

#include "QuilloryCore/Annotation/InkDrawing.h"
#include "QuilloryCore/Geometry.h"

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
    if (shared.entries.size() >= cacheCapacity)
        shared.entries.clear();
    shared.entries.insert(data, decoded);
    return decoded;
}

bool touches(const InkDrawing::Polyline& stroke, QPointF point, double tolerance)
{
    const std::vector<QPointF>& points = stroke.points;
    if (points.size() == 1)
        return QLineF(point, points[0]).length() <= stroke.halfWidths[0] + tolerance;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const double reach = std::max(stroke.halfWidths[k - 1], stroke.halfWidths[k]) + tolerance;
        if (Geometry::distanceToSegment(point, points[k - 1], points[k]) <= reach)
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
