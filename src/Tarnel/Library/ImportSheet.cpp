/*
 * Builds the sheet from a header, the drop zone and a footer, and starts the import of chosen
 * files. The zone handles drops by itself; its button leads to chooseFile(), which asks the
 * chooser and passes the answer to importFiles(). Both ways end in the same loader and the same
 * call on the application state.
 */
#include "ImportSheet.h"

#include "Tarnel/Library/FileDialogChooser.h"
#include "Tarnel/Library/ImportDropZone.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/SecondaryLabel.h"
#include "Tarnel/Storage/ImageImporter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using InterfaceStyle::TextStyle;

constexpr int sheetWidth = 480;
constexpr int padding = 24;
constexpr int spacing = 18;
constexpr int headerSpacing = 4;

// Wraps the files as a drop would carry them, so one loader serves both. The local data may go at
// the end of this function, since load() takes what it needs before it returns.
void importFiles(const QList<QUrl>& files)
{
    QMimeData chosen;
    chosen.setUrls(files);
    // Large PDF and HEIC files take a while: they are read off the GUI thread, as a drop is.
    ImageImporter::load(chosen,
                        [](const std::vector<QImage>& images) { AppState::shared().importImages(images); });
}

} // namespace

// The sheet owns its chooser; a null one is replaced by the file dialog, so m_chooser is never
// null after construction.
ImportSheet::ImportSheet(QWidget* parent, std::unique_ptr<FileChooser> chooser)
    : QDialog(parent), m_dropZone(new ImportDropZone(this)),
      m_chooser(chooser ? std::move(chooser) : std::make_unique<FileDialogChooser>())
{
    setFixedWidth(sheetWidth);
    setWindowTitle(QStringLiteral("Add images"));

    auto* title = new QLabel(QStringLiteral("Add images"), this);
    title->setFont(InterfaceStyle::font(TextStyle::Title2, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    auto* subtitle = new SecondaryLabel(
        QStringLiteral("Added images join your library; the last one opens in the editor."),
        InterfaceStyle::font(TextStyle::Callout), this);
    subtitle->setAlignment(Qt::AlignCenter);
    auto* header = new QVBoxLayout;
    header->setSpacing(headerSpacing);
    header->addWidget(title);
    header->addWidget(subtitle);

    auto* formats = new QLabel(QStringLiteral("PNG, JPEG, HEIC, TIFF, GIF, PDF"), this);
    formats->setFont(InterfaceStyle::font(TextStyle::Caption));
    // A changed copy of the palette is set back, which recolours this label's text alone.
    QPalette tertiary = formats->palette();
    tertiary.setColor(QPalette::WindowText, InterfaceStyle::tertiary(palette()));
    formats->setPalette(tertiary);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Return must not cancel: the sheet takes no key but Esc.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* footer = new QHBoxLayout;
    footer->addWidget(formats);
    footer->addStretch();
    footer->addWidget(cancel);

    auto* column = new QVBoxLayout(this);
    // Of the fixed 480, margins of 24 on both sides leave 432 for the drop zone.
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    column->addLayout(header);
    column->addWidget(m_dropZone);
    column->addLayout(footer);

    connect(&m_dropZone->chooseButton(), &QPushButton::clicked, this, &ImportSheet::chooseFile);
}

ImportSheet::~ImportSheet() = default;

void ImportSheet::chooseFile()
{
    // Returns without waiting for an answer. The callback captures nothing of the sheet, so it
    // does not depend on the sheet's state when the files arrive.
    m_chooser->choose(*this, [](const QList<QUrl>& files) { importFiles(files); });
}
