/*
 * Turns mouse and key input over an image into proposals for a changed layer list. A finished
 * gesture builds a copy of m_layers and hands it to onLayersChanged; the canvas adopts it when the
 * owner calls setLayers(). Pointer events run through press(), drag() and release(), and the
 * members that press() sets decide which branch the later two take. Layers are in image
 * coordinates and events in view coordinates, with scale() and referenceRect() linking them. One
 * text field at most is open, held in m_editing, and abandonGesture() drops a press whose release
 * will not come.
 */
#include "AnnotationCanvas.h"

#include "QuilloryCore/Annotation/AnnotationGeometry.h"
#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/Platform.h"
#include "QuilloryCore/Text/DragSnapping.h"
#include "QuilloryCore/Text/TextRecognition.h"
#include "QuilloryCore/Text/TextSnapping.h"
#include "Tarnel/Editor/EraserPath.h"
#include "Tarnel/Editor/LayerChanges.h"
#include "Tarnel/Editor/TextEditField.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// How long after the last size change the pictures are made anew at the new size.
constexpr int resizeSettleMs = 150;

// Around the measured text of an open field, in view points.
constexpr double fieldExtraWidth = 16;
constexpr double fieldExtraHeight = 6;
constexpr double placeholderAlpha = 0.4;
constexpr double sameColorTolerance = 0.01;
// A word's redaction box reaches this far beyond it on every side, image pixels: a fraction of its
// height, but at least the minimum.
constexpr double redactionMargin = 0.15;
constexpr double minRedactionMargin = 2;
// Distances of the drawing gestures, view points: how far around each recognised line a drag
// snaps to text, how short a redaction drag is a click on a word, and how long an underline or
// strike line must be.
constexpr double snapTolerance = 8;
// Used in two ways: releaseSnappedDrag() compares the straight distance with it,
// finishedRedaction() each axis on its own.
constexpr double wordClickDistance = 3;
constexpr double minTextLineLength = 2;
// A new text's font size over the text tool's width.
constexpr double newTextFontFactor = 1.6;
// How far from a handle a press takes it, view points; how far around a text or a redaction box a
// press hits it, view points; the start distance of a handle drag at least, image units.
constexpr double handleReach = 11;
constexpr double textHitPadding = 6;
constexpr double redactHitPadding = 4;
constexpr double minStartDistance = 1;
// Beyond a recognised word, what its hover box paints, view points.
constexpr double hoverReach = 6;

// Decides how a press is stored: true collects each point in m_activePenPoints, false keeps just a
// start and a current point. A tool added here has to be handled in the freehand switch of
// finishedLayer() as well.
bool isFreehand(AnnotationTool tool)
{
    return tool == AnnotationTool::Pen || tool == AnnotationTool::Blur || tool == AnnotationTool::Highlight ||
           tool == AnnotationTool::Pixel || tool == AnnotationTool::Blend;
}

// Tools whose stroke is shown as the region it will become while it is drawn.
bool showsRegionWhileDrawn(AnnotationTool tool)
{
    return tool == AnnotationTool::Pixel || tool == AnnotationTool::Blend;
}

