#pragma once

// Whether a point lies on the ink of a drawing layer. The layer's bounds are tested first, so a
// point away from the drawing costs one rectangle test; then the ink, decoded once per distinct
// data and kept in a process-wide cache of at most cacheCapacity drawings, which a new drawing
// beyond that empties whole. The cache's lock is held only to look up and to store, never while
// decoding, so two threads may decode the same data at once and the later store wins.

#include <QPointF>

#include "QuilloryCore/Annotation/DrawingLayer.h"

namespace DrawingHitTest {

inline constexpr int cacheCapacity = 32;

// Outside the bounds grown by the tolerance: false. Data that does not decode (or while decoding is
// off), and decoded or layer bounds without width, leave the grown bounds to decide: true. Otherwise
// the point and the tolerance are taken into drawing space (one factor, decoded width over layer
// width, for both axes) and a stroke hits within half its nib plus the tolerance: a single point as
// a disc, a segment by the larger nib of its two ends.
bool hitTest(const DrawingLayer& layer, QPointF point, double tolerance);

// How many decoded drawings the cache holds now; for tests of the cache.
int cachedDrawingsForTesting();

} // namespace DrawingHitTest
