/*
 * Maps each tool to the mark or effect it makes and to its drawn size, by switches that keep no
 * state.
 */
#include "AnnotationTool.h"

#include <algorithm>

std::optional<TextMarkStyle> textMarkStyle(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::Highlight:
        return TextMarkStyle::Highlight;
    case AnnotationTool::Underline:
        return TextMarkStyle::Underline;
    case AnnotationTool::Strike:
        return TextMarkStyle::Strike;
    default:
        return std::nullopt;
    }
}

std::optional<RegionEffect> regionEffect(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::Blur:
        return RegionEffect::Blur;
    case AnnotationTool::Pixel:
        return RegionEffect::Pixelate;
    case AnnotationTool::Blend:
        return RegionEffect::Blend;
    case AnnotationTool::Redact:
        return RegionEffect::Redact;
    default:
        return std::nullopt;
    }
}

bool usesText(AnnotationTool tool)
{
    // Derived from the two mappings above, so a tool added to either counts here at once.
    return textMarkStyle(tool).has_value() || regionEffect(tool).has_value();
}

double displayWidth(AnnotationTool tool, double width)
{
    // The minimums hold up to a width of 2: at 1 the highlighter gives 10 and the blur brush 12,
    // at 3 they give 15 and 18. Redact falls to the default and keeps the plain width.
    switch (tool) {
    case AnnotationTool::Text:
        return 2 * width + 14;
    case AnnotationTool::Highlight:
        return std::max(5 * width, 10.0);
    case AnnotationTool::Blur:
    case AnnotationTool::Pixel:
    case AnnotationTool::Blend:
        return std::max(6 * width, 12.0);
    default:
        return width;
    }
}
