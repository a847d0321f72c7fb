#include "AnnotationCanvas.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/Platform.h"
#include "QuilloryCore/Text/TextRecognition.h"
#include "Tarnel/Editor/TextEditField.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHideEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Around the measured text of an open field, in view points.
constexpr double fieldExtraWidth = 16;
constexpr double fieldExtraHeight = 6;
constexpr double placeholderAlpha = 0.4;
constexpr double sameColorTolerance = 0.01;
// A word's redaction box reaches this far beyond it on every side, image pixels: a fraction of its
// height, but at least the minimum.
constexpr double redactionMargin = 0.15;
constexpr double minRedactionMargin = 2;

} // namespace

bool operator==(const AnnotationCanvas::Overlay& a, const AnnotationCanvas::Overlay& b)
{
    return Geometry::equal(a.shotRect, b.shotRect) && Geometry::equal(a.screen, b.screen) &&
           a.effect == b.effect && Geometry::equal(a.canvas, b.canvas) &&
           Geometry::equal(a.content, b.content) && a.viewScale == b.viewScale;
}

AnnotationCanvas::AnnotationCanvas(QWidget* parent) : AnnotationCanvas(TextRecognizer::shared(), parent) {}

AnnotationCanvas::AnnotationCanvas(TextRecognizer& recognizer, QWidget* parent)
    : QWidget(parent), beep([] { QApplication::beep(); }), m_recognizer(recognizer)
{
    setFocusPolicy(Qt::StrongFocus);
}

AnnotationCanvas::~AnnotationCanvas()
{
    // The session waits with its autosave while a field is open: a canvas that goes away with one
    // open would hold it back for good.
    closeTextField(false);
}

void AnnotationCanvas::setBaseImage(std::optional<QImage> image)
{
    m_baseImage = std::move(image);
    update();
}

void AnnotationCanvas::setLayers(Layers layers)
{
    m_layers = std::move(layers);
    if (m_selectedTextID && !textLayer(*m_selectedTextID) && !(m_editing && m_editing->isNew))
        setSelectedTextID(std::nullopt);
    if (m_selectedRedactID && !redactLayer(*m_selectedRedactID) && !m_awaitingNewRedact) {
        m_selectedRedactID.reset();
        update();
    }
    m_awaitingNewRedact = false;
    update();
}

void AnnotationCanvas::setCurrentTool(AnnotationTool tool)
{
    if (tool == std::exchange(m_currentTool, tool))
        return;
    if (std::exchange(m_hoveredWord, std::nullopt))
        update();
    if (usesText(tool))
        prepareTextRecognition();
}

void AnnotationCanvas::setCurrentColor(RGBA color)
{
    if (sameColor(std::exchange(m_currentColor, color), color) || !m_editing)
        return;
    m_editing->layer.color = color;
    styleEditField();
}

void AnnotationCanvas::setOverlay(std::optional<Overlay> overlay)
{
    if (overlay == std::exchange(m_overlay, std::move(overlay)))
        return;
    styleEditField();
    update();
}

void AnnotationCanvas::setSelectedTextID(std::optional<QUuid> id)
{
    update();
    if (id == std::exchange(m_selectedTextID, id))
        return;
    std::optional<TextLayer> selected;
    if (id) {
        selected = textLayer(*id);
        if (!selected && m_editing && m_editing->layer.id() == *id)
            selected = m_editing->layer;
    }
    reportSelectedText(selected);
}

void AnnotationCanvas::reportSelectedText(const std::optional<TextLayer>& selected)
{
    // After the current event, so that the owner is never told inside its own update; the timer
    // goes with the canvas.
    QTimer::singleShot(0, this, [this, selected] {
        if (onSelectedTextChanged)
            onSelectedTextChanged(selected);
    });
}

QRectF AnnotationCanvas::referenceRect() const
{
    return m_overlay ? m_overlay->shotRect : QRectF(rect());
}

