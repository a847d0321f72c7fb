#pragma once

// The content of the main window: the library's sidebar beside the detail column, which shows the
// grid of the current section or the editor page of the open screenshot, under the permission
// banner while the permission to read the screen is missing; a toolbar with the capture buttons and
// "Add" (while selecting in the grid, the selection actions), the detail's title and its actions;
// the import of images dropped anywhere on it, the toast and the move-to-trash confirmation.
//
// It takes part in the window's lifecycle: every time it is shown it installs the application's way
// to bring the window forward, and it asks for onboarding until the user has completed it. The
// window drops its content when it closes (leavePage() first) and makes a fresh one for the next
// show. GUI thread only.

#include <QPointer>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class DropOverlay;
class EditorPane;
class EditorSession;
class LibraryGridView;
class PermissionBanner;
class QAction;
class QSplitter;
class QStackedWidget;
class QToolBar;
class Screenshot;
class ScreenshotListModel;
class SectionFilterModel;
class SelectionActions;
class SidebarView;
class ThumbnailCache;
class TitleBlock;
class ToastView;
class TrashConfirmation;

class MainWindowView final : public QWidget
{
    Q_OBJECT

public:
    // The window's, its menu bar included.
    static constexpr QSize minimumSize{980, 620};

    explicit MainWindowView(QWidget* parent = nullptr);
    ~MainWindowView() override;

    // Leaves the open editor page, saving what it holds; the grid shows afterwards.
    void leavePage();
    // Leaves the open editor page once what it holds is saved: `done` runs with true then, at once
    // when there is no page. When the save fails the page stays, the selection goes back to it and
    // the user is asked to try again, to discard the changes (either then leaves for what was
    // selected, and `done` runs with true once the page is left) or to go on editing (`done` runs
    // with false). A call while the page is being left waits for the same outcome.
    void leavePageWhenSaved(std::function<void(bool left)> done);

    QToolBar& toolBar() const { return *m_toolBar; }
    LibraryGridView& grid() const { return *m_grid; }
    TitleBlock& titleBlock() const { return *m_titleBlock; }
    TrashConfirmation& trashConfirmation() const { return *m_trash; }
    SelectionActions& selectionActions() const { return *m_selectionActions; }
    // What the detail column shows now: the grid or the open page.
    QWidget* detail() const;
    EditorPane* page() const;
    EditorSession* session() const;

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* makeDetailColumn();
    void makeToolBar();
    void keepToolBarHeight();
    void addCaptureButtons();
    void addSelectionActions();
    void followPermission();
    void followSelection();
    void scheduleSelectionCheck();
    Screenshot* selectedRecord() const;
    void showDetail(Screenshot* selected);
    void openPage(Screenshot& screenshot);
    void removePage(void (EditorPane::*leave)());
    void saveAndLeave();
    void askAboutFailedSave();
    // Runs what waited for the page to be left; after a failed save that was left all the same, goes
    // to what was selected then.
    void endLeaving(bool left);
    void updateToolBar();
    void updateTitle();

    ThumbnailCache* m_thumbnails;
    ScreenshotListModel* m_screenshots;
    SectionFilterModel* m_sectionModel;
    QSplitter* m_split = nullptr;
    QToolBar* m_toolBar = nullptr;
    QList<QAction*> m_leadingActions;
    // The selection actions' own tool bar, in the leading place while selecting in the grid.
    QAction* m_selectionBar = nullptr;
    SelectionActions* m_selectionActions = nullptr;
    TitleBlock* m_titleBlock = nullptr;
    PermissionBanner* m_banner = nullptr;
    QVariantAnimation m_bannerSlide;
    QStackedWidget* m_detail = nullptr;
    LibraryGridView* m_grid = nullptr;
    // The open screenshot's page and the record it was opened for; none while the grid shows.
    QPointer<EditorPane> m_page;
    QPointer<Screenshot> m_pageRecord;
    QPointer<EditorSession> m_session;
    // While the page's session saves before the page is left, and while the user is asked about a
    // save that failed: selection changes wait meanwhile.
    bool m_leaving = false;
    // What waits for the page to be left, told whether it was.
    std::vector<std::function<void(bool left)>> m_whenLeft;
    // Leaving the page failed: what was selected then, to go to once it is left after all.
    struct FailedLeave
    {
        std::optional<QUuid> intendedSelection;
    };
    std::optional<FailedLeave> m_failedLeave;
    QToolBar* m_pageActions = nullptr;
    // The detail's own actions at the toolbar's trailing end: one small tool bar per detail.
    QStackedWidget* m_trailing = nullptr;
    QToolBar* m_gridActions = nullptr;
    DropOverlay* m_dropOverlay = nullptr;
    ToastView* m_toast = nullptr;
    TrashConfirmation* m_trash = nullptr;
    bool m_selectionCheckScheduled = false;
};
