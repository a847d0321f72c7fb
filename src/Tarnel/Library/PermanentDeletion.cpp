#include "PermanentDeletion.h"

#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

void deleteAll(const QList<QPointer<Screenshot>>& records)
{
    AppState& state = AppState::shared();
    for (const QPointer<Screenshot>& record : records) {
        if (!record)
            continue;
        // The editor's session saves nothing for a deleted record; it must not stay on screen either.
        if (state.selectedID() == record->id())
            state.setSelectedID(std::nullopt);
        LibraryService::deletePermanently(*record);
    }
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
    box->setInformativeText(QStringLiteral("The image files are removed from disk. This can't be undone."));
    QPushButton* remove = box->addButton(QStringLiteral("Delete Permanently"), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    const QList<QPointer<Screenshot>> held(records.begin(), records.end());
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [remove, held, onDeleted = std::move(onDeleted)](QAbstractButton* clicked) {
                         if (clicked != remove)
                             return;
                         deleteAll(held);
                         if (onDeleted)
                             onDeleted();
                     });
    box->open();
    return box;
}

} // namespace PermanentDeletion