double AnnotationCanvas::scale() const
{
    const double referenceWidth = Geometry::width(referenceRect());
    const double imageWidth = m_baseImage ? m_baseImage->deviceIndependentSize().width() : referenceWidth;
    return imageWidth / std::max(1.0, referenceWidth);
}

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

std::optional<TextRecognizer::Words> AnnotationCanvas::words() const
{
    if (!m_baseImage)
        return std::nullopt;
    return m_recognizer.cachedWords(*m_baseImage);
}

void AnnotationCanvas::prepareTextRecognition()
{
    if (m_baseImage)
        m_recognizer.words(*m_baseImage, this, {});
}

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

AnnotationCanvas::Layers AnnotationCanvas::removing(const QSet<QUuid>& ids) const
{
    Layers layers = m_layers;
    std::erase_if(layers, [&ids](const AnyAnnotationLayer& layer) { return ids.contains(layer.id()); });
    return layers;
}

void AnnotationCanvas::proposeLayers(const Layers& layers)
{
    if (onLayersChanged)
        onLayersChanged(layers);
}

void AnnotationCanvas::beginEditing(const TextLayer& layer, bool isNew)
{
    auto* field = new TextEditField(this);
    field->setText(layer.text);
    field->onCommit = [this] { endTextEditing(); };
    connect(field, &QLineEdit::textChanged, this, [this] { layoutEditField(); });
    m_editing = Editing{layer, isNew, field};
    setSelectedTextID(layer.id());
    styleEditField();
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    if (onEditingTextChanged)
        onEditingTextChanged(true);
    update();
}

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
    const QString measured = field->text().isEmpty() ? TextLayer::placeholder() : field->text();
    const QFontMetricsF metrics(field->font(), field);
    const int width = int(std::ceil(metrics.horizontalAdvance(measured)) + fieldExtraWidth);
    const int height = int(std::ceil(metrics.height()) + fieldExtraHeight);
    const QPointF centre = toView(m_editing->layer.position);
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
    const Editing editing = *std::exchange(m_editing, std::nullopt);
    TextLayer updated = editing.layer;
    if (editing.field) {
        updated.text = editing.field->text().trimmed();
        // The commit may run inside the field's own key handler.
        editing.field->hide();
        editing.field->deleteLater();
    }
    if (giveFocusBack)
        setFocus(Qt::OtherFocusReason);
    if (onEditingTextChanged)
        onEditingTextChanged(false);
    if (!updated.text.isEmpty()) {
        setSelectedTextID(updated.id());
        if (editing.isNew) {
            Layers layers = m_layers;
            layers.push_back(updated);
            proposeLayers(layers);
        } else if (const Layers replaced = replaceText(updated); replaced != m_layers) {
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
    // A host that hides the canvas (another tab) ends its field; a minimised window keeps it.
    if (!event->spontaneous())
        endTextEditing();
    QWidget::hideEvent(event);
}

void AnnotationCanvas::redactWord(QPointF imagePoint)
{
    if (!m_baseImage)
        return;
    if (const std::optional<TextRecognizer::Words> cached = words()) {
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
    if (!word) {
        if (beep)
            beep();
        return;
    }
    const double margin = std::max(minRedactionMargin, redactionMargin * Geometry::height(word->rect));
    const RedactLayer box(Geometry::grown(word->rect, margin));
    m_selectedRedactID = box.id();
    update();
    m_awaitingNewRedact = true;
    if (std::exchange(m_hoveredWord, std::nullopt))
        update();
    Layers layers = m_layers;
    layers.push_back(box);
    proposeLayers(layers);
}

bool AnnotationCanvas::sameColor(RGBA a, RGBA b)
{
    return std::abs(a.r - b.r) < sameColorTolerance && std::abs(a.g - b.g) < sameColorTolerance &&
           std::abs(a.b - b.b) < sameColorTolerance && std::abs(a.a - b.a) < sameColorTolerance;
}
