#pragma once

// The controls beside the annotation canvas (the palette, the inspectors, the markup toolbar) leave
// the keyboard focus where it is when clicked, so that the canvas keeps Delete, Backspace and Esc
// for its selection while they are used; Tab still reaches every one of them. Qt hands a click's
// focus to the nearest widget, from the one clicked up to its window, that takes it on a click, so
// the areas that hold such controls take none either. GUI thread only.

class QWidget;

namespace CanvasFocus {

// Reached by Tab, never focused by a click.
void leaveOnClick(QWidget& control);
// Never focused: an area that only holds controls.
void neverTake(QWidget& area);

} // namespace CanvasFocus
