/*
 * Connects a session and a canvas in both directions. Gestures in the canvas reach the session
 * directly through callbacks, while changes in the session only schedule a copy, which update()
 * later makes by reading the session's current values. Because update() reads state and not signal
 * arguments, one run covers several changes.
 */
#include "AnnotationCanvasView.h"

#include "Tarnel/Editor/EditorSession.h"

namespace {

// Opens a new empty text at the canvas's centre, after committing the field that is open.
void insertTextAtCenter(AnnotationCanvas& canvas)
{
    canvas.endTextEditing();
    // QRectF keeps the exact middle: for a canvas 100 wide it gives 50, where QRect::center()
    // would give 49.
    const QPointF centre = canvas.toImage(QRectF(canvas.rect()).center());
    canvas.beginEditing(canvas.newText(centre), true);
}

} // namespace

AnnotationCanvasView::AnnotationCanvasView(EditorSession& session, QObject* parent)
    : AnnotationCanvasView(session, TextRecognizer::shared(), parent)
{}

AnnotationCanvasView::AnnotationCanvasView(EditorSession& session, TextRecognizer& recognizer,
                                           QObject* parent)
    : QObject(parent), m_session(&session), m_canvas(new AnnotationCanvas(recognizer))
{
    // The image goes in before any callback is installed, so this first assignment cannot write
    // back into the session.
    assignBaseImage(session.baseImage());
    installCallbacks();
    installSessionActions();
    connectSession();
    update();
}

void AnnotationCanvasView::setOverlay(std::optional<AnnotationCanvas::Overlay> overlay)
{
    m_overlay = std::move(overlay);
    scheduleUpdate();
}

void AnnotationCanvasView::connectSession()
{
    for (auto changed :
         {&EditorSession::baseImageChanged, &EditorSession::layersChanged, &EditorSession::toolChanged,
          &EditorSession::lineWidthChanged, &EditorSession::colorChanged})
        connect(m_session, changed, this, &AnnotationCanvasView::scheduleUpdate);
}

void AnnotationCanvasView::installCallbacks()
{
    // The callbacks capture this pointer and not the bridge, so they still work if the bridge is
    // deleted before the canvas.
    const QPointer<EditorSession> session = m_session;
    m_canvas->onLayersChanged = [session](const AnnotationCanvas::Layers& layers) {
        if (session)
            session->setLayers(layers);
    };
    m_canvas->onEditingTextChanged = [session](bool editing) {
        if (session)
            session->setIsEditingText(editing);
    };
    m_canvas->onSelectedTextChanged = [session](const std::optional<TextLayer>& selected) {
        if (session)
            session->textSelectionChanged(selected);
    };
    m_canvas->onInteraction = [session](bool interacting) {
        if (session)
            session->setIsInteracting(interacting);
    };
}

void AnnotationCanvasView::installSessionActions()
{
    const QPointer<AnnotationCanvas> canvas = m_canvas;
    m_session->setEndTextEditing([canvas] {
        if (canvas)
            canvas->endTextEditing();
    });
    m_session->setInsertTextAtCenter([canvas] {
        if (canvas)
            insertTextAtCenter(*canvas);
    });
}

void AnnotationCanvasView::scheduleUpdate()
{
    // The first change sets the flag and posts the call; later ones see it set and return. Layers
    // and colour changed in one turn give one update().
    if (std::exchange(m_updateScheduled, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the copy, so a change signalled during update() schedules another run
            // and is not lost.
            m_updateScheduled = false;
            update();
        },
        Qt::QueuedConnection);
}

void AnnotationCanvasView::update()
{
    // Either side may have been deleted between the scheduling and this queued call.
    if (!m_session || !m_canvas)
        return;
    assignBaseImage(m_session->baseImage());
    m_canvas->setOverlay(m_overlay);
    m_canvas->setLayers(m_session->layers());
    m_canvas->setCurrentTool(m_session->tool());
    m_canvas->setLineWidth(m_session->lineWidth());
    m_canvas->setCurrentColor(m_session->color());
}

void AnnotationCanvasView::assignBaseImage(const std::optional<QImage>& image)
{
    const std::optional<QImage> previous = m_canvas->baseImage();
    m_canvas->setBaseImage(image);
    // Copies of a QImage share their cache key until one is modified, so this recognises the same
    // picture without comparing pixels.
    const bool sameObject = previous && image && previous->cacheKey() == image->cacheKey();
    if (!sameObject && usesText(m_canvas->currentTool()))
        m_canvas->prepareTextRecognition();
}
