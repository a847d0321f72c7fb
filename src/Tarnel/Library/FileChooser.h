#pragma once

// Asks the user for image files to add, beside the window that asks and without blocking it, and
// hands the chosen files over later; nothing when the user cancels. Tests put a chooser of their own
// in place of the dialog. GUI thread only.

#include <QList>
#include <QUrl>
#include <functional>

class QWidget;

class FileChooser
{
public:
    using Chosen = std::function<void(const QList<QUrl>&)>;

    virtual ~FileChooser() = default;
    // Calls `chosen` once with the files when the user confirms a choice; never when they cancel.
    virtual void choose(QWidget& window, Chosen chosen) = 0;
};
