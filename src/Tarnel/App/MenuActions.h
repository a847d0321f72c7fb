#pragma once

// The commands of the main window's menu bar and of the tray menu, each made as a QAction with its
// title, shortcut and behaviour. A command that appears in both menus behaves the same in both;
// only what is shown with it may differ (a tray menu runs no shortcuts). GUI thread only.

#include "Tarnel/Capture/CaptureMode.h"

class QAction;
class QObject;

namespace MenuActions {

// "Add Image…" (Ctrl+N): brings the main window forward and asks for the import sheet.
QAction* addImage(QObject* parent);
// "Welcome to Quillory": brings the main window forward and asks for onboarding.
QAction* welcome(QObject* parent);
// "Contact Support": opens the support mail link; leaves the windows and the policy alone.
QAction* contactSupport(QObject* parent);
// "About Quillory": the product's name and version in a standard about box.
QAction* about(QObject* parent);
// "Capture Area", "Capture Window", "Capture Full Screen": starts that capture on a later turn of
// the event loop. With `withShortcut`, the keys the desktop binds to the mode's hot key now (none
// where none are), which the global hot keys take first.
QAction* capture(CaptureMode mode, QObject* parent, bool withShortcut);
// "Open Quillory", shown with Ctrl+O: brings the main window forward.
QAction* openQuillory(QObject* parent);
// "Settings…" with the platform's settings shortcut, if it has one: opens the settings window.
QAction* settings(QObject* parent);
// "Quit Quillory": ends the application. With `withShortcut`, Ctrl+Q.
QAction* quit(QObject* parent, bool withShortcut);

} // namespace MenuActions
