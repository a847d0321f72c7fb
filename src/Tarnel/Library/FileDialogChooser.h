#pragma once

// The file chooser of the desktop: a modeless image file dialog beside the window ("Choose images
// to add", confirmed with "Add") that picks existing files of the types the image readers take and
// PDFs, whose first page is imported.

#include "Tarnel/Library/FileChooser.h"

class FileDialogChooser final : public FileChooser
{
public:
    void choose(QWidget& window, Chosen chosen) override;
};
