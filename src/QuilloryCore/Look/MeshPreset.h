#pragma once

// A soft multi-colour background: a base colour under radial blobs painted in order. Blob
// positions are fractions of the painted rectangle (from its top-left corner) and radii fractions
// of its longer side, so one preset fits every canvas. Identified by id; equality covers every field.

#include "QuilloryCore/Look/RGB.h"

#include <QString>
#include <vector>

class MeshPreset
{
public:
    class Blob
    {
    public:
        Blob(double x, double y, double radius, RGB color);

        double x() const { return m_x; }
        double y() const { return m_y; }
        double radius() const { return m_radius; }
        RGB color() const { return m_color; }

        friend bool operator==(const Blob&, const Blob&) = default;

    private:
        double m_x;
        double m_y;
        double m_radius;
        RGB m_color;
    };

    MeshPreset(QString id, RGB base, std::vector<Blob> blobs);

    const QString& id() const { return m_id; }
    RGB base() const { return m_base; }
    const std::vector<Blob>& blobs() const { return m_blobs; }

    friend bool operator==(const MeshPreset&, const MeshPreset&) = default;

private:
    QString m_id;
    RGB m_base;
    std::vector<Blob> m_blobs;
};

size_t qHash(const MeshPreset::Blob& blob, size_t seed = 0) noexcept;
size_t qHash(const MeshPreset& preset, size_t seed = 0) noexcept;
