/*
 * Steps a 64-bit state once per value and scales its top 53 bits, a double's full precision, to a
 * fraction.
 */
#include "OverlayEffectsRandom.h"

namespace OverlayEffects {

Random::Random(quint64 seed) : m_state(seed ^ 0x9E3779B97F4A7C15ULL) {}

double Random::next()
{
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(m_state >> 11) * 0x1p-53;
}

double Random::next(double lo, double hi)
{
    return lo + next() * (hi - lo);
}

} // namespace OverlayEffects
