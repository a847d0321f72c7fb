#include "EditorSession.h"

#include "QuilloryCore/Image/Platform.h"
#include "QuilloryCore/Render/ImageCompositor.h"
#include "Tarnel/Editor/WorkerResult.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/PropertyChange.h"
#include "Tarnel/Storage/ClipboardService.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto autosaveDelay = 1500ms;
constexpr double previewMaxPixelSide = 1600;

// Images are the same when they are copies of one image: comparing pixels would cost a full pass
// over a large picture on every load.
bool sameImage(const std::optional<QImage>& a, const std::optional<QImage>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->cacheKey() == b->cacheKey();
}

// The saved edit of the screenshot, else its picture file with no layers and the plain look.
LibraryService::EditState editStateOf(const Screenshot* screenshot)
{
    return screenshot ? LibraryService::openForEditing(*screenshot) : LibraryService::EditState{};
}

} // namespace

EditorSession::EditorSession(Screenshot& screenshot, Loading loading, QObject* parent)
    : EditorSession(screenshot, Unloaded{}, parent)
{
    if (loading == Loading::InBackground)
        loadInBackground();
    else
        load();
}

EditorSession::EditorSession(Screenshot& screenshot, LibraryService::EditState loaded, QObject* parent)
    : EditorSession(screenshot, Unloaded{}, parent)
{
    ++m_loads;
    applyLoaded(std::move(loaded));
}

EditorSession::EditorSession(Screenshot& screenshot, Unloaded, QObject* parent)
    : QObject(parent), m_screenshot(&screenshot),
      m_previewRender([](const QImage& base, const QSizeF& size, const Layers& layers,
                         const BeautifyOptions& look, double maxPixelSide, bool frontEffects) {
          return ImageCompositor::composite(base, size, layers, look, maxPixelSide, frontEffects);
      }),
      m_autosaveTimer(this)
{
    m_autosaveTimer.setObjectName(QStringLiteral("autosaveTimer"));
    m_autosaveTimer.setSingleShot(true);
    connect(&m_autosaveTimer, &QTimer::timeout, this, [this] { autosaveNow(false); });
}

LibraryService::EditState EditorSession::loadedState(const Screenshot::Fields& fields, const QImage& picture)
{
    const Screenshot detached(fields);
    LibraryService::EditState state = LibraryService::openForEditing(detached, picture);
    Platform::convertForDrawing(state.original);
    return state;
}

void EditorSession::updateImage(std::optional<QImage>& field, std::optional<QImage> image,
                                void (EditorSession::*changed)())
{
    if (sameImage(field, image))
        return;
    field = std::move(image);
    Q_EMIT(this->*changed)();
}

// Converted where it lies: a converted copy of a 5K picture would cost a fresh buffer on the GUI
// thread.
void EditorSession::setBaseImage(QImage image)
{
    const bool drawable = Platform::convertForDrawing(image);
    updateImage(m_baseImage, drawable ? std::optional(std::move(image)) : std::nullopt,
                &EditorSession::baseImageChanged);
}

void EditorSession::setLayers(const Layers& layers)
{
    if (m_discarded)
        return;
    PropertyChange::set(*this, m_layers, layers, &EditorSession::layersChanged);
    if (const Layers* current = m_undoStack.current(); !current || *current != m_layers) {
        m_undoStack.push(m_layers);
        Q_EMIT undoStackChanged();
    }
    scheduleAutosave();
    refreshPreview();
}

void EditorSession::setBeautify(const BeautifyOptions& beautify)
{
    PropertyChange::set(*this, m_beautify, beautify, &EditorSession::beautifyChanged);
    refreshPreview();
    scheduleAutosave();
}

void EditorSession::setTab(InspectorTab tab)
{
    PropertyChange::set(*this, m_tab, tab, &EditorSession::tabChanged);
    refreshPreview();
}

void EditorSession::setTool(AnnotationTool tool)
{
    if (tool == m_tool)
        return;
    m_tool = tool;
    Q_EMIT toolChanged();
    endTextEditing();
    if (tool == AnnotationTool::Text)
        insertTextAtCenter();
}