// Pixel and Blend have a region effect and are freehand tools too, so press() has to ask this
// before isFreehand(), or their drags over text would become plain strokes.
bool snapsToText(AnnotationTool tool)
{
    return textMarkStyle(tool) || regionEffect(tool);
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// setOverlay() skips the restyling and the repaint when this holds, so a member added to Overlay
// has to be compared here, or a change to it alone would go unnoticed.
bool operator==(const AnnotationCanvas::Overlay& a, const AnnotationCanvas::Overlay& b)
{
    return Geometry::equal(a.shotRect, b.shotRect) && Geometry::equal(a.screen, b.screen) &&
           a.effect == b.effect && Geometry::equal(a.canvas, b.canvas) &&
           Geometry::equal(a.content, b.content) && a.viewScale == b.viewScale;
}

AnnotationCanvas::AnnotationCanvas(QWidget* parent) : AnnotationCanvas(TextRecognizer::shared(), parent) {}

AnnotationCanvas::AnnotationCanvas(TextRecognizer& recognizer, QWidget* parent)
    : QWidget(parent), beep([] { QApplication::beep(); }), m_recognizer(recognizer),
      m_resizeSettle(new QTimer(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // hover() needs moves with no button held, which Qt sends only with mouse tracking on.
    setMouseTracking(true);
    m_resizeSettle->setSingleShot(true);
    m_resizeSettle->setInterval(resizeSettleMs);
    connect(m_resizeSettle, &QTimer::timeout, this, [this] {
        m_resizing = false;
        update();
    });
}

AnnotationCanvas::~AnnotationCanvas()
{
    // The session holds its autosave back during a press and while a field is open: a canvas that
    // goes away in either would hold it back for good.
    abandonGesture();
    // No focus is taken by a widget that is going away. The typed text is still proposed, so
    // onEditingTextChanged and onLayersChanged can run during destruction.
    closeTextField(false);
}

void AnnotationCanvas::setBaseImage(std::optional<QImage> image)
{
    // The owner hands the same image again on every update.
    const auto identity = [](const std::optional<QImage>& held) { return held ? held->cacheKey() : 0; };
    // cacheKey() tells images apart without comparing pixels, and copies that share their data
    // have the same key. No image and a null image both give 0, so a change from one to the other
    // counts as none.
    if (identity(image) == identity(m_baseImage))
        return;
    m_baseImage = std::move(image);
    // Not before the first paint: a new window's first frame needs every core.
    if (m_painted)
        prepareEffectCopies();
    update();
}

void AnnotationCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Before the first paint nothing is held to stretch.
    if (!m_painted)
        return;
    m_resizing = true;
    // Starting a running timer begins its interval anew: with resizes at 0, 100 and 200 ms,
    // m_resizing falls at 350 ms.
    m_resizeSettle->start();
}

void AnnotationCanvas::setLayers(Layers layers)
{
    // Compared before the new list is moved in, since the old one is gone afterwards.
    const std::optional<Layers> changed = LayerChanges::differing(m_layers, layers);
    m_layers = std::move(layers);
    // A new text is selected while its field is open but joins the layers only when the field
    // closes, so its absence from the list is no reason to drop the selection.
    if (m_selectedTextID && !textLayer(*m_selectedTextID) && !(m_editing && m_editing->isNew))
        setSelectedTextID(std::nullopt);
    if (m_selectedRedactID && !redactLayer(*m_selectedRedactID) && !m_awaitingNewRedact) {
        m_selectedRedactID.reset();
        update();
    }
    // The flag protects a new box for one call only: the first list that arrives may lack the box,
    // but the next one without it clears the selection.
    m_awaitingNewRedact = false;
    if (changed)
        updateArea(paintedArea(*changed));
    else
        update();
}

void AnnotationCanvas::setCurrentTool(AnnotationTool tool)
{
    if (tool == std::exchange(m_currentTool, tool))
        return;
    // The hover box belongs to the redact tool, and a tool change from the keyboard or a toolbar
    // brings no move event that would clear it.
    setHoveredWord(std::nullopt);
    if (usesText(tool))
        prepareTextRecognition();
}

void AnnotationCanvas::setCurrentColor(RGBA color)
{
    if (sameColor(std::exchange(m_currentColor, color), color) || !m_editing)
        return;
    // An open field's text takes the new colour at once, and closeTextField() commits it with the
    // text. A text that is merely selected keeps its colour.
    m_editing->layer.color = color;
    styleEditField();
}

void AnnotationCanvas::setOverlay(std::optional<Overlay> overlay)
{
    if (overlay == std::exchange(m_overlay, std::move(overlay)))
        return;
    // The overlay's rectangle determines the scale and origin from which the open field gets its
    // font size and its place.
    styleEditField();
    update();
}

void AnnotationCanvas::setSelectedTextID(std::optional<QUuid> id)
{
    // Comes before the early return, so a call with the id already selected still repaints.
    update();
    if (id == std::exchange(m_selectedTextID, id))
        return;
    std::optional<TextLayer> selected;
    if (id) {
        // A text that is not committed yet is missing from the layers, so its state comes from the
        // open edit instead.
        selected = textLayer(*id);
        if (!selected && m_editing && m_editing->layer.id() == *id)
            selected = m_editing->layer;
    }
    reportSelectedText(selected);
}

// The layer is captured by copy: the owner gets the text as it was when the selection changed,
// even if setLayers() replaces the list before the timer fires.
void AnnotationCanvas::reportSelectedText(const std::optional<TextLayer>& selected)
{
    // After the current event, so that the owner is never told inside its own update; the timer
    // goes with the canvas.
    QTimer::singleShot(0, this, [this, selected] {
        if (onSelectedTextChanged)
            onSelectedTextChanged(selected);
    });
}

// Where the image lies in the view: the overlay's shot rectangle, or the whole widget without an
// overlay.
QRectF AnnotationCanvas::referenceRect() const
{
    return m_overlay ? m_overlay->shotRect : QRectF(rect());
}

// Image units per view point: an image 2000 units wide shown 1000 points wide gives 2. The width
// alone decides, and the one factor serves both axes. The lower bound of 1 avoids a division by
// zero while the widget has no width, and without an image a view of normal size gets a scale of
// 1.
double AnnotationCanvas::scale() const
{
    const double referenceWidth = Geometry::width(referenceRect());
    const double imageWidth = m_baseImage ? m_baseImage->deviceIndependentSize().width() : referenceWidth;
    return imageWidth / std::max(1.0, referenceWidth);
}

// With the reference's left edge at 100 and a scale of 2, view x 150 becomes (150 - 100) * 2 = 100
// in the image. toView() is the inverse: 100 / 2 + 100 = 150.
QPointF AnnotationCanvas::toImage(QPointF viewPoint) const
{
    const QRectF reference = referenceRect();
    const double s = scale();
    return {(viewPoint.x() - Geometry::minX(reference)) * s, (viewPoint.y() - Geometry::minY(reference)) * s};
}

QPointF AnnotationCanvas::toView(QPointF imagePoint) const
{
    const QRectF reference = referenceRect();
    const double s = scale();
    return {imagePoint.x() / s + Geometry::minX(reference), imagePoint.y() / s + Geometry::minY(reference)};
}

// Asks only for words already recognised and waits for nothing. An empty result means no image or
// no words yet, and then hovering and snapped drafts give nothing.
std::optional<TextRecognizer::Words> AnnotationCanvas::words() const
{
    if (!m_baseImage)
        return std::nullopt;
    return m_recognizer.cachedWords(*m_baseImage);
}

// No callback is passed, as nothing has to happen when the words arrive; later gestures ask for
// them through words().
void AnnotationCanvas::prepareTextRecognition()
{
    if (m_baseImage)
        m_recognizer.words(*m_baseImage, this, {});
}

// One converted image is held, matched to the base image by its cacheKey(). A failed conversion is
// not stored, so the next call tries again.
std::optional<QImage> AnnotationCanvas::drawingImage()
{
    if (!m_baseImage)
        return std::nullopt;
    if (m_cachedDrawing && m_cachedDrawing->source.cacheKey() == m_baseImage->cacheKey())
        return m_cachedDrawing->image;
    std::optional<QImage> image = Platform::imageForDrawing(*m_baseImage);
    if (!image)
        return std::nullopt;
    // The source is kept, so that its key cannot be given to another image while the entry lives.
    m_cachedDrawing = DrawingCache{*m_baseImage, *image};
    return image;
}

// Returns a copy rather than a pointer into m_layers, so callers can hold it through a setLayers()
// that replaces the list.
std::optional<TextLayer> AnnotationCanvas::textLayer(const QUuid& id) const
{
    for (const AnyAnnotationLayer& layer : m_layers) {
        if (const TextLayer* text = layer.text(); text && text->id() == id)
            return *text;
    }
    return std::nullopt;
}

std::optional<RedactLayer> AnnotationCanvas::redactLayer(const QUuid& id) const
{
    for (const AnyAnnotationLayer& layer : m_layers) {
        if (const RedactLayer* redact = layer.redact(); redact && redact->id() == id)
            return *redact;
    }
    return std::nullopt;
}

// An id that is not in the list leaves the copy equal to m_layers. The same goes for
// replaceText(), and the callers compare the two lists so as to propose nothing when nothing
// changed.
AnnotationCanvas::Layers AnnotationCanvas::replaceLayer(const QUuid& id,
                                                        const AnyAnnotationLayer& replacement) const
{
    Layers layers = m_layers;
    for (AnyAnnotationLayer& layer : layers) {
        if (layer.id() == id)
            layer = replacement;
    }
    return layers;
}

AnnotationCanvas::Layers AnnotationCanvas::replaceText(const TextLayer& replacement) const
{
    Layers layers = m_layers;
    for (AnyAnnotationLayer& layer : layers) {
        if (TextLayer* text = layer.text(); text && text->id() == replacement.id())
            *text = replacement;
    }
    return layers;
}

AnnotationCanvas::Layers AnnotationCanvas::adding(const AnyAnnotationLayer& layer) const
{
    Layers layers = m_layers;
    layers.push_back(layer);
    return layers;
}

AnnotationCanvas::Layers AnnotationCanvas::removing(const QSet<QUuid>& ids) const
{
    Layers layers = m_layers;
    std::erase_if(layers, [&ids](const AnyAnnotationLayer& layer) { return ids.contains(layer.id()); });
    return layers;
}

// m_layers is not touched here: it keeps its content until the owner answers with setLayers(),
// which may happen inside this call.
void AnnotationCanvas::proposeLayers(const Layers& layers)
{
    if (onLayersChanged)
        onLayersChanged(layers);
}

// Font sizes are stored in image units: a tool width of 10 at scale 2 gives 10 * 1.6 * 2 = 32,
// which the open field shows as 16 view pixels. Only beginEditing() makes the text visible; it is
// no layer yet.
TextLayer AnnotationCanvas::newText(QPointF imagePoint) const
{
    const double fontSize = displayWidth(AnnotationTool::Text, m_lineWidth) * newTextFontFactor * scale();
    return TextLayer(QString(), m_currentColor, fontSize, imagePoint);
}

void AnnotationCanvas::beginEditing(const TextLayer& layer, bool isNew)
{
    auto* field = new TextEditField(this);
    field->setText(layer.text);
    field->onCommit = [this] { endTextEditing(); };
    connect(field, &QLineEdit::textChanged, this, [this] { layoutEditField(); });
    // Has to be set before the selection: setSelectedTextID() finds a new text only through
    // m_editing, and styleEditField() finds the field only there.
    m_editing = Editing{layer, isNew, field};
    setSelectedTextID(layer.id());
    styleEditField();
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    if (onEditingTextChanged)
        onEditingTextChanged(true);
    update();
}

// Null while nothing is edited, which lets the styling and layout methods be called at any time.
TextEditField* AnnotationCanvas::editField() const
{
    return m_editing ? m_editing->field.data() : nullptr;
}

void AnnotationCanvas::styleEditField()
{
    TextEditField* field = editField();
    if (!field)
        return;
    const TextLayer& layer = m_editing->layer;
    // The field resolves point sizes at its own resolution, while the committed text is drawn at
    // exactly fontSize ÷ scale view pixels: convert, keeping the text's family, weight and hinting.
    const double pixels = layer.fontSize / scale();
    QFont font = TextLayer::font(pixels);
    // A font size of 48 at scale 2 is 24 view pixels; at 96 dots per inch that is 24 * 72 / 96 =
    // 18 points.
    font.setPointSizeF(pixels * 72 / field->logicalDpiY());
    field->setFont(font);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, layer.color.toColor());
    palette.setColor(QPalette::PlaceholderText, layer.color.withAlpha(placeholderAlpha).toColor());
    field->setPalette(palette);
    field->setPlaceholderText(TextLayer::placeholder());
    layoutEditField();
}

