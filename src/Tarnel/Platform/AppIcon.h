#pragma once

// The application's own icon, under the application id: from the desktop's icon theme, where an
// install puts it, else the copy built into the program, so that a run from the build folder looks
// the same. GUI thread only.

#include <QIcon>

namespace AppIcon {

// The full-colour icon: windows, the About box, onboarding.
QIcon application();
// The tray's glyph: light with a dark outline, so that it reads on light and dark panels alike where
// the desktop does not recolour it. Found in the desktop's theme, it carries its name there, under
// which a tray can recolour it for its panel.
QIcon symbolic();

} // namespace AppIcon
