/*
 * Builds the window's content: a tool bar above a splitter that holds the sidebar and a stack
 * showing either the library grid or one editor page. The selected ID in AppState decides which:
 * changes of selection, section or rows lead to followSelection, which looks up the record and
 * opens its page, leaving an older page first. Leaving waits for the session's save, asks the user
 * when that fails, and then tells the waiting callers how it ended. The page, its record and its
 * session are set together in openPage and cleared together in removePage.
 */
#include "MainWindowView.h"

#include "Tarnel/App/DropOverlay.h"
#include "Tarnel/App/MainWindowSheets.h"
#include "Tarnel/App/PermissionBanner.h"
#include "Tarnel/App/QuitGuard.h"
#include "Tarnel/App/ScreenPermission.h"
#include "Tarnel/App/TitleBlock.h"
#include "Tarnel/App/ToastView.h"
#include "Tarnel/App/TrashConfirmation.h"
#include "Tarnel/Capture/CaptureCoordinator.h"
#include "Tarnel/Editor/EditorPane.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Library/LibraryGridView.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/SectionFilterModel.h"
#include "Tarnel/Library/SelectionActions.h"
#include "Tarnel/Library/ShareMenu.h"
#include "Tarnel/Library/SidebarView.h"
#include "Tarnel/Library/ThumbnailCache.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Platform/WaylandSession.h"
#include "Tarnel/Platform/WindowActivation.h"
#include "Tarnel/Shared/AddImageKey.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/BoolSetting.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Shared/SaveFailureQuestion.h"
#include "Tarnel/Storage/ImageImporter.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int sidebarMinimumWidth = 200;
constexpr int sidebarWidth = 230;
constexpr int sidebarMaximumWidth = 300;

// The capture's title, with the keys that press it now where some do.
QString captureToolTip(CaptureMode mode)
{
    const QString keys = HotkeyManager::shared().binding(hotkeyId(mode));
    return keys.isEmpty() ? title(mode) : title(mode) + QStringLiteral(" (") + keys + QStringLiteral(")");
}

// Judged by the kind of data alone: a URL is not opened during the drag, so one that names no
// image is accepted here too.
bool isImport(const QMimeData* data)
{
    return data && (data->hasUrls() || data->hasImage());
}

} // namespace

// The list model's initialiser reads m_thumbnails and the cache must exist by then, so it has to
// be declared first: members are initialised in the order of their declaration.
MainWindowView::MainWindowView(QWidget* parent)
    : QWidget(parent), m_thumbnails(new ThumbnailCache(64 * 1024 * 1024, this)),
      m_screenshots(new ScreenshotListModel(ScreenshotStore::shared().mainContext(), *m_thumbnails, this)),
      m_sectionModel(new SectionFilterModel(AppState::shared().section(), this))
{
    setAcceptDrops(true);
    m_sectionModel->setSourceModel(m_screenshots);

    m_split = new QSplitter(Qt::Horizontal);
    m_split->setChildrenCollapsible(false);
    auto* sidebar = new SidebarView(*m_screenshots);
    sidebar->setMinimumWidth(sidebarMinimumWidth);
    sidebar->setMaximumWidth(sidebarMaximumWidth);
    m_split->addWidget(sidebar);
    m_split->addWidget(makeDetailColumn());
    // Only the detail column (index 1) stretches, so width gained by the window goes to it and not
    // to the sidebar.
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({sidebarWidth, minimumSize.width() - sidebarWidth});

    // Comes after makeDetailColumn, since the tool bar takes its actions and search field from the
    // grid made there.
    makeToolBar();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolBar);
    column->addWidget(m_split, 1);

    m_dropOverlay = new DropOverlay(*this);
    m_toast = new ToastView(*this);
    m_trash = new TrashConfirmation(*this, *m_screenshots);
    new MainWindowSheets(*this);

    AppState& state = AppState::shared();
    connect(&state, &AppState::selectedIDChanged, this, &MainWindowView::followSelection);
    // The grid moves the section model on the same signal: the record is looked up once it has.
    connect(&state, &AppState::sectionChanged, this, &MainWindowView::scheduleSelectionCheck);
    connect(&state, &AppState::isSelectingChanged, this, &MainWindowView::updateToolBar);
    // The selected record can enter or leave the section's rows while the selected ID stays the
    // same, so changes of rows are followed as well.
    for (const auto rowsChanged : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_sectionModel, rowsChanged, this, &MainWindowView::scheduleSelectionCheck);
    connect(m_sectionModel, &QAbstractItemModel::modelReset, this, &MainWindowView::scheduleSelectionCheck);
    connect(m_sectionModel, &QAbstractItemModel::layoutChanged, this,
            &MainWindowView::scheduleSelectionCheck);
    connect(&QuitGuard::shared(), &QuitGuard::leavePage, this, [this] {
        // Announced before the leaving starts: with no page open the callback below runs at once,
        // inside leavePageWhenSaved.
        QuitGuard::shared().waitForPage();
        leavePageWhenSaved([](bool left) {
            if (left)
                QuitGuard::shared().pageLeft();
            else
                QuitGuard::shared().keepRunning();
        });
    });
    // The content is made anew after each close, so a record may already be selected; its page
    // then opens without waiting for a signal.
    followSelection();
}

