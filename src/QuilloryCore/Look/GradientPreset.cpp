/*
 * Constructs gradient presets and hashes them by id, stops and angle.
 */
#include "GradientPreset.h"

#include <QHashFunctions>
#include <utility>

GradientPreset::GradientPreset(QString id, std::vector<RGB> stops, double angle)
    : m_id(std::move(id)), m_stops(std::move(stops)), m_angle(angle)
{}

size_t qHash(const GradientPreset& preset, size_t seed) noexcept
{
    // Each result seeds the next step, so every part affects the hash.
    seed = qHash(preset.id(), seed);
    seed = qHashRange(preset.stops().begin(), preset.stops().end(), seed);
    return qHash(preset.angle(), seed);
}
