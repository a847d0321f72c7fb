#pragma once

// The menu of one screenshot, on library cards and filmstrip thumbnails: "Restore" and "Delete
// Permanently" for a record in the trash; open, copy, show in the file manager, favourite and move
// to the trash for any other. The items are those of the record as it is when the menu is built;
// each acts on its record when chosen, and on nothing once the record is gone. Failures show as the
// main window's toast. GUI thread only.

class QMenu;
class QWidget;
class Screenshot;

namespace ScreenshotContextMenu {

// Adds the record's items to `menu`. `window` parents the permanent-delete confirmation.
void populate(QMenu& menu, Screenshot& screenshot, QWidget* window);

} // namespace ScreenshotContextMenu
