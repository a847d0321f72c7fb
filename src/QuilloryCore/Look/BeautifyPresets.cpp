/*
 * Builds the catalogues of colours, gradients, meshes and templates, each as a static inside its
 * accessor function, and finds gradients and meshes by id. Templates take colours, gradients and
 * meshes from the other three catalogues by position, so the first call to templates() builds
 * those on demand, whatever order callers use. The dependency runs one way: the other accessors
 * must not call templates() back, since re-entering a static's initialisation is undefined.
 * Lookups by id return copies, while the catalogue accessors return references into the statics.
 */
#include "BeautifyPresets.h"

#include <algorithm>
#include <utility>

namespace BeautifyPresets {

namespace {

// A look built from the fields templates vary; everything else stays at its default.
BeautifyOptions look(BeautifyBackground background, FrameStyle frame, double padding, double cornerRadius,
                     double shadow, AspectRatio aspect = AspectRatio::Auto)
{
    // Position, effect, crop and quarter turns are not parameters, so assigning such a look whole
    // also clears a crop or rotation set earlier.
    BeautifyOptions options;
    options.background = std::move(background);
    options.frame = frame;
    options.padding = padding;
    options.cornerRadius = cornerRadius;
    options.shadow = shadow;
    options.aspect = aspect;
    return options;
}

// Picks a gradient by its place in gradients(), counted from 0, so inserting or reordering entries
// there changes the templates and starter() without any compile error. An index past the end makes
// at() throw std::out_of_range.
BeautifyBackground gradientAt(std::size_t index)
{
    return BeautifyBackground::gradient(gradients().at(index));
}

// Works by position in the same way: meshAt(2) is "lavender", the background of the template
// "phone".
BeautifyBackground meshAt(std::size_t index)
{
    return BeautifyBackground::mesh(meshes().at(index));
}

// Scans from the front, so ids must be unique within a catalogue or the later duplicate could not
// be found. Ids may repeat across catalogues: "plum" names both a gradient and a template.
template <typename Preset>
std::optional<Preset> findById(const std::vector<Preset>& catalogue, QStringView id)
{
    const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                    [&](const Preset& preset) { return preset.id() == id; });
    // An unknown id is an ordinary outcome, and end() must not be dereferenced below.
    if (found == catalogue.end())
        return std::nullopt;
    return *found;
}

} // namespace

// Takes its arguments by value and moves them into place; keeping ids unique is up to the
// catalogue.
Template::Template(QString id, QString name, BeautifyOptions options)
    : m_id(std::move(id)), m_name(std::move(name)), m_options(std::move(options))
{}

// These colours carry no id, so position is what identifies them: the template "clean" relies on
// white staying at index 0.
const std::vector<RGB>& solids()
{
    // Threads that arrive during the first call wait until the vector is complete.
    static const std::vector<RGB> catalogue{
        RGB(0xFFFFFF), RGB(0xF5F5F7), RGB(0xE5E7EB), RGB(0xF4EFE6), RGB(0x1D1D1F), RGB(0x000000),
        RGB(0x0A84FF), RGB(0x5E5CE6), RGB(0xBF5AF2), RGB(0xFF375F), RGB(0xFF9F0A), RGB(0x30D158),
    };
    return catalogue;
}

