/*
 * Turns AppState's list of pending ids into a question and, once confirmed, into trashed records.
 * Each change of the list reaches followPending(), which opens the box, rewrites its text or
 * rejects it. Closing the box leads to answered(), which forgets the box, empties the list and
 * only then moves the records. The list in AppState is the one source of what is asked about, so
 * no ids are kept here.
 */
#include "TrashConfirmation.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QMessageBox>
#include <QPushButton>
#include <optional>

namespace {

QString movedMessage(int moved)
{
    return moved == 1 ? QStringLiteral("Moved to Trash")
                      : QStringLiteral("Moved %1 screenshots to Trash").arg(moved);
}

} // namespace

TrashConfirmation::TrashConfirmation(QWidget& window, const QAbstractItemModel& screenshots)
    : QObject(&window), m_window(window), m_screenshots(screenshots)
{
    connect(&AppState::shared(), &AppState::pendingTrashChanged, this, &TrashConfirmation::followPending);
    // Ids may have been pending before the connection was made, so they are asked about at once.
    followPending();
}

TrashConfirmation::~TrashConfirmation()
{
    // Disconnected first, so that the box cannot call answered() on an object being destroyed.
    if (m_box)
        m_box->disconnect(this);
    delete m_box;
}

QString TrashConfirmation::question(qsizetype count)
{
    return count == 1 ? QStringLiteral("Move this screenshot to the Trash?")
                      : QStringLiteral("Move %1 screenshots to the Trash?").arg(count);
}

void TrashConfirmation::followPending()
{
    const QList<QUuid> pending = AppState::shared().pendingTrash();
    if (pending.isEmpty()) {
        // reject() emits finished, so this path ends in answered() too, with no button confirmed
        // and no ids to move.
        if (m_box)
            m_box->reject();
        return;
    }
    if (m_box)
        describe(pending.size());
    else
        ask();
}

void TrashConfirmation::describe(qsizetype count)
{
    m_box->setText(question(count));
    m_box->setInformativeText(count == 1 ? QStringLiteral("You can restore it from Trash in the sidebar.")
                                         : QStringLiteral("You can restore them from Trash in the sidebar."));
}

void TrashConfirmation::ask()
{
    m_box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quillory"), QString(),
                            QMessageBox::NoButton, &m_window);
    // The box deletes itself once closed; this object holds it through a QPointer and need not
    // free it after an answer.
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    m_box->setWindowModality(Qt::WindowModal);
    describe(AppState::shared().pendingTrash().size());
    QPushButton* move = m_box->addButton(QStringLiteral("Move to Trash"), QMessageBox::DestructiveRole);
    m_box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    m_box->setDefaultButton(move);
    // Only a click on the move button confirms; Escape or closing the window counts as Cancel.
    connect(m_box, &QMessageBox::finished, this, [this, move] { answered(m_box->clickedButton() == move); });
    m_box->open();
}

void TrashConfirmation::answered(bool confirmed)
{
    // The ids are copied before the list is emptied, and m_box is cleared before that too: the
    // list's change signal leads back to followPending(), which would otherwise reject the box
    // again.
    const QList<QUuid> ids = AppState::shared().pendingTrash();
    m_box->disconnect(this);
    m_box = nullptr;
    AppState::shared().setPendingTrash({});
    if (confirmed)
        moveToTrash(ids);
}

void TrashConfirmation::moveToTrash(const QList<QUuid>& ids)
{
    AppState& state = AppState::shared();
    int moved = 0;
    std::optional<QuilloryError> failure;
    bool movedOpenRecord = false;
    // Walking the model rather than the ids gives the model's order, skips ids without a record
    // and moves a record once even if its id is listed twice.
    for (int row = 0; row < m_screenshots.rowCount(); ++row) {
        Screenshot* screenshot = ScreenshotListModel::screenshot(m_screenshots.index(row, 0));
        if (!screenshot || !ids.contains(screenshot->id()))
            continue;
        try {
            LibraryService::setTrashed(*screenshot, true);
            ++moved;
            movedOpenRecord = movedOpenRecord || state.selectedID() == screenshot->id();
        } catch (const QuilloryError& error) {
            // A failure does not stop the loop: the remaining records are still tried, and the
            // last error is the one reported.
            failure = error;
        }
    }
    if (movedOpenRecord)
        state.setSelectedID(std::nullopt);
    // When no record moved, selection mode and the selection stay, so the user can try again.
    if (moved > 0 && state.isSelecting()) {
        state.setIsSelecting(false);
        state.setSelection({});
    }
    // An error takes precedence over the count, even when other records were moved.
    state.flash(failure ? QStringLiteral("Couldn't save: ") + failure->description() : movedMessage(moved));
}
