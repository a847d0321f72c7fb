#pragma once

// A canvas for tests: over a plain image of a chosen size, with a fake recogniser, recording what it
// hands to its four callbacks, and counting its beeps.

#include "FakeRecognizer.h"
#include "Tarnel/Editor/AnnotationCanvas.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

using Layers = AnnotationCanvas::Layers;

inline QImage plainImage(int width, int height, QColor colour = QColor(230, 230, 230))
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return image;
}

// Gives a layer another layer's id, so that a layer made by the canvas can be compared with one
// made by a test. No document stores ids; AnnotationLayer is standard-layout, so its id is its
// first member.
template <typename Layer> Layer withId(Layer layer, const QUuid& id)
{
    static_assert(std::is_standard_layout_v<AnnotationLayer>);
    AnnotationLayer& base = layer;
    *reinterpret_cast<QUuid*>(&base) = id;
    return layer;
}

inline AnyAnnotationLayer withId(AnyAnnotationLayer layer, const QUuid& id)
{
    std::visit([&id](auto& kind) { kind = withId(kind, id); }, layer.variant());
    return layer;
}

// Pointer events at fractional view points, as a real pointer gives them.
namespace Pointer {

inline void send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
                 Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

inline void press(QWidget& widget, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    send(widget, QEvent::MouseButtonPress, at, button, button);
}

inline void doubleClick(QWidget& widget, QPointF at)
{
    send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    send(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

inline void move(QWidget& widget, QPointF to, Qt::MouseButtons buttons = Qt::LeftButton)
{
    send(widget, QEvent::MouseMove, to, Qt::NoButton, buttons);
}

inline void release(QWidget& widget, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    send(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// A press at the first point, a move to each point between, and a release at the last.
inline void drag(QWidget& widget, const std::vector<QPointF>& path)
{
    press(widget, path.front());
    for (std::size_t i = 1; i + 1 < path.size(); ++i)
        move(widget, path[i]);
    release(widget, path.back());
}

inline void click(QWidget& widget, QPointF at)
{
    drag(widget, {at});
}

} // namespace Pointer

// An overlay that places the shot at that rectangle, without a device or decoration.
inline AnnotationCanvas::Overlay overlayAt(QRectF shotRect)
{
    AnnotationCanvas::Overlay overlay;
    overlay.shotRect = shotRect;
    overlay.screen = shotRect;
    return overlay;
}

struct CanvasCalls
{
    std::vector<Layers> layers;
    std::vector<bool> editing;
    std::vector<std::optional<TextLayer>> selections;
    std::vector<bool> interactions;
    int beeps = 0;

    void record(AnnotationCanvas& canvas)
    {
        canvas.onLayersChanged = [this](const Layers& proposed) { layers.push_back(proposed); };
        canvas.onEditingTextChanged = [this](bool open) { editing.push_back(open); };
        canvas.onSelectedTextChanged = [this](const std::optional<TextLayer>& text) {
            selections.push_back(text);
        };
        canvas.onInteraction = [this](bool pressed) { interactions.push_back(pressed); };
        canvas.beep = [this] { ++beeps; };
    }
};

// A canvas of `viewSize` points over an image of `imageSize` pixels (none when empty), which the
// owner assigns its proposals back to when `adopting`, as the session and the bridge do.
struct TestCanvas
{
    explicit TestCanvas(QSize viewSize = QSize(500, 300), QSize imageSize = QSize(1000, 600))
        : canvas(std::make_unique<AnnotationCanvas>(recognizer.recognizer()))
    {
        canvas->resize(viewSize);
        if (!imageSize.isEmpty())
            canvas->setBaseImage(plainImage(imageSize.width(), imageSize.height()));
        calls.record(*canvas);
    }

    // Proposals become the canvas's layers, as the session and the bridge make them.
    void adoptProposals()
    {
        canvas->onLayersChanged = [this](const Layers& proposed) {
            calls.layers.push_back(proposed);
            canvas->setLayers(proposed);
        };
    }

    // The canvas reports to its recorder and asks its recogniser until it is gone, so both are
    // declared before it and outlive it.
    FakeRecognizer recognizer;
    CanvasCalls calls;
    std::unique_ptr<AnnotationCanvas> canvas;
};
