#pragma once

// The twelve tools of the editor's palette, what mark each makes and how large it draws for the
// editor's width setting. Symbols and display names belong to the editor interface.

#include <optional>

#include "QuilloryCore/Annotation/RegionEffect.h"
#include "QuilloryCore/Annotation/TextMarkStyle.h"
#include "QuilloryCore/RawEnum.h"

enum class AnnotationTool
{
    Pen,
    Arrow,
    Rectangle,
    Text,
    Highlight,
    Underline,
    Strike,
    Blur,
    Pixel,
    Blend,
    Redact,
    Eraser,
};

QUILLORY_RAW_ENUM(AnnotationTool, std::pair{AnnotationTool::Pen, "pen"},
                  std::pair{AnnotationTool::Arrow, "arrow"},
                  std::pair{AnnotationTool::Rectangle, "rectangle"}, std::pair{AnnotationTool::Text, "text"},
                  std::pair{AnnotationTool::Highlight, "highlight"},
                  std::pair{AnnotationTool::Underline, "underline"},
                  std::pair{AnnotationTool::Strike, "strike"}, std::pair{AnnotationTool::Blur, "blur"},
                  std::pair{AnnotationTool::Pixel, "pixel"}, std::pair{AnnotationTool::Blend, "blend"},
                  std::pair{AnnotationTool::Redact, "redact"}, std::pair{AnnotationTool::Eraser, "eraser"});

// The style of the marks the tool lays on recognised words: highlight, underline and strike only.
std::optional<TextMarkStyle> textMarkStyle(AnnotationTool tool);
// The pixel effect the tool paints or snaps to text: blur, pixel, blend and redact only.
std::optional<RegionEffect> regionEffect(AnnotationTool tool);
// Whether the tool works on recognised text, so the image's words must be recognised first.
bool usesText(AnnotationTool tool);
// The size the tool draws at for the width setting w: text 2w + 14, highlighter max(5w, 10), the
// brush effects max(6w, 12), any other tool w.
double displayWidth(AnnotationTool tool, double width);
