#pragma once

// The interactive annotation surface of the editor. It shows a copy of the session's layers, turns
// pointer and keyboard input into whole new layer arrays for its owner, and owns only what is
// transient: a gesture in progress, the selected text or redaction box, an open text field and the
// recognised word under the pointer. It never changes its own `layers`: a gesture proposes a new
// array through onLayersChanged, and the owner assigns what it adopts back.
//
// Geometry of layers is in the base image's pixels; the widget works in view points (device-
// independent pixels), top left and y down like the image, so nothing is flipped. The reference
// rectangle is the overlay's shot rectangle, else the bounds; scale (image pixels per view point) and
// the mapping are computed on every use, so they follow a resize or a new overlay at once.
//
// Every assignment of layers, tool, colour, selected text and overlay runs that field's observer,
// also for an equal value: each decides for itself whether anything changed. A change of the
// selected text is reported on the next turn of the event loop, never inside the owner's own update,
// and not at all once the canvas is gone.
//
// GUI thread only. Recognised words come from a TextRecognizer, read synchronously from its cache;
// the canvas asks it to recognise only when it has nothing cached.

#include "QuilloryCore/Annotation/AnnotationTool.h"
#include "QuilloryCore/Annotation/AnyAnnotationLayer.h"
#include "QuilloryCore/Look/OverlayEffect.h"
#include "QuilloryCore/RGBA.h"
#include "Tarnel/Editor/CanvasImageCache.h"
#include "Tarnel/Editor/LiveStrokeBuffer.h"
#include "Tarnel/Editor/TextDrag.h"
#include "Tarnel/Editor/TextRecognizer.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QTimer;
class TextEditField;

class AnnotationCanvas : public QWidget
{
    Q_OBJECT

public:
    using Layers = std::vector<AnyAnnotationLayer>;

    // Where the shot lies inside a displayed beautified backdrop, built by the canvas host.
    struct Overlay
    {
        // The shot, in view points: the reference rectangle of the mapping.
        QRectF shotRect;
        // The device's display area, in view points; the shot rectangle when the look has no device.
        QRectF screen;
        // The look's decoration, whose front pass the canvas draws.
        OverlayEffect effect = OverlayEffect::None;
        // The look's canvas and its content rectangle, in canvas pixels.
        QSizeF canvas;
        QRectF content;
        // View points per canvas pixel.
        double viewScale = 1;

        friend bool operator==(const Overlay& a, const Overlay& b);
    };

    explicit AnnotationCanvas(QWidget* parent = nullptr);
    explicit AnnotationCanvas(TextRecognizer& recognizer, QWidget* parent = nullptr);
    // Commits an open text field, as endTextEditing() does.
    ~AnnotationCanvas() override;

    // A picture of the base image at about the size the canvas will show it, made off the GUI
    // thread by a host that knew the base image early: stretched over the bounds until the canvas
    // has scaled the base image to its own size, so that a large shot shows from the first frame.
    // Nothing without a base image.
    void setShotStandIn(const QImage& picture);

    // The screenshot's unedited pixels; assigning runs no observer. A new image starts making its
    // blurred and pixelated copies in the background: blur and pixelate marks show a plain grey
    // preview until they are ready.
    const std::optional<QImage>& baseImage() const { return m_baseImage; }
    void setBaseImage(std::optional<QImage> image);

    // The session's layers, bottom first.
    const Layers& layers() const { return m_layers; }
    void setLayers(Layers layers);

    // A change of tool clears the hovered word and, for a tool that works on text, warms the
    // recognised words; it keeps selections, the text field and any gesture.
    AnnotationTool currentTool() const { return m_currentTool; }
    void setCurrentTool(AnnotationTool tool);

    // The colour of new layers and of the open text field; committed layers never change here.
    RGBA currentColor() const { return m_currentColor; }
    void setCurrentColor(RGBA color);

