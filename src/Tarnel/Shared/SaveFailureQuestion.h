#pragma once

// What an editor asks when the user leaves edits that could not be saved, in the library's editor
// page and the quick editor alike: the reason, and whether to try saving again, to discard the
// changes, or to go on editing. Asking never loses an edit: only "Discard Changes" lets it go.

#include <functional>

class QMessageBox;
class QString;
class QWidget;

namespace SaveFailureQuestion {

enum class Answer
{
    TryAgain,
    DiscardChanges,
    KeepEditing,
};

// Opens "Couldn't save: " and the reason with "Try Again", "Discard Changes" and "Cancel",
// window-modal on `window`, and returns at once; `answered` runs once the user has chosen (Cancel
// and Esc keep editing). The box deletes itself on closing.
QMessageBox* ask(QWidget* window, const QString& reason, std::function<void(Answer)> answered);

} // namespace SaveFailureQuestion
