/*
 * Compares words by both boxes and finds the one nearest to a point with a single pass over the
 * list.
 */
#include "RecognizedWord.h"

#include "QuilloryCore/Geometry.h"

bool operator==(const RecognizedWord& a, const RecognizedWord& b)
{
    return Geometry::equal(a.rect, b.rect) && Geometry::equal(a.lineRect, b.lineRect);
}

std::optional<std::size_t> nearestWordIndex(const QPointF& point, const std::vector<RecognizedWord>& words)
{
    std::optional<std::size_t> nearest;
    double nearestDistance = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const double distance = Geometry::distanceToRect(point, words[i].rect);
        // The strict comparison keeps the earlier of two equally near words.
        if (!nearest || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}