MainWindowView::~MainWindowView()
{
    // The views go before the models they show, which were made first.
    if (EditorPane* open = m_page) {
        // leavePage empties m_page, hence the copy in `open`, through which the page is deleted
        // while the models and the cache it was given still exist.
        leavePage();
        delete open;
    }
    delete m_split;
}

// The banner stands above the stack in one layout. Its slide animates the banner's maximum height,
// so the grid or page below moves with it.
QWidget* MainWindowView::makeDetailColumn()
{
    auto* detailColumn = new QWidget;
    auto* column = new QVBoxLayout(detailColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_banner = new PermissionBanner(ScreenPermission::shared(), WaylandSession::desktopAsksFirst());
    column->addWidget(m_banner);
    m_detail = new QStackedWidget;
    m_grid = new LibraryGridView(*m_sectionModel, *m_thumbnails);
    m_detail->addWidget(m_grid);
    column->addWidget(m_detail, 1);

    m_bannerSlide.setDuration(250);
    m_bannerSlide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_bannerSlide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& height) { m_banner->setMaximumHeight(height.toInt()); });
    // Hidden only when a slide has ended at 0; one that ended at the full height leaves the banner
    // in place.
    connect(&m_bannerSlide, &QVariantAnimation::finished, this, [this] {
        if (m_bannerSlide.endValue().toInt() == 0)
            m_banner->hide();
    });
    connect(&ScreenPermission::shared(), &ScreenPermission::grantedChanged, this,
            &MainWindowView::followPermission);
    m_banner->setVisible(!ScreenPermission::shared().granted());
    return detailColumn;
}

void MainWindowView::followPermission()
{
    const bool granted = ScreenPermission::shared().granted();
    m_bannerSlide.stop();
    // Starts at the height the banner has now, so a change in mid-slide turns back from there:
    // granted when 20 px are showing, it runs from 20 to 0.
    m_bannerSlide.setStartValue(m_banner->isVisible() ? m_banner->height() : 0);
    m_bannerSlide.setEndValue(granted ? 0 : m_banner->sizeHint().height());
    if (!granted) {
        // Squeezed to nothing before it shows, so it does not flash at full height ahead of the
        // first step. The start value above has to be read before this.
        m_banner->setMaximumHeight(0);
        m_banner->show();
    }
    m_bannerSlide.start();
}

// Parts are added in the order they stand: capture buttons, selection actions, title, a spacer
// that pushes the rest to the far end, and a stack that shows the actions of the grid or of the
// open page.
void MainWindowView::makeToolBar()
{
    m_toolBar = new QToolBar;
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addCaptureButtons();
    addSelectionActions();

    m_titleBlock = new TitleBlock;
    m_toolBar->addWidget(m_titleBlock);
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);

    m_gridActions = new QToolBar;
    m_gridActions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_gridActions->addActions(m_grid->toolbarActions());
    m_gridActions->addWidget(m_grid->searchField());
    // A drop on the search field imports, as anywhere else in the window.
    m_grid->searchField()->setAcceptDrops(false);
    m_trailing = new QStackedWidget;
    m_trailing->addWidget(m_gridActions);
    m_toolBar->addWidget(m_trailing);
    connect(m_grid, &LibraryGridView::headerChanged, this, &MainWindowView::updateTitle);
    // Measures the finished bar, so it runs last, and before updateToolBar first hides either set
    // of leading buttons.
    keepToolBarHeight();
}

