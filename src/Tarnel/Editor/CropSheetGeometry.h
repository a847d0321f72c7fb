#pragma once

// The rules of the crop sheet over plain values, apart from any widget: where the turned picture
// lies in the canvas, which handle a press grabs, the overlay paths, and how the aspect choice,
// the turn buttons, Reset and Done change the sheet's state or the look.
//
// The crop is normalised to the picture as the sheet shows it (turned by the sheet's quarter
// turns), origin top left, y down; (0, 0, 1, 1) means no crop. Boxes and points are in the
// canvas's own view points.
//
// The hit test is the sheet's own, with fixed reaches in view points: the core's
// CropBox::handle caps its reaches at a third of the box, which grabs other handles on small boxes.

#include "QuilloryCore/Look/BeautifyOptions.h"
#include "QuilloryCore/Look/CropAspect.h"
#include "QuilloryCore/Look/CropBox.h"

#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <optional>

namespace CropSheetGeometry {

// The picture's size turned by the quarter turns: width and height swap when they are odd.
QSizeF turnedSize(const QSizeF& baseSize, int turns);
// The turned picture's width over its height, the height counting as at least 1.
double pixelAspect(const QSizeF& baseSize, int turns);

// The turned picture scaled up or down to fit `area`, centred in it; the zero rectangle when the
// picture or the area has no size.
QRectF fittedRect(const QSizeF& turnedSize, const QRectF& area);
// The crop in view points over the fitted picture.
QRectF cropBox(const QRectF& fitted, const QRectF& crop);

// The handle a press at `point` grabs: corners within 16 points on both axes (left before right,
// top before bottom), then the left and right edges, then the top and bottom, within 10 points,
// then the inside; none elsewhere.
std::optional<CropBox::Handle> handle(const QPointF& point, const QRectF& box);

// The crop after dragging `handle` by `translation` view points from `start`, the crop when the
// drag began: at least 32 view points on each side where the picture is that large, and keeping
// the locked ratio. `start` when the picture has no size.
QRectF dragged(const QRectF& start, CropBox::Handle handle, const QPointF& translation, const QRectF& fitted,
               CropAspect aspect, double pixelAspect);

// The dimming outside the crop: fitted and box as one path filled by the even-odd rule.
QPainterPath dimming(const QRectF& fitted, const QRectF& box);
// The rule-of-thirds lines over the box: the two verticals, then the two horizontals.
std::array<QLineF, 4> thirds(const QRectF& box);
// The four L-shaped corner marks, each a separate sub-path, just outside the box.
QPainterPath cornerHandles(const QRectF& box);

// The crop on choosing `aspect`: the largest box of its ratio centred in the whole picture; Free
// keeps the crop.
QRectF cropForAspect(CropAspect aspect, const QRectF& crop, double pixelAspect);

// One quarter turn of the sheet's state, clockwise or not.
int turnedTurns(int turns, bool clockwise);
// The same part of the picture in the new orientation, then, with a locked ratio, the largest box
// of that ratio inside it; `newPixelAspect` is that of the new orientation.
QRectF turnedCrop(const QRectF& crop, bool clockwise, CropAspect aspect, double newPixelAspect);

// Nothing to reset: no turns, the whole picture, and no locked ratio.
bool isReset(int turns, const QRectF& crop, CropAspect aspect);

// The look Done assigns: `look` with the turns, then the crop mapped back through them.
BeautifyOptions doneLook(BeautifyOptions look, int turns, const QRectF& crop);

} // namespace CropSheetGeometry
