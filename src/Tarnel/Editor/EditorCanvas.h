#pragma once

// The middle of every editor: fits the session's screenshot into the space it is given and shows
// one of four presentations: "File missing" when there is no base image; on the Beautify tab the
// finished preview; else the live canvas over the plain screenshot (with a soft shadow, and a note
// when the look crops or turns, since marks are made on the whole screenshot); or the live canvas
// over the look's backdrop, mapped so that marks land on the shot inside it.
//
// It owns no document state and never renders: it scales what the session has rendered, with the
// geometry of ImageCompositor. Preview and backdrop become pixmaps once when they change, never per
// paint. One canvas serves both canvas presentations and only gets a new geometry and overlay when
// a backdrop arrives or goes, so an open text field or a gesture in progress survives that; it is
// hidden, without input, while the preview or "File missing" shows. The canvas and its bridge are
// the host's, deleted later, never inside one of the session's signals. GUI thread only.

#include "Tarnel/Editor/EditorCanvasLayout.h"
#include "Tarnel/Shared/DropShadow.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class AnnotationCanvas;
class AnnotationCanvasView;
class CapsuleNote;
class ContentUnavailableView;
class EditorSession;
class QMouseEvent;

class EditorCanvas final : public QWidget
{
    Q_OBJECT

public:
    EditorCanvas(EditorSession& session, bool showsBackground, QWidget* parent = nullptr);
    ~EditorCanvas() override;

    EditorCanvasLayout::Presentation presentation() const { return m_choice.presentation; }
    // Where the picture, the canvas or the backdrop lies, in this widget's coordinates; empty for
    // "File missing".
    QRectF contentRect() const { return m_contentRect; }
    // The live canvas, once one has been needed.
    AnnotationCanvas* canvas() const;
    // The note over the plain canvas of a look that crops or turns.
    const CapsuleNote& uncroppedNote() const { return *m_uncroppedNote; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A press on the host while the screenshot loads is kept, with every move and release after
    // it, until the canvas shows and maps them; then they reach it in order, so that a stroke drawn
    // at once starts where it was pressed. A press on the host beside a shown canvas keeps the
    // pointer's moves and release here: once the canvas shows under them, they go on to it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showPreview();
    void showBackdrop();
    void relayout();
    // Centred in this widget, its corner on whole points so the canvas widget lies exactly on it.
    QRectF centred(const QSizeF& size) const;
    void placeCanvas(const QRectF& rect, std::optional<AnnotationCanvas::Overlay> overlay);
    // Sends a pointer event of the host on to the canvas when it shows under the pointer, or
    // wherever the pointer is while the canvas has a replayed press; false when there is none.
    bool passToCanvas(QMouseEvent& event);
    // Whether the canvas accepted it.
    bool sendToCanvas(AnnotationCanvas& canvas, const QMouseEvent& event);
    // Keeps a press while loading, and every event after it until the kept ones are replayed; false
    // for an event it does not keep.
    bool keep(const QMouseEvent& event);
    // Once the loading ends, the kept events are replayed on a later turn, when the canvas has
    // taken the loaded image, layers and placement (the session tells the end of loading before the
    // image); a presentation without the canvas drops them.
    void followKeptEvents();
    void replayKeptEvents(quint64 turn);
    void hideCanvas();

    EditorSession& m_session;
    const bool m_showsBackground;
    ContentUnavailableView* m_fileMissing;
    CapsuleNote* m_uncroppedNote;
    QPointer<AnnotationCanvasView> m_canvasView;
    QPixmap m_preview;
    QPixmap m_backdrop;
    DropShadow m_shotShadow;
    EditorCanvasLayout::Choice m_choice{EditorCanvasLayout::Presentation::FileMissing};
    QRectF m_contentRect;
    // The first press that came while loading and every event after it, in this widget's
    // coordinates.
    std::vector<std::unique_ptr<QMouseEvent>> m_kept;
    // Counts the replays scheduled: only the last one runs.
    quint64 m_replayTurn = 0;
    // The canvas has a press sent on by this widget whose release has not come yet.
    bool m_forwarding = false;
};