void EditorSession::setColor(const RGBA& color)
{
    updateColor(color);
    if (m_isEditingText || !m_selectedTextID)
        return;
    Layers recoloured = m_layers;
    for (AnyAnnotationLayer& layer : recoloured) {
        if (TextLayer* text = layer.text(); text && text->id() == *m_selectedTextID)
            text->color = color;
    }
    setLayers(recoloured);
}

void EditorSession::updateColor(const RGBA& color)
{
    PropertyChange::set(*this, m_color, color, &EditorSession::colorChanged);
}

void EditorSession::setLineWidth(double width)
{
    PropertyChange::set(*this, m_lineWidth, width, &EditorSession::lineWidthChanged);
}

void EditorSession::setIsEditingText(bool editing)
{
    PropertyChange::set(*this, m_isEditingText, editing, &EditorSession::isEditingTextChanged);
    if (!editing)
        scheduleAutosave();
}

void EditorSession::setIsInteracting(bool interacting)
{
    m_isInteracting = interacting;
    if (interacting)
        m_autosaveTimer.stop();
    else
        scheduleAutosave();
}

bool EditorSession::isDirty() const
{
    return m_layers != m_savedLayers || m_beautify != m_savedBeautify;
}

std::optional<QuilloryError> EditorSession::saveFailure() const
{
    return isDirty() ? m_saveError : std::nullopt;
}

void EditorSession::load()
{
    ++m_loads;
    setIsLoading(false);
    applyLoaded(editStateOf(m_screenshot));
}

// The record is copied for the worker, which reads it without touching the library's own.
void EditorSession::loadInBackground()
{
    const quint64 load = ++m_loads;
    setIsLoading(true);
    std::optional<Screenshot::Fields> fields;
    if (m_screenshot)
        fields = m_screenshot->fields();
    auto* watcher = new QFutureWatcher<LibraryService::EditState>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, load] {
        watcher->deleteLater();
        if (load != m_loads)
            return;
        std::optional<LibraryService::EditState> state = workerResult(*watcher, "Loading the screenshot");
        setIsLoading(false);
        applyLoaded(state ? std::move(*state) : LibraryService::EditState{});
    });
    watcher->setFuture(QtConcurrent::run([fields = std::move(fields)] {
        return fields ? loadedState(*fields) : LibraryService::EditState{};
    }));
}

void EditorSession::setIsLoading(bool loading)
{
    PropertyChange::set(*this, m_isLoading, loading, &EditorSession::isLoadingChanged);
}

void EditorSession::applyLoaded(LibraryService::EditState state)
{
    m_saveError.reset();
    // The files were repaired for this load: what the record learns of it is no edit from elsewhere.
    if (state.repaired && m_screenshot) {
        LibraryService::applyRepair(*m_screenshot, *state.repaired);
        m_lastSavedAt = m_screenshot->editedAt();
    }
    setBaseImage(std::move(state.original));
    m_savedLayers = std::move(state.layers);
    m_savedBeautify = std::move(state.beautify);
    m_savedFiles = std::move(state.files);
    m_undoStack = {};
    m_undoStack.push(m_savedLayers);
    Q_EMIT undoStackChanged();
    setLayers(m_savedLayers);
    setBeautify(m_savedBeautify);
    // What was loaded is the baseline: an autosave the steps above or earlier changes scheduled
    // would find nothing to save.
    m_autosaveTimer.stop();
    clearPreviews();
    refreshPreview();
}

void EditorSession::undo()
{
    m_undoStack.undo();
    showUndoState();
}

void EditorSession::redo()
{
    m_undoStack.redo();
    showUndoState();
}

void EditorSession::showUndoState()
{
    Q_EMIT undoStackChanged();
    setLayers(m_undoStack.current() ? *m_undoStack.current() : Layers());
}

void EditorSession::textSelectionChanged(const std::optional<TextLayer>& selected)
{
    m_selectedTextID = selected ? std::optional(selected->id()) : std::nullopt;
    if (selected)
        updateColor(selected->color);
}

