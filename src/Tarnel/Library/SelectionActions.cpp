/*
 * Offers the actions on the selected screenshots and keeps their state in step with the selection
 * and the section. AppState holds the selection as ids; selectedShots turns them into records of
 * the section model afresh for each use, so no record pointers are kept between calls. Signals
 * from AppState and the model lead to update, which sets what is enabled, visible and named, while
 * each action's slot passes the records, their paths or ids on to a service, a menu or AppState.
 */
#include "SelectionActions.h"

#include "PermanentDeletion.h"
#include "QuilloryCore/QuilloryError.h"
#include "ScreenshotListModel.h"
#include "SectionFilterModel.h"
#include "ShareMenu.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/ClipboardService.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QAction>
#include <algorithm>
#include <optional>

namespace {

QStringList filePaths(const std::vector<Screenshot*>& shots)
{
    QStringList paths;
    for (const Screenshot* shot : shots)
        paths << shot->filePath();
    return paths;
}

void leaveSelectionMode()
{
    AppState::shared().setIsSelecting(false);
    AppState::shared().setSelection({});
}

// Sets one flag on every record; a record whose save fails keeps its old flag (the service puts it
// back) and the others still change. Returns the last failure.
template <typename SetFlag>
std::optional<QuilloryError> setEach(const std::vector<Screenshot*>& shots, SetFlag setFlag)
{
    std::optional<QuilloryError> failure;
    for (Screenshot* shot : shots) {
        // Only QuilloryError is caught; another exception would end the loop with the remaining
        // records unchanged.
        try {
            setFlag(*shot);
        } catch (const QuilloryError& error) {
            failure = error;
        }
    }
    return failure;
}

void reportFailure(const std::optional<QuilloryError>& failure)
{
    if (failure)
        AppState::shared().flash(QStringLiteral("Couldn't save: ") + failure->description());
}

} // namespace