    // The width setting in view points.
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }

    // Placement inside a displayed backdrop; none when the canvas lies directly over the shot.
    const std::optional<Overlay>& overlay() const { return m_overlay; }
    void setOverlay(std::optional<Overlay> overlay);

    const std::optional<QUuid>& selectedTextID() const { return m_selectedTextID; }
    void setSelectedTextID(std::optional<QUuid> id);
    const std::optional<QUuid>& selectedRedactID() const { return m_selectedRedactID; }

    // Every proposed new layer array.
    std::function<void(const Layers&)> onLayersChanged;
    // A text field opened (true) or closed (false).
    std::function<void(bool)> onEditingTextChanged;
    // The selected text changed: the layer, or none.
    std::function<void(const std::optional<TextLayer>&)> onSelectedTextChanged;
    // True when a press begins, false when it ends.
    std::function<void(bool)> onInteraction;

    // Image pixels per view point: the image's width (the reference's without an image) over the
    // reference rectangle's width, counted as at least 1.
    double scale() const;
    QPointF toImage(QPointF viewPoint) const;
    QPointF toView(QPointF imagePoint) const;

    // The recognised words of this very base image when they are cached; never starts recognition.
    std::optional<TextRecognizer::Words> words() const;
    // Starts recognising the base image in the background unless it is cached or already running.
    void prepareTextRecognition();

    // The base image as a drawable bitmap, made once per image and then the very same QImage on
    // every call, so that the core's identity-keyed caches keep hitting. A base image that is a
    // drawable bitmap already comes back itself. None without a base image or when no bitmap can be
    // made (an older entry is kept then).
    std::optional<QImage> drawingImage();

    // The first text, or redaction, layer with that id.
    std::optional<TextLayer> textLayer(const QUuid& id) const;
    std::optional<RedactLayer> redactLayer(const QUuid& id) const;
    // The layers with every layer of that id, whatever its kind, replaced.
    Layers replaceLayer(const QUuid& id, const AnyAnnotationLayer& layer) const;
    // The layers with every text layer of that id replaced; other kinds with the id stay.
    Layers replaceText(const TextLayer& text) const;

    // A new empty text at an image point, as the text tool places it: the current colour, sized for
    // the width setting.
    TextLayer newText(QPointF imagePoint) const;
    // Opens a text field over the layer; only while none is open.
    void beginEditing(const TextLayer& layer, bool isNew);
    // Commits and closes the open field; nothing when none is open. Text that is empty once trimmed
    // deletes an existing layer and adds nothing new.
    void endTextEditing();
    // The open field, if any.
    TextEditField* editField() const;

    // The layer a drag snapped to text, or a pixel or blend stroke, would commit now; a fresh id on
    // every call.
    std::optional<AnyAnnotationLayer> draftLayer() const;
    // The recognised word under the pointer while the redact tool hovers, image space.
    const std::optional<QRectF>& hoveredWord() const { return m_hoveredWord; }

    // Blacks out the recognised word at the image point with a new selected redaction box: at once
    // when the words are cached, else once this image's recognition has ended (nothing when the
    // canvas is gone by then). A point on no word beeps.
    void redactWord(QPointF imagePoint);
    // The system's beep; tests count it instead.
    std::function<void()> beep;

    // Equal for the canvas's purposes: each component less than 0.01 apart.
    static bool sameColor(RGBA a, RGBA b);

    // How many device-size pictures the painting has made (the scaled shot, the committed layers,
    // the blurred view); for tests of its caches.
    int cacheRebuildsForTesting() const;
    // The blurred and pixelated copies of the base image are made.
    bool effectCopiesReady();
    // The scaled shot for the current size is made (it is made in the background).
    bool shotReadyForTesting() const;

