#include "LayerChanges.h"

#include <algorithm>

namespace LayerChanges {

namespace {

using Layers = std::vector<AnyAnnotationLayer>;

bool holds(const Layers& layers, const AnyAnnotationLayer& layer)
{
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

// The layers of from that other holds unchanged, in from's order; the others go to rest.
Layers kept(const Layers& from, const Layers& other, Layers& rest)
{
    Layers both;
    for (const AnyAnnotationLayer& layer : from)
        (holds(other, layer) ? both : rest).push_back(layer);
    return both;
}

} // namespace

std::optional<Layers> differing(const Layers& before, const Layers& after)
{
    Layers changed;
    if (kept(before, after, changed) != kept(after, before, changed))
        return std::nullopt;
    return changed;
}

} // namespace LayerChanges
