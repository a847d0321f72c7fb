/*
 * Stacks a search filter on the section filter and picks the page to show from their two row
 * counts. Changes of the query, the rows, the loading or AppState all end in refresh(), which
 * hands the selection to the card painter, switches the page, updates the actions and emits
 * headerChanged(). Clicks and actions change only AppState, whose signals lead back to refresh().
 * Row changes of the section prune the selection at once, while those of the search are gathered
 * into one queued refresh.
 */
#include "LibraryGridView.h"

#include "Tarnel/Capture/CaptureCoordinator.h"
#include "Tarnel/Library/CaptureInvitation.h"
#include "Tarnel/Library/CardGrid.h"
#include "Tarnel/Library/LibraryCard.h"
#include "Tarnel/Library/PermanentDeletion.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/SearchFilterModel.h"
#include "Tarnel/Library/SectionFilterModel.h"
#include "Tarnel/Library/SelectionRules.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/ContentUnavailableView.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QAction>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Works on either filter model, because the record is read through the index's data and not by row
// number. Rows whose record is gone yield null and are left out.
QSet<QUuid> idsOf(const QAbstractItemModel& model)
{
    QSet<QUuid> ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (const Screenshot* record = ScreenshotListModel::screenshot(model.index(row, 0)))
            ids.insert(record->id());
    }
    return ids;
}

// The pointers are borrowed. PermanentDeletion::confirm() turns them into QPointers before it
// returns, so a record that dies while the question is open is skipped.
std::vector<Screenshot*> recordsOf(const QAbstractItemModel& model)
{
    std::vector<Screenshot*> records;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (Screenshot* record = ScreenshotListModel::screenshot(model.index(row, 0)))
            records.push_back(record);
    }
    return records;
}

// Calls `slot` whenever the model's rows may have changed.
void onRowsChanged(const QAbstractItemModel& model, QObject* context, const std::function<void()>& slot)
{
    // These two signals share one signature, so one list can hold both. dataChanged is not among
    // the signals followed: a change within a row does not count as a change of rows.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(&model, signal, context, slot);
    QObject::connect(&model, &QAbstractItemModel::modelReset, context, slot);
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, context, slot);
}

QAction* toolbarAction(const QString& title, QWidget* owner)
{
    auto* action = new QAction(title, owner);
    // Added to the grid so that its key works wherever the main window shows it.
    owner->addAction(action);
    return action;
}

} // namespace

// The order of the body matters: the search model has its source before the cards are built on it,
// and every page is in the stack before the first call that ends in refresh(), which uses them
// all.
LibraryGridView::LibraryGridView(SectionFilterModel& sectionModel, ThumbnailCache& thumbnails,
                                 StartCapture startCapture, HotkeyManager& hotkeys, QWidget* parent)
    : QWidget(parent), m_sectionModel(sectionModel), m_searchModel(new SearchFilterModel(this)),
      m_searchField(new QLineEdit), m_stack(new QStackedWidget(this)),
      m_noResults(new ContentUnavailableView(QString(), QStringLiteral("magnifyingglass"),
                                             QStringLiteral("Check the spelling or try a new search."),
                                             this)),
      m_noFavorites(new ContentUnavailableView(
          QStringLiteral("No favorites yet"), QStringLiteral("star"),
          QStringLiteral("Star a screenshot in the editor to keep it here."), this)),
      m_emptyTrash(new ContentUnavailableView(
          QStringLiteral("Trash is empty"), QStringLiteral("trash"),
          QStringLiteral("Screenshots you delete show up here until you empty the trash."), this)),
      m_adopting(new ContentUnavailableView(
          QStringLiteral("Adding your screenshots"), QStringLiteral("arrow.triangle.2.circlepath"),
          QStringLiteral("Pictures already in your screenshots folder appear here as they are added."),
          this)),
      m_invitation(new CaptureInvitation(std::move(startCapture), hotkeys, this)),
      m_select(toolbarAction(QStringLiteral("Select"), this)),
      m_emptyTrashAction(toolbarAction(QStringLiteral("Empty Trash"), this)),
      m_selectAll(toolbarAction(QStringLiteral("Select All"), this)),
      m_done(toolbarAction(QStringLiteral("Done"), this))
{
    SelectionRules::followSectionChanges();
    // The search sees only what the section lets through, so comparing the two row counts tells an
    // empty section from a query without matches.
    m_searchModel->setSourceModel(&m_sectionModel);
    m_cards = new CardGrid(*m_searchModel, thumbnails, this);

    m_searchField->setPlaceholderText(QStringLiteral("Search"));
    m_searchField->setClearButtonEnabled(true);
    // Files dropped on the field are images to import into the window, not text to search for.
    m_searchField->setAcceptDrops(false);
    // The direct refresh() is needed even when no row changes: going from one query without
    // matches to another signals no rows, yet the no-results title must show the new text.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchModel->setQuery(text);
        refresh();
    });

    m_select->setToolTip(QStringLiteral("Select several screenshots to share, copy or delete"));
    m_selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    m_done->setShortcut(QKeySequence(Qt::Key_Escape));
    AppState& state = AppState::shared();
    connect(m_select, &QAction::triggered, this, [&state] { state.setIsSelecting(true); });
    connect(m_selectAll, &QAction::triggered, this, &LibraryGridView::toggleAllVisible);
    connect(m_done, &QAction::triggered, this, [&state] {
        // Leaving the mode drops the selection too, so that the next round starts with nothing
        // chosen.
        state.setIsSelecting(false);
        state.setSelection({});
    });
    connect(m_emptyTrashAction, &QAction::triggered, this, &LibraryGridView::confirmEmptyTrash);

    for (QWidget* page : std::initializer_list<QWidget*>{m_cards, m_noResults, m_noFavorites, m_emptyTrash,
                                                         m_adopting, m_invitation})
        m_stack->addWidget(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    // The grid holds the keyboard itself while it shows no cards, so that the window's keys never
    // fall through to the search field.
    setFocusPolicy(Qt::ClickFocus);

    connect(m_cards, &QListView::clicked, this, &LibraryGridView::cardClicked);
    connect(&state, &AppState::sectionChanged, this, &LibraryGridView::followSection);
    connect(&state, &AppState::isSelectingChanged, this, &LibraryGridView::refresh);
    connect(&state, &AppState::selectionChanged, this, &LibraryGridView::refresh);
    connect(&state, &AppState::isAdoptingChanged, this, &LibraryGridView::refresh);
    // Runs at once, unlike the search's handler below, so that the selection does not keep ids of
    // departed records until the event loop turns.
    onRowsChanged(m_sectionModel, this, [this] { sectionRowsChanged(); });
    // A new query signals every range of rows it hides or shows: the grid looks once afterwards.
    onRowsChanged(*m_searchModel, this, [this] { scheduleRefresh(); });
    connect(&m_sectionModel, &QAbstractProxyModel::sourceModelChanged, this, &LibraryGridView::followLoading);
    // The signals report only later changes, so the present state is taken over by hand. The
    // section is set before sectionRowsChanged() prunes; otherwise the pruning would go by the
    // rows of the section the model had before.
    followLoading();
    followSection();
    sectionRowsChanged();
}