// The toolbar holds buttons of its own or small tool bars of buttons (the selection actions, the
// grid's and the page's actions), which stand taller by their own margins: it always takes the
// height of the tallest, so the content below never moves when the buttons change.
void MainWindowView::keepToolBarHeight()
{
    const int margin = m_toolBar->style()->pixelMetric(QStyle::PM_ToolBarItemMargin) +
                       m_toolBar->style()->pixelMetric(QStyle::PM_ToolBarFrameWidth);
    const QWidget* selectionBar = m_toolBar->widgetForAction(m_selectionBar);
    // The nested bar needs its own height plus the margin above and below: with a hint of 40 and a
    // margin of 4 it needs 48, which wins over a tool bar hint of 44.
    m_toolBar->setFixedHeight(
        std::max(m_toolBar->sizeHint().height(), selectionBar->sizeHint().height() + 2 * margin));
}

void MainWindowView::addCaptureButtons()
{
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        QAction* capture = m_toolBar->addAction(SymbolIcon::icon(symbol(mode)), shortTitle(mode),
                                                [mode] { CaptureCoordinator::shared().start(mode); });
        // Run once now and again at each change of the bindings. The action is the connection's
        // context, so the captured pointer is not used after the action is gone.
        const auto showBinding = [capture, mode] { capture->setToolTip(captureToolTip(mode)); };
        showBinding();
        connect(&HotkeyManager::shared(), &HotkeyManager::bindingsChanged, capture, showBinding);
        m_leadingActions << capture;
    }
    QAction* add = m_toolBar->addAction(SymbolIcon::icon(QStringLiteral("plus")), QStringLiteral("Add"),
                                        [] { AppState::shared().setShowImport(true); });
    add->setToolTip(QStringLiteral("Add an image (%1), or drop or paste one anywhere")
                        .arg(QKeySequence(addImageKey).toString(QKeySequence::NativeText)));
    m_leadingActions << add;
}

void MainWindowView::addSelectionActions()
{
    m_selectionActions = new SelectionActions(*m_sectionModel, *this);
    auto* bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addActions(m_selectionActions->actions());
    // The returned action is kept because a widget inside a tool bar is shown and hidden through
    // its action, not through the widget itself.
    m_selectionBar = m_toolBar->addWidget(bar);
}

QWidget* MainWindowView::detail() const
{
    return m_detail->currentWidget();
}

EditorPane* MainWindowView::page() const
{
    return m_page;
}

EditorSession* MainWindowView::session() const
{
    return m_session;
}

// Folds a burst of model signals into one check on a later turn of the event loop, when the models
// have settled: five rows removed one by one in the same turn lead to a single lookup.
void MainWindowView::scheduleSelectionCheck()
{
    if (m_selectionCheckScheduled)
        return;
    m_selectionCheckScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Lowered before the check, so that changes the check itself causes can schedule another.
        m_selectionCheckScheduled = false;
        followSelection();
    });
}

Screenshot* MainWindowView::selectedRecord() const
{
    const std::optional<QUuid> id = AppState::shared().selectedID();
    if (!id)
        return nullptr;
    // Searches the section's rows and not the whole library: a selected record outside the current
    // section yields null, and showDetail then leaves its page.
    for (int row = 0; row < m_sectionModel->rowCount(); ++row) {
        Screenshot* screenshot = ScreenshotListModel::screenshot(m_sectionModel->index(row, 0));
        if (screenshot && screenshot->id() == *id)
            return screenshot;
    }
    return nullptr;
}

void MainWindowView::followSelection()
{
    showDetail(selectedRecord());
}

