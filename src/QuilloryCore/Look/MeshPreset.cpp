/*
 * Builds mesh backgrounds from moved-in values and hashes the same fields that equality compares,
 * so equal presets hash alike.
 */
#include "MeshPreset.h"

#include <QHashFunctions>
#include <utility>

MeshPreset::Blob::Blob(double x, double y, double radius, RGB color)
    : m_x(x), m_y(y), m_radius(radius), m_color(color)
{}

MeshPreset::MeshPreset(QString id, RGB base, std::vector<Blob> blobs)
    : m_id(std::move(id)), m_base(base), m_blobs(std::move(blobs))
{}

size_t qHash(const MeshPreset::Blob& blob, size_t seed) noexcept
{
    return qHashMulti(seed, blob.x(), blob.y(), blob.radius(), blob.color());
}

size_t qHash(const MeshPreset& preset, size_t seed) noexcept
{
    seed = qHashMulti(seed, preset.id(), preset.base());
    // Folds the blobs in painting order, since presets whose blobs are ordered differently are
    // unequal.
    return qHashRange(preset.blobs().begin(), preset.blobs().end(), seed);
}
