#pragma once

// How the interface shows each annotation tool: its symbol and its name. One table for every view
// that lists tools (the inspector's palette, the quick editor's toolbar); the tool type itself is
// the model's and knows nothing of display.

#include "QuilloryCore/Annotation/AnnotationTool.h"

#include <QString>

namespace AnnotationToolDisplay {

// The tool's symbol name, for SymbolIcon.
QString icon(AnnotationTool tool);
// The tool's display name.
QString label(AnnotationTool tool);

} // namespace AnnotationToolDisplay