void AnnotationCanvas::layoutEditField()
{
    TextEditField* field = editField();
    if (!field)
        return;
    // An empty field is measured by its placeholder, so that the placeholder fits and the field
    // never shrinks to nothing.
    const QString measured = field->text().isEmpty() ? TextLayer::placeholder() : field->text();
    const QFontMetricsF metrics(field->font(), field);
    const int width = int(std::ceil(metrics.horizontalAdvance(measured)) + fieldExtraWidth);
    const int height = int(std::ceil(metrics.height()) + fieldExtraHeight);
    const QPointF centre = toView(m_editing->layer.position);
    // The layer's position is the centre of its text, so the field grows evenly to both sides
    // during typing. With the centre at x 200 and a width of 80, its left edge is at 160.
    field->setGeometry(int(std::round(centre.x() - width / 2.0)), int(std::round(centre.y() - height / 2.0)),
                       width, height);
}

void AnnotationCanvas::endTextEditing()
{
    closeTextField(true);
}

void AnnotationCanvas::closeTextField(bool giveFocusBack)
{
    if (!m_editing)
        return;
    // m_editing is emptied first: hiding the field, moving the focus or an owner's callback may
    // lead back here, and such a nested call then returns at once instead of committing twice.
    const Editing editing = *std::exchange(m_editing, std::nullopt);
    TextLayer updated = editing.layer;
    if (editing.field) {
        // Text of nothing but spaces becomes empty here and is treated as deleted below.
        updated.text = editing.field->text().trimmed();
        // The commit may run inside the field's own key handler.
        editing.field->hide();
        editing.field->deleteLater();
    }
    if (giveFocusBack)
        setFocus(Qt::OtherFocusReason);
    if (onEditingTextChanged)
        onEditingTextChanged(false);
    // A new text is added, and an existing one is replaced only if its text or colour differs. An
    // empty result removes an existing layer, while an empty new text just vanishes, as it was
    // never in the list.
    if (!updated.text.isEmpty()) {
        setSelectedTextID(updated.id());
        if (editing.isNew)
            proposeLayers(adding(updated));
        else if (const Layers replaced = replaceText(updated); replaced != m_layers) {
            proposeLayers(replaced);
        }
    } else {
        setSelectedTextID(std::nullopt);
        if (!editing.isNew)
            proposeLayers(removing({updated.id()}));
    }
    update();
}