// The window is the parent and so owns this object, which in turn owns the actions.
SelectionActions::SelectionActions(SectionFilterModel& sectionModel, QWidget& window)
    : QObject(&window), m_sectionModel(sectionModel), m_window(window),
      m_restore(makeAction(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Restore"),
                           &SelectionActions::restore)),
      m_delete(makeAction(QStringLiteral("trash.slash"), QStringLiteral("Delete Permanently"),
                          &SelectionActions::deletePermanently)),
      m_share(makeAction(QStringLiteral("square.and.arrow.up"), QStringLiteral("Share"),
                         &SelectionActions::share)),
      m_copy(makeAction(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"), &SelectionActions::copy)),
      m_favorite(
          makeAction(QStringLiteral("star"), QStringLiteral("Favorite"), &SelectionActions::toggleFavorites)),
      m_trash(makeAction(QStringLiteral("trash"), QStringLiteral("Move to Trash"),
                         &SelectionActions::moveToTrash))
{
    AppState& state = AppState::shared();
    connect(&state, &AppState::selectionChanged, this, &SelectionActions::update);
    connect(&state, &AppState::sectionChanged, this, &SelectionActions::update);
    connect(&m_sectionModel, &QAbstractItemModel::rowsInserted, this, &SelectionActions::update);
    connect(&m_sectionModel, &QAbstractItemModel::rowsRemoved, this, &SelectionActions::update);
    connect(&m_sectionModel, &QAbstractItemModel::dataChanged, this, &SelectionActions::selectedRowsChanged);
    connect(&m_sectionModel, &QAbstractItemModel::modelReset, this, &SelectionActions::update);
    connect(&m_sectionModel, &QAbstractItemModel::layoutChanged, this, &SelectionActions::update);
    // No signal has arrived yet, so the first state is set here.
    update();
}

QAction* SelectionActions::makeAction(const QString& symbol, const QString& title,
                                      void (SelectionActions::*slot)())
{
    auto* action = new QAction(SymbolIcon::icon(symbol), title, this);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

QList<QAction*> SelectionActions::actions() const
{
    return {m_restore, m_delete, m_share, m_copy, m_favorite, m_trash};
}

// Returns records in the section's order, not in the order of selection. Selected ids without a
// row in this section are left out, and if two rows share a selected id both are returned. The
// pointers are meant for immediate use.
std::vector<Screenshot*> SelectionActions::selectedShots() const
{
    const QSet<QUuid> selection = AppState::shared().selection();
    std::vector<Screenshot*> shots;
    if (selection.isEmpty())
        return shots;
    for (int row = 0; row < m_sectionModel.rowCount(); ++row) {
        Screenshot* shot = ScreenshotListModel::screenshot(m_sectionModel.index(row, 0));
        if (shot && selection.contains(shot->id()))
            shots.push_back(shot);
    }
    return shots;
}

// The empty case is tested apart because all_of is true for an empty range: with nothing selected
// the action should read "Favorite".
bool SelectionActions::allFavorite(const std::vector<Screenshot*>& shots) const
{
    return !shots.empty() &&
           std::all_of(shots.begin(), shots.end(), [](const Screenshot* shot) { return shot->isFavorite(); });
}

// A thumbnail, or a record not selected, changes nothing the actions show.
void SelectionActions::selectedRowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                           const QList<int>& roles)
{
    // Only a list naming this role alone is skipped; an empty list means that anything may have
    // changed.
    if (roles == QList<int>{ScreenshotListModel::ThumbnailRole})
        return;
    const QSet<QUuid> selection = AppState::shared().selection();
    for (int row = topLeft.row(); row <= bottomRight.row() && !selection.isEmpty(); ++row) {
        const Screenshot* shot = ScreenshotListModel::screenshot(m_sectionModel.index(row, 0));
        if (shot && selection.contains(shot->id())) {
            // One selected row is enough, since update reads the whole selection again.
            update();
            return;
        }
    }
}

void SelectionActions::update()
{
    const std::vector<Screenshot*> shots = selectedShots();
    const bool inTrash = m_sectionModel.section() == LibrarySection::Trash;
    for (QAction* action : actions()) {
        action->setEnabled(!shots.empty());
        // Restore and Delete Permanently show only in the Trash, the other four only outside it.
        // For Share the left side is false, so it is visible when inTrash is false.
        action->setVisible((action == m_restore || action == m_delete) == inTrash);
    }
    const bool favorites = allFavorite(shots);
    m_favorite->setText(favorites ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite"));
    m_favorite->setIcon(SymbolIcon::icon(favorites ? QStringLiteral("star.slash") : QStringLiteral("star")));
}

void SelectionActions::restore()
{
    // The records are collected before the first change: a restored record may leave the section
    // during the loop, which would shift the rows of a walk over the model.
    const std::vector<Screenshot*> shots = selectedShots();
    if (shots.empty())
        return;
    const auto failure = setEach(shots, [](Screenshot& shot) { LibraryService::setTrashed(shot, false); });
    // The selection is dropped even when some saves failed; the message about the last failure
    // follows.
    leaveSelectionMode();
    reportFailure(failure);
}

// Deletes nothing itself and leaves the selection alone: leaveSelectionMode is handed to the
// confirmation as a callback.
void SelectionActions::deletePermanently()
{
    const std::vector<Screenshot*> shots = selectedShots();
    if (!shots.empty())
        PermanentDeletion::confirm(&m_window, shots, leaveSelectionMode);
}

void SelectionActions::share()
{
    const std::vector<Screenshot*> shots = selectedShots();
    if (shots.empty())
        return;
    // An earlier menu is closed before the pointer to it is replaced. WA_DeleteOnClose makes each
    // menu delete itself once closed.
    if (m_shareMenu)
        m_shareMenu->close();
    m_shareMenu = new ShareMenu(filePaths(shots), &m_window);
    m_shareMenu->setAttribute(Qt::WA_DeleteOnClose);
    m_shareMenu->popupFrom(*m_share);
}

void SelectionActions::copy()
{
    // The message follows the number the clipboard service returns, not the number selected; at 0
    // nothing is shown. The selection stays as it is.
    const int copied = ClipboardService::shared().copyFiles(filePaths(selectedShots()));
    if (copied == 1)
        AppState::shared().flash(QStringLiteral("Copied to clipboard"));
    else if (copied > 1)
        AppState::shared().flash(QStringLiteral("Copied %1 images").arg(copied));
}

void SelectionActions::toggleFavorites()
{
    const std::vector<Screenshot*> shots = selectedShots();
    // A mixed selection becomes all favorites first. With three records of which one is a
    // favorite, `favorite` is true and the other two change; pressed again, all three are
    // favorites and all are cleared.
    const bool favorite = !allFavorite(shots);
    std::vector<Screenshot*> changing;
    // Records that already have the wanted value are left out, so they are not saved needlessly.
    std::copy_if(shots.begin(), shots.end(), std::back_inserter(changing),
                 [favorite](const Screenshot* shot) { return shot->isFavorite() != favorite; });
    reportFailure(
        setEach(changing, [favorite](Screenshot& shot) { LibraryService::setFavorite(shot, favorite); }));
    // Refreshes the action's text and icon for the new flags, also after a failure left some
    // records as they were.
    update();
}

// Moves nothing itself: the ids are only put into AppState as the pending trash, and the selection
// is kept. With nothing selected, an earlier pending list is not overwritten.
void SelectionActions::moveToTrash()
{
    QList<QUuid> ids;
    for (const Screenshot* shot : selectedShots())
        ids << shot->id();
    if (!ids.isEmpty())
        AppState::shared().setPendingTrash(ids);
}
