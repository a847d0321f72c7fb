#pragma once

// What a digit key types with Shift held, read from the display's keyboard mapping and named as
// keysyms are named ("at" for 2 on a US layout, "quotedbl" on a German one). Without an X11
// connection (offscreen, Wayland's own platform) the US layout's symbols stand in. Empty for a
// symbol outside printable ASCII, which has no name here.

#include <QString>
#include <qnamespace.h>

namespace X11ShiftedKeys {

QString shiftedKeyName(Qt::Key digit);

} // namespace X11ShiftedKeys
