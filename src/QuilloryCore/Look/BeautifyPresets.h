#pragma once

// The fixed catalogues looks are assembled from: solid colours, linear gradients, mesh backgrounds
// and named templates, plus the look applied when beautify is first turned on and the look of the
// blurred-background swatch. Each catalogue is built once, on first use, and read-only afterwards,
// so callers on any thread may hold references into it.

#include "QuilloryCore/Look/BeautifyOptions.h"
#include "QuilloryCore/Look/GradientPreset.h"
#include "QuilloryCore/Look/MeshPreset.h"
#include "QuilloryCore/Look/RGB.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace BeautifyPresets {

// A named look; identified by its id.
class Template
{
public:
    Template(QString id, QString name, BeautifyOptions options);

    const QString& id() const { return m_id; }
    // The title shown.
    const QString& name() const { return m_name; }
    const BeautifyOptions& options() const { return m_options; }

    friend bool operator==(const Template&, const Template&) = default;

private:
    QString m_id;
    QString m_name;
    BeautifyOptions m_options;
};

const std::vector<RGB>& solids();
const std::vector<GradientPreset>& gradients();
const std::vector<MeshPreset>& meshes();
const std::vector<Template>& templates();

// The first preset of the catalogue whose id equals the given one exactly (case-sensitive).
std::optional<GradientPreset> gradient(QStringView id);
std::optional<MeshPreset> mesh(QStringView id);

// The look applied when beautify is first turned on: the options of the template "plum".
BeautifyOptions starter();
// The look of the thumbnail of the blurred-background choice.
BeautifyOptions blurredSwatch();

} // namespace BeautifyPresets