void AnnotationCanvas::hideEvent(QHideEvent* event)
{
    // No release reaches a hidden canvas. A host that hides it (another tab) also ends its field,
    // while a minimised window keeps it.
    abandonGesture();
    if (!event->spontaneous())
        endTextEditing();
    QWidget::hideEvent(event);
}

void AnnotationCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    press(event->position(), 1);
}

// Qt sends a double click in place of the second press, so it has to open a gesture of its own,
// which the following release ends like any other.
void AnnotationCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    press(event->position(), 2);
}

void AnnotationCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // An open drag goes on even if another button is held as well, while a press that starts late,
    // from a move, requires the left button alone.
    if (event->buttons() == Qt::NoButton)
        hover(event->position());
    else if (m_pressed && event->buttons().testFlag(Qt::LeftButton))
        drag(event->position());
    else if (event->buttons() == Qt::LeftButton)
        // A drag whose press came before the canvas could take it (its picture was still loading,
        // or the page it replaced went away under the pointer): it draws from here.
        press(event->position(), 1);
}

void AnnotationCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    release(event->position());
}

void AnnotationCanvas::leaveEvent(QEvent* event)
{
    setHoveredWord(std::nullopt);
    QWidget::leaveEvent(event);
}

void AnnotationCanvas::reportInteraction(bool pressed)
{
    if (onInteraction)
        onInteraction(pressed);
}

// The order settles who gets the press: an open field, the eraser, existing boxes and texts, a new
// text, a drag over recognised text, a freehand stroke, and last a drag between two points. Each
// branch sets only its own start members, which drag() and release() then go by.
void AnnotationCanvas::press(QPointF viewPoint, int clickCount)
{
    // A press while the last one is still open: its release was lost (a popup took the grab).
    abandonGesture();
    // Set along with the report, so that the reported start is matched by one reported end, from
    // release() or from abandonGesture().
    m_pressed = true;
    reportInteraction(true);
    setFocus(Qt::MouseFocusReason);
    const QPointF imagePoint = toImage(viewPoint);
    // The press that closes a field does nothing else. No start member is set, so the drag and
    // release that follow it produce no layer.
    if (m_editing) {
        endTextEditing();
        return;
    }
    if (m_currentTool == AnnotationTool::Eraser) {
        pressEraser(imagePoint);
        return;
    }
    if (pressOnBox(viewPoint, imagePoint, clickCount))
        return;
    if (m_currentTool == AnnotationTool::Text) {
        beginEditing(newText(imagePoint), true);
        return;
    }
    // The choice is made once, here: a drag that starts away from text never snaps.
    if (snapsToText(m_currentTool) && DragSnapping::isOnText(imagePoint, words(), scale() * snapTolerance)) {
        // The snap points are in image coordinates, like the recognised words they are compared
        // with. The view point is kept beside them because the test for a click on a word is made
        // in view points.
        m_snapStart = imagePoint;
        m_snapCurrent = imagePoint;
        m_dragStartView = viewPoint;
        updateGesture();
        return;
    }
    if (isFreehand(m_currentTool)) {
        // Stroke points stay in view coordinates while they are collected and are converted when a
        // layer is built from them.
        m_activePenPoints = {viewPoint};
        // The last stroke's picture may not have been painted away yet.
        m_liveStroke.reset();
        m_strokeArea = segmentArea(viewPoint, viewPoint);
        updateGesture();
        return;
    }
    m_dragStart = viewPoint;
    m_dragCurrent = viewPoint;
}

