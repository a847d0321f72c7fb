#include "FileDialogChooser.h"

#include "Tarnel/Shared/ImageFileDialog.h"

void FileDialogChooser::choose(QWidget& window, Chosen chosen)
{
    QFileDialog* dialog = ImageFileDialog::create(&window, QStringLiteral("Choose images to add"),
                                                  QFileDialog::ExistingFiles, {QStringLiteral("pdf")});
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    // Modeless: open() would make it modal to the window, and the sheet stays usable beside it.
    dialog->setWindowModality(Qt::NonModal);
    QObject::connect(dialog, &QFileDialog::accepted, dialog,
                     [dialog, chosen = std::move(chosen)] { chosen(dialog->selectedUrls()); });
    dialog->show();
}