void EditorSession::insertTextAtCenter()
{
    if (m_insertTextAtCenter)
        m_insertTextAtCenter();
}

void EditorSession::endTextEditing()
{
    if (m_endTextEditing)
        m_endTextEditing();
}

void EditorSession::refreshPreview()
{
    if (!m_baseImage || m_beautify.isIdentity()) {
        clearPreviews();
        return;
    }
    if (std::exchange(m_previewScheduled, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_previewScheduled = false;
            startPreviewRender();
        },
        Qt::QueuedConnection);
}

void EditorSession::clearPreviews()
{
    updateImage(m_preview, std::nullopt, &EditorSession::previewChanged);
    updateImage(m_backdrop, std::nullopt, &EditorSession::backdropChanged);
    m_backdropOptions.reset();
    ++m_previewClearings;
}

void EditorSession::startPreviewRender()
{
    if (!m_baseImage || m_beautify.isIdentity())
        return;
    const bool forPreview = m_tab == InspectorTab::Beautify;
    // The canvas draws the layers itself over the backdrop, so only a new look needs one; a look
    // that crops or turns the shot cannot sit under the canvas at all.
    if (!forPreview && (m_backdropOptions == m_beautify || m_beautify.transformsShot()))
        return;
    if (m_renderInFlight) {
        m_renderAgain = true;
        return;
    }
    m_renderInFlight = true;
    // Owned by the session, so that a session released meanwhile gets nothing.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, forPreview, look = m_beautify, clearings = m_previewClearings] {
                watcher->deleteLater();
                applyRender(workerResult(*watcher, "Preview render"), forPreview, look, clearings);
            });
    watcher->setFuture(QtConcurrent::run(
        [render = m_previewRender, base = *m_baseImage, size = m_baseImage->deviceIndependentSize(),
         layers = forPreview ? m_layers : Layers(), look = m_beautify,
         forPreview] { return render(base, size, layers, look, previewMaxPixelSide, forPreview); }));
}

// A render started before the images were cleared shows a base image or a look that has gone
// (another load, or the plain look): it must not bring them back.
void EditorSession::applyRender(const std::optional<QImage>& image, bool forPreview,
                                const BeautifyOptions& look, quint64 clearings)
{
    if (image && clearings == m_previewClearings) {
        if (forPreview) {
            updateImage(m_preview, image, &EditorSession::previewChanged);
        } else {
            m_backdropOptions = look;
            updateImage(m_backdrop, image, &EditorSession::backdropChanged);
        }
    }
    m_renderInFlight = false;
    if (std::exchange(m_renderAgain, false))
        startPreviewRender();
}

void EditorSession::scheduleAutosave()
{
    if (m_autosaveEnabled && isDirty())
        m_autosaveTimer.start(autosaveDelay);
}

void EditorSession::autosaveNow(bool force, std::function<void()> done)
{
    const bool heldBack = !force && (m_isEditingText || m_isInteracting);
    if (m_discarded || m_isSaving || !isDirty() || !m_baseImage || heldBack || !m_screenshot) {
        if (done)
            done();
        return;
    }
    // The save works on copies; what it wrote becomes the baseline, so changes made meanwhile stay
    // unsaved. It ends on a later turn of the event loop, so `isSaving` is published after the
    // copies are taken: an observer of it cannot slip a change into this save.
    LibraryService::saveEditsInBackground(
        *m_screenshot, *m_baseImage, m_baseImage->deviceIndependentSize(), m_layers, m_beautify,
        [session = QPointer(this), layers = m_layers, beautify = m_beautify, loads = m_loads,
         done = std::move(done)](const LibraryService::SaveOutcome& outcome) {
            if (session)
                session->backgroundSaveEnded(layers, beautify, loads, outcome);
            if (done)
                done();
        },
        m_savedFiles);
    setIsSaving(true);
}

