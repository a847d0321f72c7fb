/*
 * Builds a file dialog with a single filter made from the formats of Qt's readers, HEIC and HEIF,
 * and the caller's extras. The caller gets it set up but hidden, to connect and show.
 */
#include "ImageFileDialog.h"

#include "Tarnel/Storage/FileService.h"

#include <QImageReader>

namespace ImageFileDialog {

QString nameFilter(const QStringList& moreFormats)
{
    QStringList patterns;
    const auto add = [&patterns](const QString& format) {
        // Whole patterns are compared, so a format named by two sources appears once, at its first
        // place.
        const QString pattern = QStringLiteral("*.") + format;
        if (!patterns.contains(pattern))
            patterns << pattern;
    };
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        add(QString::fromLatin1(format));
    // The HEIC reader is the importer's own, not one of Qt's.
    for (const QString& format : QStringList{QStringLiteral("heic"), QStringLiteral("heif")} + moreFormats)
        add(format);
    return QStringLiteral("Images (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QFileDialog* create(QWidget* parent, const QString& title, QFileDialog::FileMode mode,
                    const QStringList& moreFormats)
{
    auto* dialog = new QFileDialog(parent, title, FileService::shared().picturesDirectory());
    // The dialog is gone after closing, so a plain pointer to it must not be used later.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(mode);
    dialog->setNameFilter(nameFilter(moreFormats));
    return dialog;
}

} // namespace ImageFileDialog
