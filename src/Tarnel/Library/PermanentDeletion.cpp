#include "PermanentDeletion.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

// Stops at the first deletion that fails, which is reported: the store or the disk refusing one
// refuses the others too.
bool deleteAll(const QList<QPointer<Screenshot>>& records)
{
    AppState& state = AppState::shared();
    for (const QPointer<Screenshot>& record : records) {
        if (!record)
            continue;
        const QUuid id = record->id();
        try {
            LibraryService::deletePermanently(*record);
        } catch (const QuilloryError& error) {
            state.flash(QStringLiteral("Couldn't delete: ") + error.description());
            return false;
        }
        // The editor's session saves nothing for a deleted record; it must not stay on screen either.
        if (state.selectedID() == id)
            state.setSelectedID(std::nullopt);
    }
    return true;
}

} // namespace

namespace PermanentDeletion {

QString question(qsizetype count)
{
    return QStringLiteral("Delete %1 screenshot%2 permanently?").arg(count).arg(count == 1 ? "" : "s");
}

QMessageBox* confirm(QWidget* window, const std::vector<Screenshot*>& records,
                     std::function<void()> onDeleted)
{
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(question(qsizetype(records.size())));
    box->setInformativeText(
        records.size() == 1 ? QStringLiteral("The image file is removed from disk. This can't be undone.")
                            : QStringLiteral("The image files are removed from disk. This can't be undone."));
    QPushButton* remove = box->addButton(QStringLiteral("Delete Permanently"), QMessageBox::DestructiveRole);
    // Return must not delete for good: it cancels.
    box->setDefaultButton(box->addButton(QMessageBox::Cancel));
    const QList<QPointer<Screenshot>> held(records.begin(), records.end());
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [remove, held, onDeleted = std::move(onDeleted)](QAbstractButton* clicked) {
                         if (clicked != remove)
                             return;
                         if (deleteAll(held) && onDeleted)
                             onDeleted();
                     });
    box->open();
    return box;
}

} // namespace PermanentDeletion
