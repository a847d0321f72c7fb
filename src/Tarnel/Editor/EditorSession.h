#pragma once

// The model of one screenshot open in an editor: the unedited base image, the ordered annotation
// layers with their undo history, the look, and the tool, colour and width for new marks, beside
// the baseline that tells unsaved changes. The session alone owns the layers: the canvas proposes
// whole new arrays, and each array that differs from the current undo state becomes one undo step.
// The look has no history.
//
// Changes save themselves when autosave is on: 1.5 s after the last change, never while a text
// field is open or a drag is in progress, rendered and written on the library's save thread, one
// save of the session at a time. The quick editor leaves autosave off and saves when the user
// confirms.
//
// The look is shown live: the preview (layers and look) on the Beautify tab, the backdrop (the look
// alone, which the canvas draws its layers over) on the Annotate tab. Requests of one event-loop
// turn are merged, renders run in the background at most 1600 pixels on the longer side, and one
// runs at a time with at most one more to follow.
//
// GUI thread only. The setter of each observed field notifies only a real change (images by
// identity, layers element by element, the look by value); the undo stack notifies on every
// mutation. A field's follow-up runs after every assignment, changed or not.
//
// A host that is done with its session calls closeWhenSaved() rather than deleting it. A session
// must never be deleted directly while it saves, since flushes waiting for that save would then
// never run, nor inside one of its own signals: isSavingChanged, for one, is emitted while the
// session goes on working.

#include "QuilloryCore/Annotation/AnnotationTool.h"
#include "QuilloryCore/Annotation/AnyAnnotationLayer.h"
#include "QuilloryCore/Annotation/UndoStack.h"
#include "QuilloryCore/Look/BeautifyOptions.h"
#include "QuilloryCore/QuilloryError.h"
#include "QuilloryCore/RGBA.h"
#include "QuilloryCore/RawEnum.h"
#include "Tarnel/Editor/EditorMemory.h"
#include "Tarnel/Editor/StandardColors.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/SavedEdit.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

class EditorSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QImage> baseImage READ baseImage NOTIFY baseImageChanged)
    Q_PROPERTY(EditorSession::Layers layers READ layers WRITE setLayers NOTIFY layersChanged)
    Q_PROPERTY(std::optional<QImage> preview READ preview NOTIFY previewChanged)
    Q_PROPERTY(std::optional<QImage> backdrop READ backdrop NOTIFY backdropChanged)
    Q_PROPERTY(BeautifyOptions beautify READ beautify WRITE setBeautify NOTIFY beautifyChanged)
    Q_PROPERTY(EditorSession::InspectorTab tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(AnnotationTool tool READ tool WRITE setTool NOTIFY toolChanged)
    Q_PROPERTY(RGBA color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(bool isEditingText READ isEditingText WRITE setIsEditingText NOTIFY isEditingTextChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    using Layers = std::vector<AnyAnnotationLayer>;

    // The inspector's two tabs; the raw values are the segments' labels.
    enum class InspectorTab
    {
        Annotate,
        Beautify,
    };
    Q_ENUM(InspectorTab)

    // How a new session loads its screenshot: at once, or on a worker while it shows as loading (a
    // large picture or edit document takes seconds to decode).
    enum class Loading
    {
        AtOnce,
        InBackground,
    };

    explicit EditorSession(Screenshot& screenshot, QObject* parent = nullptr)
        : EditorSession(screenshot, Loading::AtOnce, parent)
    {}
    EditorSession(Screenshot& screenshot, Loading loading, QObject* parent = nullptr);
    // A session over what loadedState() read beforehand for this screenshot, so that a host can
    // read it off the GUI thread while it prepares its window.
    EditorSession(Screenshot& screenshot, LibraryService::EditState loaded, QObject* parent = nullptr);

    // What a session of the screenshot whose record these are loads; from any thread. `picture`: as
    // LibraryService::openForEditing() takes it.
    static LibraryService::EditState loadedState(const Screenshot::Fields& fields, const QImage& picture = QImage());

    // The record being edited; null once the library has deleted it.
    Screenshot* screenshot() const { return m_screenshot; }

    // The unedited pixels: the kept original of an edited screenshot, else the picture file; none
    // when neither can be read. Held as a drawable bitmap (Platform.h), one pixel per unit.
    const std::optional<QImage>& baseImage() const { return m_baseImage; }
    // What renders, saves and the canvas draw: the base image itself, so that the renderer's caches
    // keyed by its identity keep hitting whoever draws it.
    const std::optional<QImage>& baseBitmap() const { return m_baseImage; }

    // The base image with its layers under the look, front effects included, for the Beautify tab.
    // It keeps its last render until a newer one arrives; none with the plain look.
    const std::optional<QImage>& preview() const { return m_preview; }
    // The look alone, without layers and front effects, for under the canvas on the Annotate tab.
    // None with the plain look; a look that crops or turns the shot renders none and leaves the
    // last one in place.
    const std::optional<QImage>& backdrop() const { return m_backdrop; }

    // Draws previews and backdrops on a worker: ImageCompositor::composite unless replaced, which
    // tests do to make renders fail. A render that throws leaves both images as they are.
    using PreviewRender =
        std::function<QImage(const QImage& base, const QSizeF& size, const Layers& layers,
                             const BeautifyOptions& look, double maxPixelSide, bool frontEffects)>;
    void setPreviewRender(PreviewRender render) { m_previewRender = std::move(render); }

    // The history of `layers`; its current state always equals them.
    const UndoStack<Layers>& undoStack() const { return m_undoStack; }

    // The committed annotations, bottom first. An array that differs from the current undo state
    // becomes a new undo step, which discards the redo future.
    const Layers& layers() const { return m_layers; }
    void setLayers(const Layers& layers);

    const BeautifyOptions& beautify() const { return m_beautify; }
    void setBeautify(const BeautifyOptions& beautify);

    InspectorTab tab() const { return m_tab; }
    void setTab(InspectorTab tab);

    // Choosing another tool commits an open text field; choosing the text tool then opens a new
    // empty text at the canvas centre. Choosing the current tool again does nothing.
    AnnotationTool tool() const { return m_tool; }
    void setTool(AnnotationTool tool);

    // The colour for new marks, exact as layers hold it. Choosing one while a text layer is
    // selected and no text field is open recolours that layer too, as one undo step.
    const RGBA& color() const { return m_color; }
    void setColor(const RGBA& color);

    // The width setting for new marks.
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);

    // A text field is open on the canvas.
    bool isEditingText() const { return m_isEditingText; }
    void setIsEditingText(bool editing);

    // A drag is in progress on the canvas: it holds the autosave back, and its end schedules one.
    bool isInteracting() const { return m_isInteracting; }
    void setIsInteracting(bool interacting);

    // Whether changes schedule an autosave; off until the editor that wants it turns it on.
    void setAutosaveEnabled(bool enabled) { m_autosaveEnabled = enabled; }

    // A background save of this session is running.
    bool isSaving() const { return m_isSaving; }
    // The record's edit time after this session's last successful save, to tell its own saves
    // from edits saved elsewhere.
    std::optional<QDateTime> lastSavedAt() const { return m_lastSavedAt; }

    // The layers or the look differ from those last loaded or saved. Not observed on its own: it
    // changes with `layers` and `beautify`, and after a background save with `isSaving`.
    bool isDirty() const;
    // Why the last background save failed, while the changes it held are still unsaved; none once
    // a save succeeded, the screenshot was loaded again or nothing is unsaved any more.
    std::optional<QuilloryError> saveFailure() const;

    // Reads the screenshot again: the kept original with the saved layers and look when it was
    // edited and those side files can be read, else the picture file with no layers and the plain
    // look. The loaded layers become the only undo state and, with the look, the baseline of
    // isDirty. Never fails.
    void load();
    // The same on a worker: until it arrives the session has no base image, no layers and the plain
    // look, and nothing is saved. A load started after it wins.
    void loadInBackground();
    bool isLoading() const { return m_isLoading; }

    void undo();
    void redo();

    // The canvas tells which text layer it has selected (none for nothing); a selected text shows
    // its colour as the current one, so the next colour choice recolours it.
    void textSelectionChanged(const std::optional<TextLayer>& selected);

    // Installed by the canvas, which they hold weakly: commits its open text field, and opens a new
    // empty text at its centre for editing.
    void setEndTextEditing(std::function<void()> action) { m_endTextEditing = std::move(action); }
    void setInsertTextAtCenter(std::function<void()> action) { m_insertTextAtCenter = std::move(action); }
    // Opens a new empty text at the canvas centre, when a canvas is installed.
    void insertTextAtCenter();

    // Saves what is unsaved now, for leaving the editor or sharing: drops the pending autosave,
    // commits an open text field, waits for a running save, then saves in the background even
    // while a drag is in progress. `done` runs once that save has ended, also when there was
    // nothing to save. A failure is shown as a toast, as an autosave's is.
    void flushPendingSave(std::function<void()> done = {});
    // For a host that is done with the session: detaches it from its parent, flushes what is
    // unsaved, and deletes it once that flush has ended. Flushes asked for before still end first.
    void closeWhenSaved();
    // For a host that throws the edits away: detaches it from its parent and from the canvas,
    // ignores layers proposed after it, saves nothing, and deletes it once no save of it runs.
    void closeDiscarding();

    // The edited image at full size with an open text field committed first: the base image itself
    // without layers and with the plain look. None without a base image.
    std::optional<QImage> rendered();
    // Saves unsaved changes at once on the GUI thread. Throws QuilloryError; the baseline then stays.
    void save();
    // Renders, saves when there are unsaved changes, then copies the image to the clipboard and
    // returns it. A failed save throws and copies nothing; without a base image nothing happens.
    // The clipboard offers the PNG the save wrote, or one made for it, beside the image.
    std::optional<QImage> saveAndCopy();
    // Copies the edited image to the clipboard without saving; false when there is none.
    bool copy();

Q_SIGNALS:
    void baseImageChanged();
    void previewChanged();
    void backdropChanged();
    void undoStackChanged();
    void layersChanged();
    void beautifyChanged();
    void tabChanged();
    void toolChanged();
    void colorChanged();
    void lineWidthChanged();
    void isEditingTextChanged();
    void isSavingChanged();
    void isLoadingChanged();

private:
    // What load() read becomes the session's state and baseline.
    void applyLoaded(LibraryService::EditState state);
    // Everything but the load.
    struct Unloaded
    {
    };
    EditorSession(Screenshot& screenshot, Unloaded, QObject* parent);
    void setIsLoading(bool loading);
    void updateImage(std::optional<QImage>& field, std::optional<QImage> image,
                     void (EditorSession::*changed)());
    void setBaseImage(QImage image);
    void updateColor(const RGBA& color);
    // After the undo stack has stepped: the layers follow its current state.
    void showUndoState();
    void endTextEditing();

    // Asks for a render of what the tab shows, once per event-loop turn; without a base image or
    // with the plain look it clears both images at once.
    void refreshPreview();
    void clearPreviews();
    void startPreviewRender();
    void applyRender(const std::optional<QImage>& image, bool forPreview, const BeautifyOptions& look,
                     quint64 clearings);

    void scheduleAutosave();
    // Starts a background save of the unsaved changes; `done` runs when it has ended, or at once
    // when there is nothing to save. Without `force`, an open text field or a drag holds it back.
    void autosaveNow(bool force, std::function<void()> done = {});
    // A save that was not applied, or began before the latest load(), leaves the baseline alone:
    // what it wrote has gone (a revert, a deletion, an edit saved elsewhere).
    void backgroundSaveEnded(const Layers& layers, const BeautifyOptions& beautify, quint64 loads,
                             const LibraryService::SaveOutcome& outcome);
    void setIsSaving(bool saving);
    void runWaitingFlushes();
    void markSaved(const Layers& layers, const BeautifyOptions& beautify);
    void learnSavedFiles(const std::optional<SavedEdit>& files);
    // Returns the PNG it wrote.
    QByteArray saveImage(const QImage& image);
    void offerOnClipboard(const QImage& image, QByteArray png = {});

    // First, so that it is let go of after everything else.
    EditorMemory::Hold m_memory;
    QPointer<Screenshot> m_screenshot;
    std::optional<QImage> m_baseImage;
    std::optional<QImage> m_preview;
    std::optional<QImage> m_backdrop;
    // The look that `m_backdrop` shows.
    std::optional<BeautifyOptions> m_backdropOptions;
    bool m_previewScheduled = false;
    bool m_renderInFlight = false;
    // Requests arrived during the running render: one more follows it.
    bool m_renderAgain = false;
    PreviewRender m_previewRender;
    // Counts the clearings of both images, so that a render started before one is dropped.
    quint64 m_previewClearings = 0;
    // Counts the loads, so that a save started before one leaves the baseline alone.
    quint64 m_loads = 0;
    UndoStack<Layers> m_undoStack;
    Layers m_layers;
    BeautifyOptions m_beautify;
    InspectorTab m_tab = InspectorTab::Annotate;
    AnnotationTool m_tool = AnnotationTool::Arrow;
    RGBA m_color = StandardColors::red;
    double m_lineWidth = 4;
    bool m_isEditingText = false;
    bool m_isInteracting = false;
    bool m_isSaving = false;
    bool m_isLoading = false;
    std::optional<QDateTime> m_lastSavedAt;
    bool m_autosaveEnabled = false;
    // The error of the last background save, until one succeeds or the screenshot is loaded again.
    std::optional<QuilloryError> m_saveError;
    // Set by closeDiscarding(): nothing more is taken in or saved.
    bool m_discarded = false;
    // Single-shot, named "autosaveTimer"; every schedule restarts it.
    QTimer m_autosaveTimer;
    // What flushes that found a save running run once the save after it has ended.
    std::vector<std::function<void()>> m_flushesWaiting;
    std::optional<QUuid> m_selectedTextID;
    std::function<void()> m_endTextEditing;
    std::function<void()> m_insertTextAtCenter;
    // The baseline of isDirty.
    Layers m_savedLayers;
    BeautifyOptions m_savedBeautify;
    // What the edit files hold, as the last load read them or a save wrote them: the next save
    // carries their unknown layer entries over and keeps an unchanged background file.
    std::optional<SavedEdit> m_savedFiles;
};

QUILLORY_RAW_ENUM(EditorSession::InspectorTab, std::pair{EditorSession::InspectorTab::Annotate, "Annotate"},
                  std::pair{EditorSession::InspectorTab::Beautify, "Beautify"});
