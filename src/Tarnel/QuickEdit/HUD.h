#pragma once

// A short confirmation at the bottom centre of a screen: a symbol and one line of text on a capsule,
// for about a second and a half, over every other window, never taking the pointer or the keyboard.
// It confirms what is done in the floating panels, where the main window's toast is not seen. One
// toast at a time. GUI thread only.

class QScreen;
class QString;
class QuickPreviewPanel;

namespace HUD {

// Removes the toast shown now at once and shows the new one on that screen (null: the screen under
// the pointer), fading in over 0.15 s. 1.4 s after the call it fades out over 0.25 s.
void show(const QString& text, const QString& symbol, QScreen* screen);

// The toast shown now or fading in; null when none, also while the last one fades out.
QuickPreviewPanel* panel();

} // namespace HUD
