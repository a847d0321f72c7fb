#pragma once

// A canvas for tests: over a plain image of a chosen size, with a fake recogniser, recording what it
// hands to its four callbacks, and counting its beeps.

#include "FakeRecognizer.h"
#include "Tarnel/Editor/AnnotationCanvas.h"

#include <QImage>
#include <memory>
#include <optional>
#include <vector>

using Layers = AnnotationCanvas::Layers;

inline QImage plainImage(int width, int height, QColor colour = QColor(230, 230, 230))
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return image;
}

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

    FakeRecognizer recognizer;
    std::unique_ptr<AnnotationCanvas> canvas;
    CanvasCalls calls;
};
