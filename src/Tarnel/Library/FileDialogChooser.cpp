#include "FileDialogChooser.h"

#include <QFileDialog>
#include <QImageReader>

void FileDialogChooser::choose(QWidget& window, Chosen chosen)
{
    auto* dialog = new QFileDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Choose images to add"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(nameFilter());
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    // Modeless: open() would make it modal to the window, and the sheet stays usable beside it.
    dialog->setWindowModality(Qt::NonModal);
    QObject::connect(dialog, &QFileDialog::accepted, dialog,
                     [dialog, chosen = std::move(chosen)] { chosen(dialog->selectedUrls()); });
    dialog->show();
}

QString FileDialogChooser::nameFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    for (const char* format : {"pdf", "heic", "heif"}) {
        const QString pattern = QStringLiteral("*.") + QLatin1String(format);
        if (!patterns.contains(pattern))
            patterns << pattern;
    }
    return QStringLiteral("Images (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}
