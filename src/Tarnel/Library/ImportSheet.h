#pragma once

// The "Add images" sheet: a header, the drop zone with its "Choose File…" button and paste hint,
// the formats the library reads and "Cancel". Drops and chosen files go to the library's import,
// read away from the GUI thread; the import closes the sheet's presentation when it adds anything.
// Cancel and Esc reject the dialog; it handles no other key, so Ctrl+V reaches the paste monitor.
// The presenter opens it window-modal with open(). GUI thread only.

#include "Tarnel/Library/FileChooser.h"

#include <QDialog>
#include <memory>

class ImportDropZone;

class ImportSheet final : public QDialog
{
    Q_OBJECT

public:
    // `chooser` asks for files; by default the desktop's file dialog.
    explicit ImportSheet(QWidget* parent = nullptr, std::unique_ptr<FileChooser> chooser = {});
    ~ImportSheet() override;

    ImportDropZone& dropZone() const { return *m_dropZone; }
    // What "Choose File…" does.
    void chooseFile();

private:
    ImportDropZone* m_dropZone;
    std::unique_ptr<FileChooser> m_chooser;
};
