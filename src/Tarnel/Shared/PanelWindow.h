#pragma once

// Panels are the windows that float over other applications' windows: the quick preview, the
// message panel, the HUD and the quick editor. Ctrl+V in a panel imports nothing, and a panel left
// on screen does not keep the application regular when its last ordinary window closes.

class QWidget;

// Tool and popup windows (our panel classes are tool windows), and any window marked as a panel.
bool isPanel(const QWidget* window);

// Makes a window of another type a panel: the quick editor is an ordinary decorated window here.
void markAsPanel(QWidget& window);
