#pragma once

// The arithmetic of the canvas host, apart from its widgets: how a picture fits the space offered,
// which of the four presentations shows, and where the live canvas lies over a beautified backdrop.
// Pure functions; sizes are in view points, image sizes their pixels (one pixel per point).

#include "Tarnel/Editor/AnnotationCanvas.h"
#include "Tarnel/Editor/EditorSession.h"

#include <QSizeF>
#include <optional>

namespace EditorCanvasLayout {

// Points kept free on each side of the shown picture, and the least box it is fitted into, even
// when the area is smaller.
constexpr double margin = 32;
constexpr double minimumBox = 50;

// The box a picture is fitted into: the area less the margins, at least 50 × 50.
QSizeF availableBox(const QSizeF& area);
// The source scaled to the available box, keeping its aspect and never enlarged; a source without
// a positive width and height takes the whole box.
QSizeF fittedSize(const QSizeF& source, const QSizeF& area);

enum class Presentation
{
    // The session is still loading its screenshot: a spinner.
    Loading,
    // No base image: "File missing".
    FileMissing,
    // The Beautify tab's finished preview, no canvas.
    Preview,
    // The canvas over the plain screenshot, with its shadow.
    PlainCanvas,
    // The canvas over the look's backdrop.
    BeautifiedCanvas,
};

struct Choice
{
    Presentation presentation;
    // The note that the marks are made on the uncropped, unturned screenshot.
    bool showsUncroppedNote = false;

    friend bool operator==(const Choice&, const Choice&) = default;
};

Choice choose(bool hasBaseImage, EditorSession::InspectorTab tab, bool hasPreview,
              const BeautifyOptions& look, bool hasBackdrop);

// The canvas over the backdrop: the size the whole beautified canvas is shown at, and where the
// shot lies in it.
struct BeautifiedPlacement
{
    QSizeF shownSize;
    AnnotationCanvas::Overlay overlay;
};

// None when the look's canvas has no width to scale by (an empty base image).
std::optional<BeautifiedPlacement> beautifiedPlacement(const QSizeF& imageSize, const BeautifyOptions& look,
                                                       const QSizeF& area);

} // namespace EditorCanvasLayout
