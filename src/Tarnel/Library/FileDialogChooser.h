#pragma once

// The file chooser of the desktop: a modeless file dialog beside the window ("Choose images to
// add", confirmed with "Add") that picks existing files of the types the image readers take.

#include "Tarnel/Library/FileChooser.h"

class FileDialogChooser final : public FileChooser
{
public:
    void choose(QWidget& window, Chosen chosen) override;

    // "Images (*.png *.jpg … *.pdf *.heic *.heif)".
    static QString nameFilter();
};
