/*
 * Builds the page and joins the screenshot's record, its editing session and the application
 * state. Commands hand their work to one of these or to a service; changes come back as signals
 * from the record and the session, and the title, subtitle and buttons are then written afresh
 * from the current state. The record can be deleted while the page is shown, so it is held by a
 * guarded pointer that the slots check. The session is a plain reference and must outlive the
 * page, which decides the order of deletion on leaving.
 */
#include "EditorPane.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Editor/EditorCanvas.h"
#include "Tarnel/Editor/EditorInspector.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Library/FilmstripView.h"
#include "Tarnel/Library/ShareMenu.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/ClipboardService.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int inspectorMinimumWidth = 230;
constexpr int inspectorInitialWidth = 260;
constexpr int inspectorMaximumWidth = 340;

// Returned without a parent; the layout it is added to gives it one.
QFrame* horizontalLine()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// A tooltip naming its command's key as the desktop writes it.
QString withKey(const QString& help, const QKeySequence& key)
{
    return help + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')');
}

// Named because each serves twice, as the shortcut and in the tooltip: copyKey gives "Copy image
// (Ctrl+Shift+C)" where the desktop writes keys that way.
const QKeySequence libraryKey(Qt::Key_Escape);
const QKeySequence copyKey(Qt::CTRL | Qt::SHIFT | Qt::Key_C);

} // namespace

EditorPane::EditorPane(Screenshot& screenshot, EditorSession& session, QAbstractItemModel& sectionModel,
                       ThumbnailCache& thumbnails, QWidget* parent)
    : QWidget(parent), m_screenshot(&screenshot), m_id(screenshot.id()), m_session(session)
{
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(makeEditingColumn(sectionModel, thumbnails));
    m_inspector = new EditorInspector(session, true);
    m_inspector->setMinimumWidth(inspectorMinimumWidth);
    m_inspector->setMaximumWidth(inspectorMaximumWidth);
    m_splitter->addWidget(m_inspector);
    // Width gained by the window goes to the editing column; the inspector keeps the width the
    // user gave it.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({QWIDGETSIZE_MAX, inspectorInitialWidth});

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    // The commands come before the connections, because the connected slots write to m_undo,
    // m_redo and m_favorite.
    makeCommands();
    connectSession();
    connectScreenshot();
    // Nobody can be connected to the page's signals yet, so its owner has to read title() and
    // subtitle() once itself.
    showTitle();
    showSubtitle();
}

QWidget* EditorPane::makeEditingColumn(QAbstractItemModel& sectionModel, ThumbnailCache& thumbnails)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_canvasHost = new EditorCanvas(m_session, true);
    layout->addWidget(m_canvasHost, 1);
    layout->addWidget(horizontalLine());
    m_filmstrip = new FilmstripView(sectionModel, thumbnails, m_id);
    layout->addWidget(m_filmstrip);
    return column;
}

// The order of the calls is the order in the toolbar. The key is only noted here and
// attachShortcuts() puts it on the action; a key set directly would stay active during text
// editing.
QAction* EditorPane::addCommand(const QString& text, const QString& symbol, void (EditorPane::*command)(),
                                const QKeySequence& key)
{
    auto* action = new QAction(SymbolIcon::icon(symbol), text, this);
    connect(action, &QAction::triggered, this, command);
    // A window shortcut: the focused canvas still takes the keys it claims first.
    addAction(action);
    m_commands << action;
    if (!key.isEmpty())
        m_shortcuts.emplace_back(action, key);
    return action;
}

