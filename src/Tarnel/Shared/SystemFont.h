#pragma once

// The desktop's interface font at a size in pixels (one point of the design is one pixel here).

#include <QFont>

QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// Reads the desktop's list of fonts on a pooled thread and returns at once: the first text a window
// lays out otherwise waits on the GUI thread for the font configuration to be read and every font
// listed. Call once the application object exists.
void prepareSystemFonts();