void EditorSession::backgroundSaveEnded(const Layers& layers, const BeautifyOptions& beautify, quint64 loads,
                                        const LibraryService::SaveOutcome& outcome)
{
    learnSavedFiles(outcome.files);
    if (loads == m_loads)
        m_saveError = outcome.error;
    if (outcome.error)
        AppState::shared().flash(QStringLiteral("Couldn't save: ") + outcome.error->description());
    else if (outcome.applied && loads == m_loads)
        markSaved(layers, beautify);
    setIsSaving(false);
    // A save that failed is tried again, as is one that left later changes behind.
    scheduleAutosave();
    runWaitingFlushes();
}

void EditorSession::runWaitingFlushes()
{
    if (m_flushesWaiting.empty())
        return;
    autosaveNow(true, [flushes = std::exchange(m_flushesWaiting, {})] {
        for (const std::function<void()>& done : flushes) {
            if (done)
                done();
        }
    });
}

void EditorSession::setIsSaving(bool saving)
{
    PropertyChange::set(*this, m_isSaving, saving, &EditorSession::isSavingChanged);
}

// The later of what a load read and a save wrote is what the files hold, unless a change made
// elsewhere came after both; the next save finds that out.
void EditorSession::learnSavedFiles(const std::optional<SavedEdit>& files)
{
    if (files && (!m_savedFiles || files->change > m_savedFiles->change))
        m_savedFiles = files;
}

void EditorSession::markSaved(const Layers& layers, const BeautifyOptions& beautify)
{
    m_savedLayers = layers;
    m_savedBeautify = beautify;
    if (m_screenshot)
        m_lastSavedAt = m_screenshot->editedAt();
}

void EditorSession::flushPendingSave(std::function<void()> done)
{
    m_autosaveTimer.stop();
    endTextEditing();
    if (m_isSaving)
        m_flushesWaiting.push_back(std::move(done));
    else
        autosaveNow(true, std::move(done));
}

void EditorSession::closeWhenSaved()
{
    setParent(nullptr);
    flushPendingSave([this] { deleteLater(); });
}

void EditorSession::closeDiscarding()
{
    setParent(nullptr);
    m_discarded = true;
    m_autosaveTimer.stop();
    m_endTextEditing = nullptr;
    m_insertTextAtCenter = nullptr;
    if (!m_isSaving) {
        deleteLater();
        return;
    }
    connect(this, &EditorSession::isSavingChanged, this, [this] {
        if (!m_isSaving)
            deleteLater();
    });
}

std::optional<QImage> EditorSession::rendered()
{
    endTextEditing();
    if (!m_baseImage)
        return std::nullopt;
    if (m_layers.empty() && m_beautify.isIdentity())
        return m_baseImage;
    return ImageCompositor::composite(*m_baseImage, m_layers, m_beautify);
}

void EditorSession::save()
{
    if (!isDirty())
        return;
    if (const std::optional<QImage> image = rendered())
        saveImage(*image);
}

std::optional<QImage> EditorSession::saveAndCopy()
{
    std::optional<QImage> image = rendered();
    if (!image)
        return std::nullopt;
    offerOnClipboard(*image, isDirty() ? saveImage(*image) : QByteArray());
    return image;
}

bool EditorSession::copy()
{
    const std::optional<QImage> image = rendered();
    if (!image)
        return false;
    offerOnClipboard(*image);
    return true;
}

// A screenshot deleted from the library has nowhere to be saved.
QByteArray EditorSession::saveImage(const QImage& image)
{
    if (!m_screenshot)
        return {};
    LibraryService::WrittenEdit written =
        LibraryService::saveEdits(*m_screenshot, image, m_layers, m_beautify, m_savedFiles);
    learnSavedFiles(written.files);
    markSaved(m_layers, m_beautify);
    return std::move(written.picturePng);
}

// With PNG bytes of our own encoder, made at once here or given by the save that wrote them: when
// another program pastes, Qt would otherwise encode the image on the GUI thread with its slow writer.
void EditorSession::offerOnClipboard(const QImage& image, QByteArray png)
{
    if (png.isEmpty())
        png = FileService::encodePNG(image).value_or(QByteArray());
    ClipboardService::shared().copy(image, png);
}
