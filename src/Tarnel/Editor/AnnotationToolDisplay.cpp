/*
 * Finds a tool's symbol and label in a constant table, using the tool's enum value as the row
 * number. A compile-time check ties the table to the list of all tools, so the lookup needs no
 * search and no fallback.
 */
#include "AnnotationToolDisplay.h"

#include <array>

namespace {

struct Display
{
    AnnotationTool tool;
    const char* icon;
    const char* label;
};

constexpr std::array displays = {
    Display{AnnotationTool::Pen, "pencil", "Pen"},
    Display{AnnotationTool::Arrow, "arrow.up.right", "Arrow"},
    Display{AnnotationTool::Rectangle, "rectangle", "Rectangle"},
    Display{AnnotationTool::Text, "textformat", "Text"},
    Display{AnnotationTool::Highlight, "highlighter", "Highlight"},
    Display{AnnotationTool::Underline, "underline", "Underline"},
    Display{AnnotationTool::Strike, "strikethrough", "Strike"},
    Display{AnnotationTool::Blur, "aqi.medium", "Blur"},
    Display{AnnotationTool::Pixel, "checkerboard.rectangle", "Pixel"},
    Display{AnnotationTool::Blend, "drop.halffull", "Blend"},
    Display{AnnotationTool::Redact, "rectangle.fill", "Redact"},
    Display{AnnotationTool::Eraser, "eraser", "Eraser"},
};

// The table lists every tool in declaration order, so a tool's row is found by its position.
constexpr bool inDeclarationOrder()
{
    // A tool added without a row, or a row out of order, stops the build here instead of showing
    // another tool's name.
    constexpr auto tools = allCases<AnnotationTool>();
    if (tools.size() != displays.size())
        return false;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        if (displays[i].tool != tools[i])
            return false;
    }
    return true;
}
static_assert(inDeclarationOrder());

const Display& displayOf(AnnotationTool tool)
{
    // There is no bounds check: the index relies on enum values that count up from zero without
    // gaps, as Pen 0, Arrow 1.
    return displays[static_cast<std::size_t>(tool)];
}

} // namespace

namespace AnnotationToolDisplay {

QString icon(AnnotationTool tool)
{
    return QLatin1String(displayOf(tool).icon);
}

QString label(AnnotationTool tool)
{
    return QLatin1String(displayOf(tool).label);
}

} // namespace AnnotationToolDisplay
