#pragma once

// The library's detail while no screenshot is open: the records of the section shown as a grid of
// cards, under the section's title and a count line, with a search field, a selection mode for
// acting on several screenshots and an empty state for each section. The main window places the
// title, subtitle, search field and toolbar actions; the grid keeps them current (headerChanged).
//
// The grid keeps the section model on AppState's section. Selection mode and the selection live in
// AppState, where the main window's selection actions read them; the grid enters and leaves
// selection mode, toggles cards, and prunes the selection to the section's records when it is made
// and whenever those change (SelectionRules). "Empty Trash" asks to delete every trashed record for
// good, those the search hides included. While the library's records are still being read, an
// empty section shows its (empty) cards rather than its empty state. GUI thread only.

#include "Tarnel/Capture/CaptureMode.h"
#include "Tarnel/Shared/HotkeyManager.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class CaptureInvitation;
class CardGrid;
class ContentUnavailableView;
class QAction;
class QLineEdit;
class QStackedWidget;
class SearchFilterModel;
class SectionFilterModel;
class ThumbnailCache;

class LibraryGridView final : public QWidget
{
    Q_OBJECT

public:
    using StartCapture = std::function<void(CaptureMode)>;

    // `sectionModel` must outlive the grid. The empty library's capture buttons call `startCapture`,
    // by default the capture coordinator's start(), and show the keys `hotkeys` has bound.
    LibraryGridView(SectionFilterModel& sectionModel, ThumbnailCache& thumbnails,
                    StartCapture startCapture = defaultStartCapture(),
                    HotkeyManager& hotkeys = HotkeyManager::shared(), QWidget* parent = nullptr);

    ~LibraryGridView() override;

    static StartCapture defaultStartCapture();

    // "All Screenshots", "Last 7 Days", "Favorites", "Trash".
    QString title() const;
    // "No Results for “" + the text + "”".
    static QString noResultsTitle(const QString& searchText);
    // The count line: "12 screenshots", "Select screenshots", "3 selected", or nothing.
    QString subtitle() const;
    // Made without a parent for the main window's toolbar; deleted with the grid.
    QLineEdit* searchField() const;
    // "Select", "Empty Trash", "Select All" (or "Deselect All") and "Done", in that order; only those
    // that apply are visible (and only those react to their keys).
    QList<QAction*> toolbarActions() const;
    // What the grid area shows now: the cards, the no-results view or the section's empty state.
    QWidget* content() const;
    CardGrid& cards() const { return *m_cards; }
    SearchFilterModel& searchModel() const { return *m_searchModel; }

Q_SIGNALS:
    void headerChanged();

protected:
    // Hands the keyboard on to the cards while they show.
    void focusInEvent(QFocusEvent* event) override;

private:
    void followSection();
    void followLoading();
    bool isLoading() const;
    void sectionRowsChanged();
    void scheduleRefresh();
    void refresh();
    void showContent();
    QWidget* contentToShow() const;
    void updateActions();
    bool allVisibleSelected() const;
    void toggleAllVisible();
    void cardClicked(const QModelIndex& index);
    void confirmEmptyTrash();

    SectionFilterModel& m_sectionModel;
    SearchFilterModel* m_searchModel;
    QPointer<QLineEdit> m_searchField;
    QStackedWidget* m_stack;
    CardGrid* m_cards;
    ContentUnavailableView* m_noResults;
    ContentUnavailableView* m_noFavorites;
    ContentUnavailableView* m_emptyTrash;
    ContentUnavailableView* m_adopting;
    CaptureInvitation* m_invitation;
    QAction* m_select;
    QAction* m_emptyTrashAction;
    QAction* m_selectAll;
    QAction* m_done;
    bool m_refreshScheduled = false;
    QMetaObject::Connection m_loading;
};
