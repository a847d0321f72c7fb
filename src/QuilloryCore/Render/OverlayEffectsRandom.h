#pragma once

// The generator behind every decorative particle: a 64-bit linear congruential generator whose
// values depend only on its seed, so a look shows the same particles on every render and on every
// machine. Its arithmetic wraps modulo 2^64 and uses no fused multiply-add, so that it reproduces
// to the last bit.

#include <QtGlobal>
#include <algorithm>
#include <cstddef>

namespace OverlayEffects {

class Random
{
public:
    explicit Random(quint64 seed);

    quint64 state() const { return m_state; }

    // In [0, 1): the top 53 bits of the advanced state as a fraction.
    double next();
    // lo + next() × (hi − lo).
    double next(double lo, double hi);

    // One element of a non-empty sequence; advances the state even when there is only one.
    template <typename Sequence> const auto& pick(const Sequence& values)
    {
        const std::size_t count = std::size(values);
        Q_ASSERT(count > 0);
        const auto index = std::size_t(double(count) * next());
        return values[std::min(count - 1, index)];
    }

private:
    quint64 m_state;
};

} // namespace OverlayEffects
