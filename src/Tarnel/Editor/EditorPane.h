#pragma once

// The main window's page for one open screenshot: the canvas host over a line and the filmstrip of
// the section's screenshots, beside the inspector column; the window's title (the file name) and
// subtitle (the save state, else the picture's size); and eight commands for the window's toolbar:
// back to the library, undo, redo, favourite, copy, share, move to the trash, and show or hide the
// inspector.
//
// The main window makes the session (autosave on) and hands it over; the page never deletes it.
// Before the main window removes the page, and when the window closes, it calls leave(): the
// session saves what is unsaved and then goes, and so does the page. Share waits for the pending
// save and then offers the picture file itself. A save of the screenshot made elsewhere (the quick
// editor) reloads the session, unless the page has unsaved work, which its next save writes over
// that edit. A record deleted while the page shows it leaves the page inert until the main window
// removes it; nothing is saved then.
//
// The commands' keys are ordinary window shortcuts, attached only while no text field is open on the
// canvas, so that the keys reach the field. The page writes the application state itself: the
// Library command clears the open screenshot, Move to Trash asks for the main window's confirmation,
// and toasts go to the main window's toast line. GUI thread only.

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <utility>
#include <vector>

class EditorCanvas;
class EditorInspector;
class EditorSession;
class FilmstripView;
class QAbstractItemModel;
class QAction;
class QSplitter;
class Screenshot;
class ShareMenu;
class ThumbnailCache;

class EditorPane final : public QWidget
{
    Q_OBJECT

public:
    // `sectionModel` lists the current section's records for the filmstrip (SectionFilterModel); it
    // and `thumbnails` must outlive the page.
    EditorPane(Screenshot& screenshot, EditorSession& session, QAbstractItemModel& sectionModel,
               ThumbnailCache& thumbnails, QWidget* parent = nullptr);

    // The window's title and subtitle.
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }

    // The commands in toolbar order: Library, Undo, Redo, Favorite, Copy, Share, Move to Trash,
    // Tools. They belong to the page; the main window places them.
    QList<QAction*> toolbarActions() const;

    // Saves what is unsaved through the session, which deletes itself once that save has ended, and
    // deletes the page later. Call once, before the page is removed.
    void leave();
    // As leave(), throwing the unsaved edits away.
    void leaveDiscarding();

    EditorCanvas& canvasHost() const { return *m_canvasHost; }
    FilmstripView& filmstrip() const { return *m_filmstrip; }
    EditorInspector& inspector() const { return *m_inspector; }
    QSplitter& splitter() const { return *m_splitter; }
    // The share menu while it is open.
    ShareMenu* shareMenu() const { return m_shareMenu; }

Q_SIGNALS:
    void titleChanged();
    void subtitleChanged();

private:
    QWidget* makeEditingColumn(QAbstractItemModel& sectionModel, ThumbnailCache& thumbnails);
    QAction* addCommand(const QString& text, const QString& symbol, void (EditorPane::*command)(),
                        const QKeySequence& key = {});
    void makeCommands();
    void connectSession();
    void connectScreenshot();

    void showTitle();
    void showSubtitle();
    void showFavorite();
    void showUndoState();
    void attachShortcuts();

    void backToLibrary();
    void undo();
    void redo();
    void toggleFavorite();
    void copy();
    void share();
    void presentShareMenu(const QString& path);
    void trash();
    void toggleInspector();
    void autosave();
    void reloadIfSavedElsewhere();

    QPointer<Screenshot> m_screenshot;
    const QUuid m_id;
    EditorSession& m_session;
    EditorCanvas* m_canvasHost = nullptr;
    FilmstripView* m_filmstrip = nullptr;
    EditorInspector* m_inspector = nullptr;
    QSplitter* m_splitter = nullptr;
    QString m_title;
    QString m_subtitle;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_favorite = nullptr;
    QAction* m_share = nullptr;
    QList<QAction*> m_commands;
    // Each command with a key, and that key.
    std::vector<std::pair<QAction*, QKeySequence>> m_shortcuts;
    QPointer<ShareMenu> m_shareMenu;
};