void MainWindowView::showDetail(Screenshot* selected)
{
    // Selection changes that arrive while a page is being left are not acted on here; the callback
    // below reads the selection afresh afterwards.
    if (m_leaving)
        return;
    // The same record keeps its page and session; another one gets a fresh page once the page's
    // edits are saved.
    if (m_page && (!selected || selected != m_pageRecord)) {
        // The callback takes the selection of that moment and not `selected`: if A is being saved
        // to make way for B and the user picks C meanwhile, C opens.
        leavePageWhenSaved([this](bool left) {
            if (left)
                followSelection();
        });
        return;
    }
    if (selected && !m_page)
        openPage(*selected);
    updateToolBar();
    updateTitle();
}

void MainWindowView::openPage(Screenshot& screenshot)
{
    // The search belongs to the grid the page replaces: the grid comes back unfiltered.
    m_grid->searchField()->clear();
    m_session = new EditorSession(screenshot, EditorSession::Loading::InBackground);
    m_session->setAutosaveEnabled(true);
    m_page = new EditorPane(screenshot, *m_session, *m_sectionModel, *m_thumbnails);
    m_pageRecord = &screenshot;
    // The grid stays in the stack behind the page, so leaving only has to switch back to it.
    m_detail->addWidget(m_page);
    m_detail->setCurrentWidget(m_page);
    m_pageActions = new QToolBar;
    m_pageActions->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pageActions->addActions(m_page->toolbarActions());
    m_trailing->addWidget(m_pageActions);
    m_trailing->setCurrentWidget(m_pageActions);
    connect(m_page, &EditorPane::titleChanged, this, &MainWindowView::updateTitle);
    connect(m_page, &EditorPane::subtitleChanged, this, &MainWindowView::updateTitle);
}

// Does not wait to learn whether the edits could be saved; leavePageWhenSaved is the way for
// callers that must know.
void MainWindowView::leavePage()
{
    removePage(&EditorPane::leave);
}

// `leave` is the page's method that either keeps or discards its edits. Both stacks go back to the
// grid first, so neither shows a widget that is about to go. m_page is emptied before the method
// runs, so anything it sets off finds no page to leave a second time.
void MainWindowView::removePage(void (EditorPane::*leave)())
{
    if (!m_page)
        return;
    m_detail->setCurrentWidget(m_grid);
    m_grid->setFocus();
    m_trailing->setCurrentWidget(m_gridActions);
    delete m_pageActions;
    m_pageActions = nullptr;
    // The page deletes itself once it has handed its edits to the session.
    (std::exchange(m_page, nullptr)->*leave)();
    m_pageRecord = nullptr;
    m_session = nullptr;
    updateToolBar();
    updateTitle();
}

// `done` learns whether the page was left. With no page it is called before this returns;
// otherwise endLeaving calls it. Requests made during a leaving join it: a quit that comes while a
// selection change is still saving gets the same answer.
void MainWindowView::leavePageWhenSaved(std::function<void(bool left)> done)
{
    if (!m_page) {
        done(true);
        return;
    }
    m_whenLeft.push_back(std::move(done));
    // Only the first caller finds the flag down and starts the save.
    if (!std::exchange(m_leaving, true))
        saveAndLeave();
}

void MainWindowView::saveAndLeave()
{
    m_session->flushPendingSave([view = QPointer(this)] {
        if (!view)
            return;
        // The page may have been left another way during the save, which clears m_session.
        // leavePage then does nothing, and the waiting callers still get their answer.
        if (view->m_session && view->m_session->saveFailure()) {
            view->askAboutFailedSave();
            return;
        }
        view->leavePage();
        view->endLeaving(true);
    });
}