void AnnotationCanvas::drag(QPointF viewPoint)
{
    // Box drags and snapped drags are tested before the tool, because both can happen while a
    // freehand tool is chosen: a text can be moved with the pen selected.
    if (m_textDrag) {
        dragBox(toImage(viewPoint));
    } else if (m_snapStart) {
        m_snapCurrent = toImage(viewPoint);
        updateGesture();
    } else if (m_currentTool == AnnotationTool::Eraser) {
        // Only a drag the press began: a press that only committed a field erases nothing.
        if (m_lastErasePoint)
            erase(toImage(viewPoint));
    } else if (isFreehand(m_currentTool)) {
        // Only a stroke the press began: a press that only committed a field draws nothing.
        if (!m_activePenPoints.empty()) {
            // Only the surroundings of the newest segment are repainted, so a move costs no more
            // at the end of a long stroke than at its start. The two areas grow along with it to
            // cover the whole stroke.
            const QRectF segment = segmentArea(m_activePenPoints.back(), viewPoint);
            m_activePenPoints.push_back(viewPoint);
            m_strokeArea = m_strokeArea.united(segment);
            m_paintedGesture = m_paintedGesture.united(segment);
            updateArea(segment);
        }
    } else if (m_dragStart) {
        m_dragCurrent = viewPoint;
        updateGesture();
    }
}

void AnnotationCanvas::release(QPointF viewPoint)
{
    // The press may have been abandoned already, for instance when the canvas was hidden; its end
    // has then been reported.
    if (!m_pressed)
        return;
    if (m_textDrag) {
        releaseBox();
    } else if (m_snapStart) {
        releaseSnappedDrag(viewPoint);
    } else if (m_currentTool == AnnotationTool::Eraser) {
        releaseEraser();
    } else {
        if (!m_activePenPoints.empty())
            m_paintedGesture = m_paintedGesture.united(segmentArea(m_activePenPoints.back(), viewPoint));
        // Built before the members it reads are cleared, and proposed after, so an owner that
        // calls setLayers() at once finds no unfinished stroke. For a click on a word it returns
        // nothing, as redactWord() makes the proposal itself.
        const std::optional<AnyAnnotationLayer> layer = finishedLayer(viewPoint);
        m_activePenPoints.clear();
        m_dragStart.reset();
        m_dragCurrent.reset();
        updateGesture();
        if (layer)
            proposeLayers(adding(*layer));
    }
    // Falls after the proposal, so the owner receives the new layers while the interaction still
    // counts as open.
    m_pressed = false;
    reportInteraction(false);
}

void AnnotationCanvas::releaseSnappedDrag(QPointF viewPoint)
{
    // A release at (12, 12) after a press at (10, 10) is 2.8 points away and counts as a click on
    // the word; one at (13, 12) is 3.6 away and redacts the range dragged over.
    if (m_currentTool == AnnotationTool::Redact && m_dragStartView &&
        distance(*m_dragStartView, viewPoint) <= wordClickDistance) {
        // Copied out before the resets, since the word is looked up at the point pressed.
        const QPointF start = *m_snapStart;
        m_snapStart.reset();
        m_snapCurrent.reset();
        m_dragStartView.reset();
        redactWord(start);
        update();
        return;
    }
    m_snapCurrent = toImage(viewPoint);
    m_dragStartView.reset();
    // draftLayer() reads the snap points, so they are reset only after it. The committed layer
    // comes from the same code as the draft.
    const std::optional<AnyAnnotationLayer> layer = draftLayer();
    m_snapStart.reset();
    m_snapCurrent.reset();
    updateGesture();
    if (layer)
        proposeLayers(adding(*layer));
}

// Returns true when the press is used up and press() must not start a drawing. The handles of the
// selected redaction come first, with any tool, as they can lie outside the box or over other
// layers. Then follow redactions under the pointer, the selected text's handles and texts under
// the pointer; a press that hits none of them may only clear a selection.
bool AnnotationCanvas::pressOnBox(QPointF viewPoint, QPointF imagePoint, int clickCount)
{
    if (m_selectedRedactID) {
        if (const std::optional<RedactLayer> box = redactLayer(*m_selectedRedactID)) {
            if (inReach(viewPoint, box->rotationHandle(scale() * rotationHandleOffset))) {
                m_textDrag = TextDrags::RotateRedact{*box};
                return true;
            }
            for (int corner = 0; corner < 4; ++corner) {
                if (inReach(viewPoint, box->corner(corner))) {
                    m_textDrag = TextDrags::ResizeRedact{*box, corner};
                    return true;
                }
            }
        }
    }
    if (m_currentTool == AnnotationTool::Redact) {
        // Boxes are picked up by their body with the redact tool alone; other tools can draw
        // across them.
        if (const std::optional<RedactLayer> box = topRedactLayer(imagePoint)) {
            setSelectedTextID(std::nullopt);
            m_selectedRedactID = box->id();
            update();
            m_textDrag = TextDrags::MoveRedact{*box, imagePoint};
            return true;
        }
    }
    if (m_selectedRedactID) {
        m_selectedRedactID.reset();
        update();
        // With the redact tool the same press goes on to draw a new box.
        if (m_currentTool != AnnotationTool::Redact)
            return true;
    }
    if (m_selectedTextID) {
        if (const std::optional<TextLayer> text = textLayer(*m_selectedTextID)) {
            if (const std::optional<double> side = handleSide(viewPoint, *text)) {
                const double startDistance = std::max(minStartDistance, distance(imagePoint, text->position));
                m_textDrag = TextDrags::Handle{*text, startDistance, *side};
                return true;
            }
        }
    }
    // Texts respond to each tool that gets this far, so a press on one moves it instead of drawing
    // over it.
    if (const std::optional<TextLayer> text = topTextLayer(imagePoint)) {
        setSelectedTextID(text->id());
        // The first click of a double click has already selected the text, and the second opens it
        // for editing.
        if (clickCount >= 2)
            beginEditing(*text, false);
        else
            m_textDrag = TextDrags::Move{*text, imagePoint};
        return true;
    }
    // A press beside the selected text only deselects it; drawing starts with the next press.
    if (m_selectedTextID) {
        setSelectedTextID(std::nullopt);
        return true;
    }
    return false;
}