protected:
    // Paints the dirty area from the fields, bottom up: the shot (without an overlay), the pixel
    // effects cut at the device's screen, the look's front decorations, the other layers with the
    // live replacements, the stroke in progress, the dragged shape, the handles and the hovered word.
    void paintEvent(QPaintEvent* event) override;
    // Only the left button draws; a move without a button is the hover.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // While sizes keep changing, the held pictures are stretched; they are made anew once it stops.
    void resizeEvent(QResizeEvent* event) override;
    // Ends a gesture whose release will not come, and a text field the host hides.
    void hideEvent(QHideEvent* event) override;
    // Backspace and Delete remove the selected box, Escape drops the selection; other keys, these
    // keys with nothing selected and Ctrl, Alt or Meta combinations go on to the parent. A shortcut
    // on such a key gives way while the canvas acts on it.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Beyond the ends of a text, and above a redaction box, view points.
    static constexpr double textHandlePadding = 10;
    static constexpr double rotationHandleOffset = 22;

    struct Editing
    {
        TextLayer layer;
        bool isNew;
        QPointer<TextEditField> field;
    };

    struct DrawingCache
    {
        QImage source;
        QImage image;
    };

    void press(QPointF viewPoint, int clickCount);
    void drag(QPointF viewPoint);
    void release(QPointF viewPoint);
    void releaseSnappedDrag(QPointF viewPoint);
    // The box steps of a press: the selected box's handles, selecting and moving a box, dropping a
    // selection. False when the press goes on to the drawing tools.
    bool pressOnBox(QPointF viewPoint, QPointF imagePoint, int clickCount);
    // The topmost text, or redaction box, within reach of an image point.
    std::optional<TextLayer> topTextLayer(QPointF imagePoint) const;
    std::optional<RedactLayer> topRedactLayer(QPointF imagePoint) const;
    // -1 when the left handle of the text is within reach of the view point, else +1 for the right
    // one, else none.
    std::optional<double> handleSide(QPointF viewPoint, const TextLayer& text) const;
    bool inReach(QPointF viewPoint, QPointF imageHandle) const;
    void dragBox(QPointF imagePoint);
    void releaseBox();
    void pressEraser(QPointF imagePoint);
    // Marks every layer within reach of the path from the last sampled point to this one.
    void erase(QPointF imagePoint);
    void releaseEraser();
    bool actsOnKey(const QKeyEvent& event) const;
    std::optional<AnyAnnotationLayer> finishedLayer(QPointF viewPoint);
    std::optional<AnyAnnotationLayer> finishedRedaction(QPointF viewPoint);
    // Clears a gesture whose release never came, committing nothing.
    void abandonGesture();
    void reportInteraction(bool pressed);
    void hover(QPointF viewPoint);
    std::optional<QRectF> wordToHover(QPointF viewPoint) const;
    void setHoveredWord(std::optional<QRectF> word);
    QList<QPointF> toImage(const std::vector<QPointF>& viewPoints) const;
    QRectF toImage(QPointF viewCorner, QPointF otherViewCorner) const;

    QRectF referenceRect() const;

    // Repaints only where something changed. A gesture repaints where it was last painted and
    // where it is now; a stroke only its newest segment; new layers only the areas of the layers
    // that differ. View points, grown to whole pixels and the antialiasing's reach.
    void updateArea(const QRectF& area);
    // Repaints where the layers with those ids paint.
    void updateLayers(const QSet<QUuid>& ids);
    // Where a layer may paint, with the handles a selected box would show, view points.
    QRectF paintedArea(const AnyAnnotationLayer& layer) const;
    QRectF paintedArea(const Layers& layers) const;
    // The gesture in progress as it is painted: the stroke, the dragged shape, the draft layer and
    // the box dragged live.
    QRectF gestureArea() const;
    void updateGesture();
    // Where the stroke's segment from one view point to the next paints.
    QRectF segmentArea(QPointF from, QPointF to) const;

    // Painting, in AnnotationCanvasPainting.cpp.
    struct Device
    {
        QSize size;
        double ratio;
    };
    Layers visibleLayers() const;
    QRectF screenRect() const;
    QColor accentColor() const;
    void intoImageSpace(QPainter& painter) const;
    // What drawing layers reads of the canvas, as values, so that pictures of layers can also be
    // drawn on another thread.
    struct LayerDrawing
    {
        std::optional<QImage> image;
        QSizeF size;
        // The copies that blur and pixelate marks show are ready (or none of the layers needs them).
        bool copies = false;
        QRectF reference;
        double scale = 1;
    };
    LayerDrawing layerDrawing(const Layers& layers);
    // The layers in image space with the compositor's drawing, in one painter state as a saved image
    // stacks them; without a base image the kinds that read its pixels are left out.
    void drawLayers(QPainter& painter, const Layers& layers);
    static void drawLayers(QPainter& painter, const Layers& layers, const LayerDrawing& drawing);
    // A picture the layers' drawing makes anew for another size, made in the background while the
    // held one is stretched.
    void makeInBackground(CanvasImageCache& cache, const CanvasImageCache::Key& key,
                          const CanvasImageCache::Draw& draw);
    // Runs paint with the painter clipped to the key's clip, if it has one.
    static void withinClip(QPainter& painter, const CanvasImageCache::Key& key,
                           const std::function<void()>& paint);
    // True when it painted an opaque shot over all of the bounds.
    bool paintShot(QPainter& painter, Device device);
    // The held picture of key, or the held one with only what changed drawn again; else a held
    // picture of other geometry standing in, while a picture for key is made in the background
    // once the size rests; else a new picture drawn by draw.
    void paintCached(QPainter& painter, CanvasImageCache& cache, const CanvasImageCache::Key& key,
                     const CanvasImageCache::Draw& draw);
    void prepareEffectCopies();
    void paintPixelEffects(QPainter& painter, const Layers& visible,
                           const std::optional<AnyAnnotationLayer>& draft, Device device);
    void paintFrontDecorations(QPainter& painter) const;
    void paintOtherLayers(QPainter& painter, const Layers& visible,
                          const std::optional<AnyAnnotationLayer>& draft, Device device);
    // The box dragged live in place of the committed layer, when that layer is the one dragged.
    std::optional<AnyAnnotationLayer> liveReplacement(const AnyAnnotationLayer& layer) const;
    // The layers as one picture held in cache.
    void paintLayerPicture(QPainter& painter, CanvasImageCache& cache, const Layers& layers, Device device);
    void paintLiveStroke(QPainter& painter, Device device);
    // Has the live stroke's picture made in the background, ready for the first highlighter or
    // blur stroke.
    void prepareLiveStroke(Device device);
    const QImage* blurredView(Device device);
    // The source scaled into the key's reference rectangle: the held picture, else one made at once
    // for a small source; else none, and it is made in the background. While a resize goes on, none
    // when a picture of another size is held: the caller stretches that one.
    const QImage* scaledPicture(CanvasImageCache& cache, std::optional<CanvasImageCache::Key>& pending,
                                const CanvasImageCache::Key& key, const QImage& source);
    void paintShapeDrag(QPainter& painter) const;
    void paintHandles(QPainter& painter) const;
    void drawHandle(QPainter& painter, QPointF viewPoint) const;
    void drawHandles(QPainter& painter, const TextLayer& text) const;
    void drawHandles(QPainter& painter, const RedactLayer& box) const;
    void paintHoveredWord(QPainter& painter) const;
    void styleEditField();
    void layoutEditField();
    void closeTextField(bool giveFocusBack);
    void proposeLayers(const Layers& layers);
    // The layers with one more on top.
    Layers adding(const AnyAnnotationLayer& layer) const;
    Layers removing(const QSet<QUuid>& ids) const;
    void reportSelectedText(const std::optional<TextLayer>& selected);
    void addRedaction(const std::optional<RecognizedWord>& word);

    TextRecognizer& m_recognizer;

    std::optional<QImage> m_baseImage;
    Layers m_layers;
    AnnotationTool m_currentTool = AnnotationTool::Pen;
    RGBA m_currentColor{1, 0, 0, 1};
    double m_lineWidth = 2;
    // The freehand stroke in progress, view points, and the area it covers.
    std::vector<QPointF> m_activePenPoints;
    QRectF m_strokeArea;
    // The gesture as it was last asked to be painted, view points.
    QRectF m_paintedGesture;
    // A drag that snaps to recognised text: its start and current end in image space, and its start
    // in view points for telling a click.
    std::optional<QPointF> m_snapStart;
    std::optional<QPointF> m_snapCurrent;
    std::optional<QPointF> m_dragStartView;
    // The layers the eraser has hit in the current drag, and its last sampled point (image space).
    QSet<QUuid> m_erasing;
    std::optional<QPointF> m_lastErasePoint;
    // A shape drag, view points.
    std::optional<QPointF> m_dragStart;
    std::optional<QPointF> m_dragCurrent;
    std::optional<QUuid> m_selectedTextID;
    std::optional<Editing> m_editing;
    std::optional<TextDrag> m_textDrag;
    // The dragged box as it would be committed now.
    std::optional<TextLayer> m_liveText;
    std::optional<QUuid> m_selectedRedactID;
    std::optional<RedactLayer> m_liveRedact;
    // A redaction box just made stays selected through the next layers assignment, which may not
    // hold it yet.
    bool m_awaitingNewRedact = false;
    // The recognised word under the pointer, image space.
    std::optional<QRectF> m_hoveredWord;
    std::optional<Overlay> m_overlay;
    std::optional<DrawingCache> m_cachedDrawing;
    CanvasImageCache m_shotCache;
    CanvasImageCache m_pixelEffectsCache;
    CanvasImageCache m_otherLayersCache;
    // The other layers above a box dragged live; the cache before holds those beneath it then.
    CanvasImageCache m_aboveLiveCache;
    // The blurred shot where the shot lies, for the blur stroke in progress.
    CanvasImageCache m_blurredViewCache;
    LiveStrokeBuffer m_liveStroke;
    bool m_liveStrokeRequested = false;
    // The scaled shot being made in the background.
    std::optional<CanvasImageCache::Key> m_requestedShot;
    std::optional<CanvasImageCache::Key> m_requestedBlurredView;
    // The drawing image whose copies are being made in the background; 0 for none.
    qint64 m_copiesRequestedFor = 0;
    bool m_resizing = false;
    bool m_painted = false;
    // The live blur stroke was drawn plain, its blurred view not ready yet.
    bool m_liveStrokePlain = false;
    QTimer* m_resizeSettle;
    // A press has been handled and its release has not come yet.
    bool m_pressed = false;
};