void MainWindowView::askAboutFailedSave()
{
    AppState& state = AppState::shared();
    const QUuid pageID = m_pageRecord->id();
    // Asked again after trying again, the page is what is selected: the first choice still holds.
    if (!m_failedLeave)
        m_failedLeave = FailedLeave{state.selectedID() == pageID ? std::nullopt : state.selectedID()};
    // The selection returns to the page in question. If A fails to save on the way to B, B is
    // remembered and A is selected while the question is open; m_leaving keeps showDetail from
    // reacting. If A itself was selected, as when quitting, no selection is remembered, which
    // means the grid.
    state.setSelectedID(pageID);
    SaveFailureQuestion::ask(window(), m_session->saveFailure()->description(),
                             [view = QPointer(this)](SaveFailureQuestion::Answer answer) {
                                 if (!view)
                                     return;
                                 switch (answer) {
                                 case SaveFailureQuestion::Answer::TryAgain:
                                     // The leaving goes on: m_leaving, the remembered selection
                                     // and the waiting callbacks all stay as they are for the next
                                     // attempt.
                                     view->saveAndLeave();
                                     break;
                                 case SaveFailureQuestion::Answer::DiscardChanges:
                                     view->removePage(&EditorPane::leaveDiscarding);
                                     view->endLeaving(true);
                                     break;
                                 case SaveFailureQuestion::Answer::KeepEditing:
                                     // The page stays open and selected, and the selection
                                     // remembered for afterwards is dropped.
                                     view->endLeaving(false);
                                     break;
                                 }
                             });
}

void MainWindowView::endLeaving(bool left)
{
    // Lowered first, because followSelection and the callbacks may reach showDetail, which does
    // nothing while it is set.
    m_leaving = false;
    const std::optional<FailedLeave> failed = std::exchange(m_failedLeave, std::nullopt);
    // Only a leaving that succeeded after a failed save has a selection to put back, since the
    // question had moved it to the page.
    if (left && failed) {
        AppState::shared().setSelectedID(failed->intendedSelection);
        followSelection();
    }
    // The list is taken out before it is walked, so a callback that starts another leaving adds to
    // a new list and not to this one.
    for (const std::function<void(bool)>& done : std::exchange(m_whenLeft, {}))
        done(left);
}

void MainWindowView::updateToolBar()
{
    // In selection mode the grid's selection actions take the leading place.
    const bool selectingInGrid = AppState::shared().isSelecting() && detail() == m_grid;
    // An open page keeps these buttons even in selection mode, since detail() is then the page and
    // not the grid.
    for (QAction* action : std::as_const(m_leadingActions))
        action->setVisible(!selectingInGrid);
    m_selectionBar->setVisible(selectingInGrid);
}

void MainWindowView::updateTitle()
{
    // The grid's headerChanged also leads here, so the page is asked first: a change in the grid
    // behind it does not replace the page's title.
    if (m_page) {
        m_titleBlock->setTexts(m_page->title(), m_page->subtitle());
        window()->setWindowTitle(m_page->title());
    } else {
        m_titleBlock->setTexts(m_grid->title(), m_grid->subtitle());
        window()->setWindowTitle(QStringLiteral("Quillory"));
    }
}

void MainWindowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window's keys (Ctrl+A, Ctrl+V) work at once: the search field takes the keyboard only
    // when the user goes there.
    if (detail() == m_grid)
        m_grid->setFocus();
    // The window outlives its content, which it makes anew for the next show.
    AppState::shared().setOpenMainWindow([window = QPointer(window())] {
        if (window)
            Backends::windowActivation().bringForward(*window);
    });
    // The sheets' event filter has already seen this Show event, so a flag raised here reaches
    // them through its own signal.
    if (!boolSetting(QStringLiteral("hasCompletedOnboarding"), false))
        AppState::shared().setShowOnboarding(true);
}

void MainWindowView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!isImport(event->mimeData()))
        return;
    event->acceptProposedAction();
    m_dropOverlay->show();
    m_dropOverlay->raise();
    // Raised after the overlay, so a toast stays readable above it.
    m_toast->raise();
}

void MainWindowView::dragMoveEvent(QDragMoveEvent* event)
{
    if (isImport(event->mimeData()))
        event->acceptProposedAction();
}

void MainWindowView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropOverlay->hide();
}

void MainWindowView::dropEvent(QDropEvent* event)
{
    // A drop ends the drag without a leave event, so the overlay is hidden here as well.
    m_dropOverlay->hide();
    event->acceptProposedAction();
    // The callback uses only AppState and nothing of this view, so it does not depend on the
    // content still being open.
    ImageImporter::load(*event->mimeData(),
                        [](std::vector<QImage> images) { AppState::shared().importImages(images); });
}
