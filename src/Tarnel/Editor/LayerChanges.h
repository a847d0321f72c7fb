#pragma once

// What differs between two arrays of layers, for repainting only where it shows. Layers that both
// arrays hold unchanged (same id, same values) paint the same pixels as long as they keep their
// order; every other layer paints only within its own area. A canvas then repaints the areas of the
// differing layers instead of everything.

#include "QuilloryCore/Annotation/AnyAnnotationLayer.h"

#include <optional>
#include <vector>

namespace LayerChanges {

// The layers of before that after does not hold unchanged, then those of after that before does
// not hold unchanged; none when the layers both hold are not in the same order (everything may
// look different then). Empty when the arrays are equal.
std::optional<std::vector<AnyAnnotationLayer>> differing(const std::vector<AnyAnnotationLayer>& before,
                                                         const std::vector<AnyAnnotationLayer>& after);

} // namespace LayerChanges
