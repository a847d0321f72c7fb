#pragma once

// A linear gradient background. The angle follows the CSS linear-gradient convention in the
// canvas's y-down space: the gradient line runs through the centre in the direction
// (sin θ, −cos θ), so 0° goes from the bottom (first stop) to the top and angles grow clockwise.
// The stops are spread evenly from the line's start to its end. Presets are identified by id, but
// equality covers every field: a stored look with changed stops is a different look.

#include "QuilloryCore/Look/RGB.h"

#include <QString>
#include <vector>

class GradientPreset
{
public:
    GradientPreset(QString id, std::vector<RGB> stops, double angle);

    const QString& id() const { return m_id; }
    const std::vector<RGB>& stops() const { return m_stops; }
    // Degrees.
    double angle() const { return m_angle; }

    friend bool operator==(const GradientPreset&, const GradientPreset&) = default;

private:
    QString m_id;
    std::vector<RGB> m_stops;
    double m_angle;
};

size_t qHash(const GradientPreset& preset, size_t seed = 0) noexcept;