// The field lives as long as the grid, wherever the main window has put it.
LibraryGridView::~LibraryGridView()
{
    // The pointer is a QPointer: if the window that took the field in has already deleted it, this
    // deletes null, which does nothing.
    delete m_searchField;
}

LibraryGridView::StartCapture LibraryGridView::defaultStartCapture()
{
    // The coordinator is looked up when a capture starts, not when the grid is made.
    return [](CaptureMode mode) { CaptureCoordinator::shared().start(mode); };
}

QString LibraryGridView::title() const
{
    // The leading :: reaches the free function; without it the name would mean this method.
    return ::title(m_sectionModel.section());
}

QString LibraryGridView::noResultsTitle(const QString& searchText)
{
    return QStringLiteral("No Results for “") + searchText + QStringLiteral("”");
}

QString LibraryGridView::subtitle() const
{
    const AppState& state = AppState::shared();
    if (state.isSelecting()) {
        // Counts the whole selection in AppState, whether or not the search shows those cards.
        const qsizetype selected = state.selection().size();
        return selected == 0 ? QStringLiteral("Select screenshots")
                             : QString::number(selected) + QStringLiteral(" selected");
    }
    // Counts the section's rows, not the search's: with 12 records and a query that matches 3, the
    // line still says "12 screenshots".
    const int count = m_sectionModel.rowCount();
    if (count == 0)
        return QString();
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" screenshot") : QStringLiteral(" screenshots"));
}

QLineEdit* LibraryGridView::searchField() const
{
    return m_searchField;
}

QList<QAction*> LibraryGridView::toolbarActions() const
{
    return {m_select, m_emptyTrashAction, m_selectAll, m_done};
}

QWidget* LibraryGridView::content() const
{
    return m_stack->currentWidget();
}

void LibraryGridView::followSection()
{
    m_sectionModel.setSection(AppState::shared().section());
    // Switching between two empty sections changes no rows, but the title and the empty state
    // differ, so the refresh cannot be left to the row signals.
    refresh();
}

void LibraryGridView::followLoading()
{
    // Lets go of the former source, so that a replaced list no longer refreshes the grid. On the
    // first call the connection is empty and disconnecting it has no effect.
    disconnect(m_loading);
    if (const auto* list = qobject_cast<const ScreenshotListModel*>(m_sectionModel.sourceModel()))
        m_loading = connect(list, &ScreenshotListModel::loadingFinished, this, &LibraryGridView::refresh);
    refresh();
}

bool LibraryGridView::isLoading() const
{
    // A source of another type, or none, counts as fully loaded.
    const auto* list = qobject_cast<const ScreenshotListModel*>(m_sectionModel.sourceModel());
    return list && list->isLoading();
}

void LibraryGridView::sectionRowsChanged()
{
    // Pruning comes first, so that the refresh counts and paints no id that has left the section.
    SelectionRules::pruneTo(m_sectionModel);
    refresh();
}

