#pragma once

// The application's own icon, under the application id: from the desktop's icon theme, where an
// install puts it, else the copy built into the program, so that a run from the build folder looks
// the same. GUI thread only.

#include <QIcon>

namespace AppIcon {

// The full-colour icon: windows, the About box, onboarding.
QIcon application();
// The one-colour outline for the tray, painted in the palette's text colour.
QIcon symbolic();

} // namespace AppIcon
