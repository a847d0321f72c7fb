#pragma once

// The seam between an editing session and its annotation canvas. It creates the canvas, hands every
// finished gesture of it to the session (which makes it the layers, one undo step and an autosave),
// installs on the session the two actions through which the session drives the canvas, and copies
// the session's document state and the host's overlay into the canvas.
//
// The host owns session, bridge and canvas: it takes the canvas from canvas(), parents and places
// it, ends the session with closeWhenSaved() and deletes bridge and canvas with deleteLater(), never
// inside a session signal. Nothing here keeps the other side alive: the canvas's callbacks and the
// bridge hold the session weakly, the session's actions hold the canvas weakly, and each does
// nothing once its target is gone. The newest canvas of a session takes the session's actions over.
//
// The copy into the canvas runs once at creation and then at most once per event-loop turn after
// the session or the overlay changed. It never runs inside a session signal: the canvas hands its
// layers over inside its own mouse-release handler, and a copy there would re-enter the canvas.
// Each copy assigns every value, also an equal one: the canvas decides what an assignment changes.
//
// GUI thread only.

#include "Tarnel/Editor/AnnotationCanvas.h"

#include <QObject>
#include <QPointer>
#include <optional>

class EditorSession;
class TextRecognizer;

class AnnotationCanvasView : public QObject
{
    Q_OBJECT

public:
    explicit AnnotationCanvasView(EditorSession& session, QObject* parent = nullptr);
    // With the recogniser the canvas asks for words, for tests.
    AnnotationCanvasView(EditorSession& session, TextRecognizer& recognizer, QObject* parent = nullptr);

    // The canvas, parentless until the host places it; null once deleted.
    AnnotationCanvas* canvas() const { return m_canvas; }

    // Placement inside a displayed backdrop; none when the canvas lies directly over the shot.
    const std::optional<AnnotationCanvas::Overlay>& overlay() const { return m_overlay; }
    void setOverlay(std::optional<AnnotationCanvas::Overlay> overlay);

private:
    void connectSession();
    void installCallbacks();
    void installSessionActions();
    void scheduleUpdate();
    // Copies the base image, the overlay, the layers, the tool, the width and the colour, in order.
    void update();
    void assignBaseImage(const std::optional<QImage>& image);

    QPointer<EditorSession> m_session;
    QPointer<AnnotationCanvas> m_canvas;
    std::optional<AnnotationCanvas::Overlay> m_overlay;
    bool m_updateScheduled = false;
};