void LibraryGridView::scheduleRefresh()
{
    // Sets the flag and tells whether it was set already: of twenty signals from one query, the
    // first queues a refresh and nineteen return here.
    if (std::exchange(m_refreshScheduled, true))
        return;
    // With the grid as context, the queued call is dropped if the grid is deleted before it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before refreshing, so that a change signalled during the refresh can queue
            // another one.
            m_refreshScheduled = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void LibraryGridView::refresh()
{
    const AppState& state = AppState::shared();
    // The card painter works from its own copies of the mode and the selection, and its setters
    // repaint nothing, hence the update of the viewport.
    m_cards->card().setSelecting(state.isSelecting());
    m_cards->card().setSelectedIDs(state.selection());
    m_cards->viewport()->update();
    m_noResults->setTitle(noResultsTitle(m_searchModel->query()));
    showContent();
    updateActions();
    // Comes last, so that listeners reading subtitle(), content() or the actions find them up to
    // date.
    Q_EMIT headerChanged();
}

void LibraryGridView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The original reason is passed on, so the cards can still tell a click from the Tab key.
    if (content() == m_cards)
        m_cards->setFocus(event->reason());
}

void LibraryGridView::showContent()
{
    // Read before the switch: hiding the page that has the focus makes Qt move the focus away, and
    // the answer would be lost.
    const bool hadFocus = hasFocus() || m_cards->hasFocus();
    m_stack->setCurrentWidget(contentToShow());
    // Only focus the grid or its cards held is moved. When typing in the search field hides the
    // last card, the field keeps the keyboard.
    if (hadFocus)
        (content() == m_cards ? static_cast<QWidget*>(m_cards) : this)->setFocus();
}

QWidget* LibraryGridView::contentToShow() const
{
    // With 12 records in the section and no match, this is the no-results page, but while records
    // are still being read it stays with the cards, since a match may yet arrive.
    if (m_sectionModel.rowCount() > 0)
        return m_searchModel->rowCount() > 0 || isLoading() ? static_cast<QWidget*>(m_cards) : m_noResults;
    if (isLoading())
        return m_cards;
    switch (m_sectionModel.section()) {
    case LibrarySection::Favorites:
        return m_noFavorites;
    case LibrarySection::Trash:
        return m_emptyTrash;
    case LibrarySection::All:
    case LibrarySection::Recent:
        break;
    }
    // Never "Take your first screenshot" while the pictures of the folder are on their way.
    return AppState::shared().isAdopting() ? static_cast<QWidget*>(m_adopting) : m_invitation;
}

void LibraryGridView::updateActions()
{
    const bool selecting = AppState::shared().isSelecting();
    const bool hasRecords = m_sectionModel.rowCount() > 0;
    // Goes by the section's rows, so a query that hides every card does not take these actions
    // away.
    m_select->setVisible(!selecting && hasRecords);
    m_emptyTrashAction->setVisible(!selecting && hasRecords &&
                                   m_sectionModel.section() == LibrarySection::Trash);
    m_selectAll->setVisible(selecting);
    // The text is worked out only while it can be seen, as allVisibleSelected() walks all the rows
    // of the search.
    if (selecting)
        m_selectAll->setText(allVisibleSelected() ? QStringLiteral("Deselect All")
                                                  : QStringLiteral("Select All"));
    m_done->setVisible(selecting);
}

bool LibraryGridView::allVisibleSelected() const
{
    const QSet<QUuid> visible = idsOf(*m_searchModel);
    // The test is for a superset: {A, B, C} selected with A and B visible counts as all. An empty
    // set is contained in any other, so without the first condition a search without matches would
    // offer "Deselect All".
    return !visible.isEmpty() && AppState::shared().selection().contains(visible);
}

void LibraryGridView::toggleAllVisible()
{
    // Replaces the selection instead of adding to it: with C selected but hidden and A and B
    // visible, the result is A and B. A second call then clears everything.
    AppState::shared().setSelection(allVisibleSelected() ? QSet<QUuid>() : idsOf(*m_searchModel));
}

void LibraryGridView::cardClicked(const QModelIndex& index)
{
    const Screenshot* record = ScreenshotListModel::screenshot(index);
    if (!record)
        return;
    AppState& state = AppState::shared();
    // Outside selection mode a click names the one record to open and leaves the selection alone.
    if (!state.isSelecting()) {
        state.setSelectedID(record->id());
        return;
    }
    QSet<QUuid> selection = state.selection();
    // remove() reports whether the id was there, so a single call drops a chosen card or shows
    // that it has to be added. The change is made on a copy, and setSelection() publishes it.
    if (!selection.remove(record->id()))
        selection.insert(record->id());
    state.setSelection(selection);
}

void LibraryGridView::confirmEmptyTrash()
{
    // Checked here as well as in the action's visibility, so that however this is triggered,
    // records outside the trash are not offered for permanent deletion.
    if (m_sectionModel.section() == LibrarySection::Trash)
        PermanentDeletion::confirm(window(), recordsOf(m_sectionModel));
}