void EditorPane::makeCommands()
{
    addCommand(QStringLiteral("Library"), QStringLiteral("square.grid.2x2"), &EditorPane::backToLibrary,
               libraryKey)
        ->setToolTip(withKey(QStringLiteral("Back to library"), libraryKey));
    m_undo = addCommand(QStringLiteral("Undo"), QStringLiteral("arrow.uturn.backward"), &EditorPane::undo,
                        QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = addCommand(QStringLiteral("Redo"), QStringLiteral("arrow.uturn.forward"), &EditorPane::redo,
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    m_favorite = addCommand(QStringLiteral("Favorite"), QStringLiteral("star"), &EditorPane::toggleFavorite);
    addCommand(QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), &EditorPane::copy, copyKey)
        ->setToolTip(withKey(QStringLiteral("Copy image"), copyKey));
    m_share = addCommand(QStringLiteral("Share"), QStringLiteral("square.and.arrow.up"), &EditorPane::share);
    addCommand(QStringLiteral("Move to Trash"), QStringLiteral("trash"), &EditorPane::trash,
               QKeySequence(Qt::CTRL | Qt::Key_Delete));
    addCommand(QStringLiteral("Tools"), QStringLiteral("sidebar.right"), &EditorPane::toggleInspector);
    // The actions start enabled, with an empty star and no keys. These calls bring them in line
    // with a record and a session that may already have a state of their own.
    showFavorite();
    showUndoState();
    attachShortcuts();
}

void EditorPane::connectSession()
{
    // Unsaved changes have no signal of their own: they follow the layers, the look, the history and
    // the end of a save.
    for (auto changed : {&EditorSession::isSavingChanged, &EditorSession::layersChanged,
                         &EditorSession::beautifyChanged, &EditorSession::undoStackChanged})
        connect(&m_session, changed, this, &EditorPane::showSubtitle);
    connect(&m_session, &EditorSession::undoStackChanged, this, &EditorPane::showUndoState);
    connect(&m_session, &EditorSession::isEditingTextChanged, this, &EditorPane::attachShortcuts);
}

void EditorPane::connectScreenshot()
{
    Screenshot& screenshot = *m_screenshot;
    connect(&screenshot, &Screenshot::filePathChanged, this, &EditorPane::showTitle);
    connect(&screenshot, &Screenshot::originalWidthChanged, this, &EditorPane::showSubtitle);
    connect(&screenshot, &Screenshot::originalHeightChanged, this, &EditorPane::showSubtitle);
    connect(&screenshot, &Screenshot::isFavoriteChanged, this, &EditorPane::showFavorite);
    // Queued: a background save sets the edit time before the session learns that it saved it.
    connect(&screenshot, &Screenshot::editedAtChanged, this, &EditorPane::reloadIfSavedElsewhere,
            Qt::QueuedConnection);
}

QList<QAction*> EditorPane::toolbarActions() const
{
    return m_commands;
}

void EditorPane::leave()
{
    // The page goes first: the session's own deletion, posted by its flush, must come after the
    // widgets that show it. The flush itself commits an open text field through the canvas now.
    deleteLater();
    // With nothing to save, the flush ends within this call and posts the session's deletion at
    // once. In the reverse order the session would go first, while the page still refers to it.
    m_session.closeWhenSaved();
}

void EditorPane::leaveDiscarding()
{
    // Same order as in leave(), since without a running save the session posts its deletion at
    // once. A running save is allowed to end first, and an open text field is not committed.
    deleteLater();
    m_session.closeDiscarding();
}

void EditorPane::showTitle()
{
    // A deleted record leaves the last title standing, and a new path with the same file name
    // sends no signal.
    if (!m_screenshot || m_screenshot->fileName() == m_title)
        return;
    m_title = m_screenshot->fileName();
    Q_EMIT titleChanged();
}

void EditorPane::showSubtitle()
{
    if (!m_screenshot)
        return;
    // The session marks what it wrote as saved before it reports the end of the save. "Saving…"
    // therefore gives way directly to the size, such as "1920 × 1080", or to "Edited" when changes
    // were made meanwhile.
    QString subtitle;
    if (m_session.isSaving())
        subtitle = QStringLiteral("Saving…");
    else if (m_session.isDirty())
        subtitle = QStringLiteral("Edited");
    else
        subtitle = QString::number(m_screenshot->originalWidth()) + QStringLiteral(" × ") +
                   QString::number(m_screenshot->originalHeight());
    if (subtitle == m_subtitle)
        return;
    m_subtitle = subtitle;
    Q_EMIT subtitleChanged();
}

// toggleFavorite() leaves the button alone: the record's signal leads here, so a change made
// elsewhere shows as well.
void EditorPane::showFavorite()
{
    if (!m_screenshot)
        return;
    const bool favorite = m_screenshot->isFavorite();
    m_favorite->setIcon(SymbolIcon::icon(favorite ? QStringLiteral("star.fill") : QStringLiteral("star")));
    m_favorite->setToolTip(favorite ? QStringLiteral("Remove from favorites")
                                    : QStringLiteral("Add to favorites"));
}

void EditorPane::showUndoState()
{
    m_undo->setEnabled(m_session.undoStack().canUndo());
    m_redo->setEnabled(m_session.undoStack().canRedo());
}

void EditorPane::attachShortcuts()
{
    // An empty sequence takes the key off its action. Otherwise Escape in an open text field would
    // leave for the library, and Ctrl+Z would undo a layer change instead of typing.
    const bool attached = !m_session.isEditingText();
    for (const auto& [action, key] : m_shortcuts)
        action->setShortcut(attached ? key : QKeySequence());
}

void EditorPane::backToLibrary()
{
    // Commits an open text field and starts the save, or queues it behind a running one, without
    // waiting for its end. It comes before the selection is cleared, as that is the sign to close
    // this page.
    autosave();
    AppState::shared().setSelectedID(std::nullopt);
}

void EditorPane::undo()
{
    m_session.undo();
}

void EditorPane::redo()
{
    m_session.redo();
}

void EditorPane::toggleFavorite()
{
    if (!m_screenshot)
        return;
    try {
        LibraryService::toggleFavorite(*m_screenshot);
    } catch (const QuilloryError& error) {
        AppState::shared().flash(QStringLiteral("Couldn't save: ") + error.description());
    }
}

void EditorPane::copy()
{
    // A clean session with no open text field has its edited image in the picture file already:
    // copying the file's own bytes renders nothing here.
    const bool fileIsCurrent = m_screenshot && !m_session.isEditingText() && !m_session.isDirty();
    // If the file cannot be copied, the session renders the image instead, committing an open text
    // field first. The toast appears only when one of the two ways succeeded.
    if ((fileIsCurrent && ClipboardService::shared().copyPictureFile(m_screenshot->filePath())) ||
        m_session.copy())
        AppState::shared().flash(QStringLiteral("Copied to clipboard"));
}

void EditorPane::share()
{
    if (!m_screenshot)
        return;
    // The save rewrites this same file, which is then offered as it is on disk, also after a failed
    // save (the session shows that failure).
    m_session.flushPendingSave([page = QPointer<EditorPane>(this), path = m_screenshot->filePath()] {
        // Runs within the flush when nothing is unsaved, otherwise after the save, when the page
        // may be gone. The path was copied beforehand because the record may be gone by then too.
        if (page)
            page->presentShareMenu(path);
    });
}

void EditorPane::presentShareMenu(const QString& path)
{
    // Several clicks during one save each leave a callback waiting, so a menu may already be open.
    // A closed menu deletes itself, which clears m_shareMenu.
    if (m_shareMenu)
        m_shareMenu->close();
    m_shareMenu = new ShareMenu({path}, this);
    m_shareMenu->setAttribute(Qt::WA_DeleteOnClose);
    m_shareMenu->popupFrom(*m_share);
}

void EditorPane::trash()
{
    // The id kept since construction serves here, so no check of the record is needed.
    AppState::shared().setPendingTrash({m_id});
}

void EditorPane::toggleInspector()
{
    // isHidden() tells the inspector's own state, whereas isVisible() is also false while the
    // window around it is not shown.
    m_inspector->setVisible(m_inspector->isHidden());
}

void EditorPane::autosave()
{
    m_session.flushPendingSave();
}

void EditorPane::reloadIfSavedElsewhere()
{
    // The page's own save leaves the two times equal; unsaved work is never thrown away.
    if (!m_screenshot || m_screenshot->editedAt() == m_session.lastSavedAt() || m_session.isDirty())
        return;
    // Replaces the layers, the look and the undo history. For example, when the session last saved
    // at 10:05, its own save left the record at 10:05 and stops above; a quick editor's save at
    // 10:07 gets here if the page is clean.
    m_session.load();
}
