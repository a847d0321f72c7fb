#include "EditorSession.h"

#include "QuilloryCore/Platform.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

namespace {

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
    if (!screenshot)
        return {};
    if (std::optional<LibraryService::EditState> saved = LibraryService::loadEditState(*screenshot))
        return std::move(*saved);
    return {LibraryService::loadImage(*screenshot).value_or(QImage()), {}, {}};
}

} // namespace

EditorSession::EditorSession(Screenshot& screenshot, QObject* parent)
    : QObject(parent), m_screenshot(&screenshot)
{
    load();
}

template <typename T> void EditorSession::update(T& field, const T& value, void (EditorSession::*changed)())
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
}

void EditorSession::setBaseImage(std::optional<QImage> image)
{
    if (!sameImage(m_baseImage, image)) {
        m_baseImage = std::move(image);
        Q_EMIT baseImageChanged();
    }
    m_baseBitmap = m_baseImage ? Platform::imageForDrawing(*m_baseImage) : std::nullopt;
}

void EditorSession::setLayers(const Layers& layers)
{
    update(m_layers, layers, &EditorSession::layersChanged);
    if (const Layers* current = m_undoStack.current(); !current || *current != m_layers) {
        m_undoStack.push(m_layers);
        Q_EMIT undoStackChanged();
    }
}

void EditorSession::setBeautify(const BeautifyOptions& beautify)
{
    update(m_beautify, beautify, &EditorSession::beautifyChanged);
}

void EditorSession::setTab(InspectorTab tab)
{
    update(m_tab, tab, &EditorSession::tabChanged);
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

void EditorSession::setColor(const QColor& color)
{
    updateColor(color);
    if (m_isEditingText || !m_selectedTextID)
        return;
    Layers recoloured = m_layers;
    for (AnyAnnotationLayer& layer : recoloured) {
        if (TextLayer* text = layer.text(); text && text->id() == *m_selectedTextID)
            text->color = RGBA::fromColor(color);
    }
    setLayers(recoloured);
}

void EditorSession::updateColor(const QColor& color)
{
    update(m_color, color, &EditorSession::colorChanged);
}

void EditorSession::setLineWidth(double width)
{
    update(m_lineWidth, width, &EditorSession::lineWidthChanged);
}

void EditorSession::setIsEditingText(bool editing)
{
    update(m_isEditingText, editing, &EditorSession::isEditingTextChanged);
}

bool EditorSession::isDirty() const
{
    return m_layers != m_savedLayers || m_beautify != m_savedBeautify;
}

void EditorSession::load()
{
    LibraryService::EditState state = editStateOf(m_screenshot);
    setBaseImage(state.original.isNull() ? std::nullopt : std::optional(std::move(state.original)));
    m_savedLayers = std::move(state.layers);
    m_savedBeautify = std::move(state.beautify);
    m_undoStack = {};
    m_undoStack.push(m_savedLayers);
    Q_EMIT undoStackChanged();
    setLayers(m_savedLayers);
    setBeautify(m_savedBeautify);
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
        updateColor(selected->color.toColor());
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