// Append new entries at the end, because templates() and starter() address gradients up to index
// 12 by position.
const std::vector<GradientPreset>& gradients()
{
    static const std::vector<GradientPreset> catalogue{
        {"plum", {RGB(0x667EEA), RGB(0x764BA2)}, 135},
        {"warm-flame", {RGB(0xFF9A9E), RGB(0xFAD0C4)}, 45},
        {"night-fade", {RGB(0xA18CD1), RGB(0xFBC2EB)}, 0},
        {"sunny-morning", {RGB(0xF6D365), RGB(0xFDA085)}, 120},
        {"azure", {RGB(0x84FAB0), RGB(0x8FD3F4)}, 120},
        {"malibu", {RGB(0x4FACFE), RGB(0x00F2FE)}, 90},
        {"sublime", {RGB(0xFC5C7D), RGB(0x6A82FB)}, 90},
        {"sherbet", {RGB(0xFFE29F), RGB(0xFFA99F), RGB(0xFF719A)}, 120},
        {"lagoon", {RGB(0x48B4FF), RGB(0x3AD8E8), RGB(0xA6F7C9)}, 125},
        {"dusk", {RGB(0x2A2150), RGB(0x86417A), RGB(0xF07A5A)}, 160},
        {"moonlit", {RGB(0x0F2027), RGB(0x203A43), RGB(0x2C5364)}, 145},
        {"stripe", {RGB(0xA960EE), RGB(0xFF333D), RGB(0xFFCB57)}, 135},
        {"linear", {RGB(0x08090A), RGB(0x1C1D3A), RGB(0x5E6AD2)}, 160},
        {"mojito", {RGB(0x1D976C), RGB(0x93F9B9)}, 135},
        {"rose-petal", {RGB(0xFCD9E8), RGB(0xE27AA6), RGB(0xA53D76)}, 135},
        {"graphite", {RGB(0x434343), RGB(0x000000)}, 180},
        {"orchid", {RGB(0x761AE0), RGB(0xC06CF0), RGB(0xF7B2E6)}, 135},
        {"citrus", {RGB(0xF9F871), RGB(0xFFC75F), RGB(0xFF9671)}, 150},
        {"glacier", {RGB(0xE0F4FF), RGB(0x9CD6F9), RGB(0x5B8DEF)}, 170},
        {"ember", {RGB(0x2B0A0A), RGB(0x8E1B1B), RGB(0xF2673A)}, 150},
        {"fern", {RGB(0x0B3D2E), RGB(0x2E8B57), RGB(0xB8E986)}, 140},
        {"candy", {RGB(0xFF8BD0), RGB(0xB28DFF), RGB(0x7FD4FF)}, 110},
        {"sand", {RGB(0xF3E9DC), RGB(0xDDBEA9), RGB(0xB08968)}, 160},
        {"abyss", {RGB(0x000428), RGB(0x004E92)}, 200},
    };
    return catalogue;
}

// Indices 0 to 4, "aurora" to "sunset", are used by templates(), so those five must keep their
// places.
const std::vector<MeshPreset>& meshes()
{
    using Blob = MeshPreset::Blob;
    static const std::vector<MeshPreset> catalogue{
        {"aurora",
         RGB(0x0C1A2A),
         {Blob(0.2, 0.15, 0.7, RGB(0x1FBF9A)), Blob(0.85, 0.3, 0.65, RGB(0x3D5BD9)),
          Blob(0.5, 1, 0.7, RGB(0x9B4FD1))}},
        {"peach",
         RGB(0xFFE8D6),
         {Blob(0.1, 0.1, 0.6, RGB(0xFFB4A2)), Blob(0.9, 0.2, 0.55, RGB(0xFFD6A5)),
          Blob(0.6, 0.95, 0.7, RGB(0xE5989B))}},
        {"lavender",
         RGB(0xEDE7FF),
         {Blob(0.15, 0.85, 0.65, RGB(0xB8A4FF)), Blob(0.85, 0.15, 0.6, RGB(0x9EC5FF)),
          Blob(0.6, 0.55, 0.45, RGB(0xF5B8E6))}},
        {"ocean",
         RGB(0x031B34),
         {Blob(0, 0, 0.75, RGB(0x0077B6)), Blob(1, 0.6, 0.7, RGB(0x00B4D8)),
          Blob(0.35, 1, 0.55, RGB(0x0A2463))}},
        {"sunset",
         RGB(0x2B1055),
         {Blob(0.1, 0.9, 0.7, RGB(0xFF6A3D)), Blob(0.9, 0.85, 0.6, RGB(0xFFB347)),
          Blob(0.6, 0.1, 0.6, RGB(0x7B2CBF))}},
        {"mint",
         RGB(0xE9FFF6),
         {Blob(0.2, 0.2, 0.6, RGB(0x9BF6C9)), Blob(0.85, 0.8, 0.65, RGB(0x7FD8F7)),
          Blob(0.9, 0.1, 0.4, RGB(0xFFF3B0))}},
        {"berry",
         RGB(0x1A0B2E),
         {Blob(0.2, 0.3, 0.6, RGB(0xE0368B)), Blob(0.8, 0.2, 0.55, RGB(0x6C2BD9)),
          Blob(0.6, 0.95, 0.6, RGB(0xFF7A59))}},
        {"fog",
         RGB(0xF2F2F5),
         {Blob(0.1, 0.1, 0.6, RGB(0xDDE3EE)), Blob(0.9, 0.9, 0.6, RGB(0xE8DDEE)),
          Blob(0.8, 0.2, 0.4, RGB(0xDCEEE8))}},
        {"mirelle",
         RGB(0x1B0B33),
         {Blob(0.15, 0.2, 0.65, RGB(0x761AE0)), Blob(0.9, 0.35, 0.55, RGB(0xE85DC4)),
          Blob(0.45, 1, 0.6, RGB(0x3A7BFF))}},
        {"citrine",
         RGB(0xFFF6DA),
         {Blob(0.1, 0.8, 0.6, RGB(0xFFD166)), Blob(0.85, 0.15, 0.55, RGB(0xFF9F6B)),
          Blob(0.7, 0.9, 0.45, RGB(0xB7F0AD))}},
        {"tide",
         RGB(0xE6FBFF),
         {Blob(0, 0.3, 0.6, RGB(0x7AE7FF)), Blob(0.95, 0.7, 0.6, RGB(0x8FA8FF)),
          Blob(0.5, 0, 0.45, RGB(0xB5FFE1))}},
        {"volcano",
         RGB(0x140A08),
         {Blob(0.2, 0.9, 0.65, RGB(0xD7263D)), Blob(0.85, 0.8, 0.5, RGB(0xF46036)),
          Blob(0.6, 0.05, 0.5, RGB(0x5B1A6B))}},
        {"meadow",
         RGB(0xF1FBEA),
         {Blob(0.15, 0.15, 0.6, RGB(0xB9F18C)), Blob(0.9, 0.6, 0.55, RGB(0x6FD6A8)),
          Blob(0.35, 0.95, 0.5, RGB(0xFFE08A))}},
        {"nebula",
         RGB(0x070B1F),
         {Blob(0.8, 0.15, 0.6, RGB(0x3F2B96)), Blob(0.1, 0.6, 0.55, RGB(0x1E90A8)),
          Blob(0.7, 0.95, 0.5, RGB(0xA83279))}},
    };
    return catalogue;
}