std::optional<TextLayer> AnnotationCanvas::topTextLayer(QPointF imagePoint) const
{
    // New layers are appended and so lie at the end of the list; walking backwards finds the
    // topmost text first.
    for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer) {
        if (const TextLayer* text = layer->text();
            text && text->contains(imagePoint, textHitPadding * scale()))
            return *text;
    }
    return std::nullopt;
}

std::optional<RedactLayer> AnnotationCanvas::topRedactLayer(QPointF imagePoint) const
{
    for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer) {
        if (const RedactLayer* box = layer->redact();
            box && box->contains(imagePoint, redactHitPadding * scale()))
            return *box;
    }
    return std::nullopt;
}

// Gives -1 for the left handle and 1 for the right. The left one is asked first and wins where a
// short text brings both within reach.
std::optional<double> AnnotationCanvas::handleSide(QPointF viewPoint, const TextLayer& text) const
{
    const TextLayer::Handles handles = text.handles(textHandlePadding * scale());
    if (inReach(viewPoint, handles.left))
        return -1;
    if (inReach(viewPoint, handles.right))
        return 1;
    return std::nullopt;
}

// Compared in the view, so a handle is equally easy to hit at any scale.
bool AnnotationCanvas::inReach(QPointF viewPoint, QPointF imageHandle) const
{
    return distance(toView(imageHandle), viewPoint) <= handleReach;
}

void AnnotationCanvas::dragBox(QPointF imagePoint)
{
    // The first step takes the box from where it is committed.
    if (!m_liveText && !m_liveRedact) {
        // Each kind of drag carries its original box, so a single visitor yields the id for texts
        // and redactions alike. The area where that box is painted joins the gesture's, because
        // the box leaves it.
        const QUuid id = std::visit([](const auto& drag) { return drag.original.id(); }, *m_textDrag);
        for (const AnyAnnotationLayer& layer : m_layers) {
            if (layer.id() == id)
                m_paintedGesture = m_paintedGesture.united(paintedArea(layer));
        }
    }
    // Each step is worked out from the drag as press() stored it and the present pointer, not from
    // the step before, so rounding does not add up. The type of the result decides which live
    // member holds it.
    std::visit(
        [this](const auto& box) {
            if constexpr (std::is_same_v<std::decay_t<decltype(box)>, TextLayer>)
                m_liveText = box;
            else
                m_liveRedact = box;
        },
        TextDrags::dragged(*m_textDrag, imagePoint, scale()));
    updateGesture();
}

void AnnotationCanvas::releaseBox()
{
    // The box as the last drag left it; a press without a drag, or a box moved back, hands nothing.
    if (m_liveText) {
        if (const Layers replaced = replaceText(*m_liveText); replaced != m_layers)
            proposeLayers(replaced);
    }
    if (m_liveRedact) {
        if (const Layers replaced = replaceLayer(m_liveRedact->id(), *m_liveRedact); replaced != m_layers)
            proposeLayers(replaced);
    }
    m_textDrag.reset();
    m_liveText.reset();
    m_liveRedact.reset();
    updateGesture();
}

void AnnotationCanvas::pressEraser(QPointF imagePoint)
{
    m_selectedRedactID.reset();
    update();
    setSelectedTextID(std::nullopt);
    m_lastErasePoint = imagePoint;
    // The press point is tested at once, not only the moves that follow.
    erase(imagePoint);
}

void AnnotationCanvas::erase(QPointF imagePoint)
{
    // Fast moves arrive far apart, so points along the whole way from the last position are
    // tested; otherwise thin layers between two events would be missed.
    const QPointF from = m_lastErasePoint.value_or(imagePoint);
    m_lastErasePoint = imagePoint;
    const double tolerance = EraserPath::tolerance(scale());
    QSet<QUuid> hits;
    for (QPointF point : EraserPath::samples(from, imagePoint, scale())) {
        for (const AnyAnnotationLayer& layer : m_layers) {
            const QUuid& id = layer.id();
            // Layers marked earlier are not tested again, and hits holds only the new ones, so
            // just these are repainted. They stay in m_layers until the release.
            if (!m_erasing.contains(id) && !hits.contains(id) &&
                AnnotationGeometry::hitTest(layer, point, tolerance))
                hits.insert(id);
        }
    }
    m_erasing.unite(hits);
    updateLayers(hits);
}

void AnnotationCanvas::releaseEraser()
{
    const QSet<QUuid> erased = std::exchange(m_erasing, {});
    m_lastErasePoint.reset();
    if (erased.isEmpty())
        return;
    // Shown again until the owner has taken them away.
    updateLayers(erased);
    // One proposal covers the whole drag, however many layers it crossed.
    proposeLayers(removing(erased));
}

