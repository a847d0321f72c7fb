#pragma once

// Asking before screenshots are deleted for good, with their files: from a card's or a thumbnail's
// menu, "Empty Trash" and the selection's "Delete Permanently" alike. GUI thread only.

#include <QString>
#include <functional>
#include <vector>

class QMessageBox;
class QWidget;
class Screenshot;

namespace PermanentDeletion {

// "Delete 1 screenshot permanently?", "Delete 3 screenshots permanently?".
QString question(qsizetype count);

// Opens the confirmation on `window` (window-modal; parentless when null) and returns at once. On
// "Delete Permanently" every record still alive is deleted with its files, the editor closes when it
// shows one of them, and `onDeleted` runs; a deletion that fails stops there with the toast
// "Couldn't delete: " and the reason, and `onDeleted` does not run. Cancel changes nothing. The box
// deletes itself on closing.
QMessageBox* confirm(QWidget* window, const std::vector<Screenshot*>& records,
                     std::function<void()> onDeleted = {});

} // namespace PermanentDeletion