// A template's id need not match its background's: "midnight" takes gradient 12, "linear", and
// "laptop" takes gradient 5, "malibu". Entries without an aspect argument keep Auto.
const std::vector<Template>& templates()
{
    using Frame = FrameStyle;
    // The radius 0.6 is stored with each frame, yet usesCornerRadius() holds just for None and
    // Stack, so it counts for "clean" and "stack" but not for "aurora".
    static const std::vector<Template> catalogue{
        {"clean", "Clean", look(BeautifyBackground::solid(solids().at(0)), Frame::None, 0.07, 0.6, 0.5)},
        {"plum", "Plum", look(gradientAt(0), Frame::None, 0.08, 0.6, 0.6)},
        {"aurora", "Aurora", look(meshAt(0), Frame::MacDark, 0.08, 0.6, 0.6)},
        {"peach", "Peach", look(meshAt(1), Frame::MacLight, 0.08, 0.6, 0.6)},
        {"sherbet", "Sherbet", look(gradientAt(7), Frame::BrowserLight, 0.08, 0.6, 0.6)},
        {"midnight", "Midnight", look(gradientAt(12), Frame::BrowserDark, 0.08, 0.6, 0.6)},
        {"focus", "Focus", look(BeautifyBackground::blurred(), Frame::None, 0.1, 0.6, 0.8)},
        {"phone", "Phone", look(meshAt(2), Frame::IphoneBlack, 0.1, 0.6, 0.6)},
        {"laptop", "Laptop", look(gradientAt(5), Frame::Macbook, 0.08, 0.6, 0.4)},
        {"stack", "Stack", look(gradientAt(1), Frame::Stack, 0.08, 0.6, 0.6)},
        {"tweet", "X Post", look(gradientAt(6), Frame::MacLight, 0.08, 0.6, 0.6, AspectRatio::SixteenNine)},
        {"linkedin", "LinkedIn", look(meshAt(3), Frame::MacDark, 0.08, 0.6, 0.6, AspectRatio::OpenGraph)},
        {"story", "Story", look(meshAt(4), Frame::MacDark, 0.06, 0.6, 0.6, AspectRatio::NineSixteen)},
    };
    return catalogue;
}

// Gives nothing for an id found only in another catalogue, such as "peach", which is a mesh.
std::optional<GradientPreset> gradient(QStringView id)
{
    return findById(gradients(), id);
}

std::optional<MeshPreset> mesh(QStringView id)
{
    return findById(meshes(), id);
}

// Repeats the values of "plum" instead of looking the template up, so a change to one must be made
// in both.
BeautifyOptions starter()
{
    return look(gradientAt(0), FrameStyle::None, 0.08, 0.6, 0.6);
}

// Padding 0.35 is far wider than the templates' 0.06 to 0.1: content 100 units on its longer side
// gets 35 units, so more of the blur shows.
BeautifyOptions blurredSwatch()
{
    return look(BeautifyBackground::blurred(), FrameStyle::None, 0.35, 1, 0);
}

} // namespace BeautifyPresets