// Asked by both event() and keyPressEvent(), so a key is claimed from the shortcuts exactly when
// it will be handled. Delete does not remove the selected text while a field is open, and
// combinations with Ctrl, Alt or Meta are left to others.
bool AnnotationCanvas::actsOnKey(const QKeyEvent& event) const
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return m_selectedRedactID || (!m_editing && m_selectedTextID);
    case Qt::Key_Escape:
        return m_selectedRedactID || m_selectedTextID;
    default:
        return false;
    }
}

bool AnnotationCanvas::event(QEvent* event)
{
    // The shortcut map sees a key before the focused widget does.
    if (event->type() == QEvent::ShortcutOverride && actsOnKey(*static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary press instead of
        // triggering a shortcut bound to it.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void AnnotationCanvas::keyPressEvent(QKeyEvent* event)
{
    if (!actsOnKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool removes = event->key() != Qt::Key_Escape;
    // With both a box and a text selected, the box is dealt with first and the text stays
    // selected.
    if (m_selectedRedactID) {
        const QUuid id = *std::exchange(m_selectedRedactID, std::nullopt);
        update();
        if (removes)
            proposeLayers(removing({id}));
    } else {
        // actsOnKey() held, and no redaction is selected, so a text id must be set here.
        const QUuid id = *m_selectedTextID;
        setSelectedTextID(std::nullopt);
        if (removes)
            proposeLayers(removing({id}));
    }
    event->accept();
}

std::optional<AnyAnnotationLayer> AnnotationCanvas::finishedLayer(QPointF viewPoint)
{
    const double width = displayWidth(m_currentTool, m_lineWidth) * scale();
    if (isFreehand(m_currentTool)) {
        if (m_activePenPoints.empty())
            return std::nullopt;
        // The release point is added without a check for movement, so a click without a drag still
        // gives a stroke of two points.
        m_activePenPoints.push_back(viewPoint);
        QList<QPointF> points = toImage(m_activePenPoints);
        switch (m_currentTool) {
        case AnnotationTool::Pen:
            return PenLayer(m_currentColor, width, std::move(points));
        case AnnotationTool::Highlight:
            return HighlightLayer(m_currentColor, std::move(points), width);
        case AnnotationTool::Blur:
            return BlurLayer(std::move(points), width);
        default:
            // Pixel and Blend are the freehand tools left here. The dereference requires a region
            // effect, so a freehand tool without one needs a case of its own.
            return RegionLayer(*regionEffect(m_currentTool), {}, std::move(points), width);
        }
    }
    if (!m_dragStart)
        return std::nullopt;
    switch (m_currentTool) {
    case AnnotationTool::Arrow:
        return ArrowLayer(m_currentColor, width, toImage(*m_dragStart), toImage(viewPoint));
    case AnnotationTool::Rectangle:
        return RectangleLayer(m_currentColor, width, toImage(*m_dragStart, viewPoint), false);
    case AnnotationTool::Underline:
    case AnnotationTool::Strike:
        // Without a snapped drag, these tools draw a free straight line as a pen layer of two
        // points; one of 2 view points or less is dropped.
        if (distance(*m_dragStart, viewPoint) <= minTextLineLength)
            return std::nullopt;
        return PenLayer(m_currentColor, width, {toImage(*m_dragStart), toImage(viewPoint)});
    case AnnotationTool::Redact:
        return finishedRedaction(viewPoint);
    default:
        return std::nullopt;
    }
}

// Movement is judged on each axis: 2 by 3 points is a click on a word, 40 by 2 is too flat for a
// box and gives nothing, and 40 by 20 gives a box.
std::optional<AnyAnnotationLayer> AnnotationCanvas::finishedRedaction(QPointF viewPoint)
{
    const double dx = std::abs(viewPoint.x() - m_dragStart->x());
    const double dy = std::abs(viewPoint.y() - m_dragStart->y());
    if (dx <= wordClickDistance && dy <= wordClickDistance) {
        redactWord(toImage(viewPoint));
        return std::nullopt;
    }
    if (dx <= wordClickDistance || dy <= wordClickDistance)
        return std::nullopt;
    const RedactLayer box(toImage(*m_dragStart, viewPoint));
    // Selected before release() proposes the box, so its handles are ready for the next press.
    m_selectedRedactID = box.id();
    update();
    // Selected before the owner has adopted it: keep it through the layers that come back.
    m_awaitingNewRedact = true;
    return box;
}

std::optional<AnyAnnotationLayer> AnnotationCanvas::draftLayer() const
{
    // The words are fetched anew on each call. If the base image changes during the drag and the
    // new one has no words yet, the snapped gesture gives no layer.
    if (const std::optional<TextRecognizer::Words> recognized = words(); m_snapStart && recognized) {
        const QPointF from = *m_snapStart;
        const QPointF to = m_snapCurrent.value_or(from);
        if (const std::optional<TextMarkStyle> style = textMarkStyle(m_currentTool)) {
            std::vector<QRectF> rects = TextSnapping::rects(from, to, *recognized);
            if (rects.empty())
                return std::nullopt;
            return TextMarkLayer(*style, m_currentColor, std::move(rects));
        }
        if (const std::optional<RegionEffect> effect = regionEffect(m_currentTool)) {
            if (std::optional<RegionLayer> region =
                    DragSnapping::snappedRegion(*effect, from, to, *recognized))
                return *std::move(region);
            return std::nullopt;
        }
    }
    if (!m_activePenPoints.empty() && showsRegionWhileDrawn(m_currentTool)) {
        if (const std::optional<RegionEffect> effect = regionEffect(m_currentTool)) {
            return RegionLayer(*effect, {}, toImage(m_activePenPoints),
                               displayWidth(AnnotationTool::Blur, m_lineWidth) * scale());
        }
    }
    return std::nullopt;
}

// Ends an open press without proposing anything, and does nothing when none is open, so it can be
// called as a precaution. An open text field is not affected. A member added to hold a gesture's
// progress has to be reset here too, or the next press would find it still set.
void AnnotationCanvas::abandonGesture()
{
    if (!std::exchange(m_pressed, false))
        return;
    m_activePenPoints.clear();
    m_snapStart.reset();
    m_snapCurrent.reset();
    m_dragStartView.reset();
    m_erasing.clear();
    m_lastErasePoint.reset();
    m_dragStart.reset();
    m_dragCurrent.reset();
    m_textDrag.reset();
    m_liveText.reset();
    m_liveRedact.reset();
    m_paintedGesture = QRectF();
    update();
    reportInteraction(false);
}

void AnnotationCanvas::hover(QPointF viewPoint)
{
    setHoveredWord(wordToHover(viewPoint));
}

// Gives the rectangle of the word that a click would redact, in image coordinates, or nothing with
// other tools or during a box drag.
std::optional<QRectF> AnnotationCanvas::wordToHover(QPointF viewPoint) const
{
    if (m_currentTool != AnnotationTool::Redact || m_textDrag)
        return std::nullopt;
    const std::optional<TextRecognizer::Words> recognized = words();
    if (!recognized)
        return std::nullopt;
    const QPointF imagePoint = toImage(viewPoint);
    // A click there selects that box instead.
    for (const AnyAnnotationLayer& layer : m_layers) {
        if (const RedactLayer* box = layer.redact(); box && box->contains(imagePoint, 0))
            return std::nullopt;
    }
    if (const std::optional<RecognizedWord> word = TextRecognition::word(imagePoint, *recognized))
        return word->rect;
    return std::nullopt;
}

void AnnotationCanvas::setHoveredWord(std::optional<QRectF> word)
{
    if (Geometry::equal(word, m_hoveredWord))
        return;
    // The exchange yields the old word and stores the new one, so the loop repaints both places. A
    // word shown from (100, 50) to (140, 60) in the view repaints (94, 44) to (146, 66).
    for (const std::optional<QRectF>& shown : {std::exchange(m_hoveredWord, word), word}) {
        if (shown)
            updateArea(
                Geometry::grown(QRectF(toView(shown->topLeft()), toView(shown->bottomRight())), hoverReach));
    }
}

QList<QPointF> AnnotationCanvas::toImage(const std::vector<QPointF>& viewPoints) const
{
    QList<QPointF> points;
    points.reserve(qsizetype(viewPoints.size()));
    for (QPointF point : viewPoints)
        points.push_back(toImage(point));
    return points;
}

// The corners may come in either order, as a drag can run up or left. From (50, 80) to (20, 30) at
// scale 2, the origin is view point (20, 30) converted, and the size is 60 by 100.
QRectF AnnotationCanvas::toImage(QPointF viewCorner, QPointF otherViewCorner) const
{
    const double s = scale();
    const QPointF origin(std::min(viewCorner.x(), otherViewCorner.x()),
                         std::min(viewCorner.y(), otherViewCorner.y()));
    return QRectF(toImage(origin), QSizeF(std::abs(viewCorner.x() - otherViewCorner.x()) * s,
                                          std::abs(viewCorner.y() - otherViewCorner.y()) * s));
}

void AnnotationCanvas::redactWord(QPointF imagePoint)
{
    if (!m_baseImage)
        return;
    if (const std::optional<TextRecognizer::Words> cached = words()) {
        // With the words at hand the box is proposed before the release is over; otherwise it
        // follows once recognition has finished, and is added to the layers of that moment.
        addRedaction(TextRecognition::word(imagePoint, *cached));
        return;
    }
    // The click's own image and point, even when the canvas shows another image by then.
    m_recognizer.words(*m_baseImage, this, [this, imagePoint](const TextRecognizer::Words& words) {
        addRedaction(TextRecognition::word(imagePoint, words));
    });
}

void AnnotationCanvas::addRedaction(const std::optional<RecognizedWord>& word)
{
    // A click that hits no word adds nothing and gives a sound, if one is set.
    if (!word) {
        if (beep)
            beep();
        return;
    }
    // A word 10 pixels high gets the minimum of 2, as 0.15 * 10 is only 1.5; one 40 high gets 6.
    const double margin = std::max(minRedactionMargin, redactionMargin * Geometry::height(word->rect));
    const RedactLayer box(Geometry::grown(word->rect, margin));
    m_selectedRedactID = box.id();
    update();
    // Set before the proposal, because the owner may call setLayers() from inside it, and that
    // call reads the flag.
    m_awaitingNewRedact = true;
    setHoveredWord(std::nullopt);
    proposeLayers(adding(box));
}

// Channels are compared one by one, alpha included: 0.500 and 0.505 count as the same, 0.50 and
// 0.52 do not.
bool AnnotationCanvas::sameColor(RGBA a, RGBA b)
{
    return std::abs(a.r - b.r) < sameColorTolerance && std::abs(a.g - b.g) < sameColorTolerance &&
           std::abs(a.b - b.b) < sameColorTolerance && std::abs(a.a - b.a) < sameColorTolerance;
}
