#pragma once

// Opens and keeps the quick editor windows: one per screenshot, each with its own session (autosave
// off) over a blurred snapshot of the work area of the screen under the pointer. The library changes
// only through "Done & Copy" or "Save" in the question asked about unsaved edits on closing; every
// other close throws the edits away. Lives for the whole process and is never destroyed, so that no
// static outlives the application's widgets. GUI thread only.

#include "Tarnel/Shared/QuickEditor.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QUuid>
#include <functional>
#include <map>
#include <optional>

class EditorSession;
class QMessageBox;
class QScreen;
class QuickEditorWindow;
class QuilloryError;

class QuickEditorController final : public QObject, public QuickEditor
{
public:
    static QuickEditorController& shared();

    // Brings an open window forward, drops a request while that window is being prepared, else
    // prepares the backdrop and presents a new window.
    void open(Screenshot& screenshot, const QImage& picture) override;

    // Asks about each window with unsaved edits in turn, closing the clean ones; `proceed` is false
    // as soon as the user keeps one, or a save fails.
    void confirmQuit(std::function<void(bool proceed)> done);

    QuickEditorWindow* window(const QUuid& id) const;
    bool isOpening(const QUuid& id) const { return m_opening.contains(id); }
    int windowCount() const { return int(m_entries.size()); }

    // The part of a screen's picture under its work area, in the picture's own coordinates.
    static QRect backdropRect(const QScreen& screen);
    // Blurs a screen's picture cut to the rectangle; null when there is nothing to blur.
    static QImage blurredBackdrop(const QImage& frozen, const QRect& rect, qreal scale);

private:
    struct Entry
    {
        QPointer<QuickEditorWindow> window;
        QPointer<EditorSession> session;
        // The question or the error alert on the window.
        QPointer<QMessageBox> question;
        // Fading out: nothing more is asked.
        bool closing = false;
    };

    QuickEditorController() = default;

    // What the session and its window need, read from the screenshot.
    struct Prepared
    {
        std::optional<LibraryService::EditState> loaded;
        // The loaded shot scaled to about where the window will show it.
        QImage shownShot;
    };

    // Reads the screenshot (but for a `picture` known to be its file's) and scales it to about the
    // size a window shows it at, fitted into `shownArea` (points) on a screen of that pixel scale; on
    // a worker.
    static Prepared loadedShot(const Screenshot::Fields& fields, const QImage& picture, const QSizeF& shownArea,
                               qreal scale);
    // Makes the session (which reads the screenshot itself when nothing was loaded) and its window,
    // and shows the window once its buffer is ready and the backdrop made.
    void present(Screenshot& screenshot, QScreen* screen, Prepared prepared, QFuture<QImage> backdrop);
    void reveal(Screenshot& screenshot, QuickEditorWindow& window);
    void finish(const QUuid& id);
    void copy(const QUuid& id);
    void requestClose(const QUuid& id);
    bool shouldClose(const QUuid& id);
    // `answered` runs with whether the window went away (saved or discarded).
    void askToSave(const QUuid& id, std::function<void(bool closed)> answered = {});
    // Asks whether to try the failed save again, to discard the edits or to go on editing.
    void askAfterFailedSave(const QUuid& id, const QuilloryError& error);
    void fadeOutAndClose(const QUuid& id);
    void closed(const QUuid& id);
    void confirmNext(std::function<void(bool proceed)> done);

    std::map<QUuid, Entry> m_entries;
    QSet<QUuid> m_opening;
};
