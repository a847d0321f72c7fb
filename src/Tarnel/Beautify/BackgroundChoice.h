#pragma once

// Choosing the background of a look. A first background brings a margin, a shadow and, where the
// frame shows it, rounded corners; values the user has set (anything but exactly 0) stay.
//
// The user's own picture is chosen in a file dialog that does not wait (a nested event loop would
// let a capture hot key re-enter) and read off the GUI thread. The choice belongs to the session,
// not to the view that asked for it: it is applied even when that view has gone, and dropped when
// the session has.

#include "QuilloryCore/Look/BeautifyOptions.h"

class EditorSession;
class QWidget;

// The look with `background` and the defaults a first background brings.
BeautifyOptions applyBackground(BeautifyOptions look, const BeautifyBackground& background);

// Opens the dialog window-modally on `over`'s window (application-modally without one) and returns
// at once. A readable image file chosen there becomes the session's background through
// applyBackground, as a new picture each time; a cancel or an unreadable file changes nothing.
void chooseBackgroundImage(EditorSession& session, QWidget* over);
