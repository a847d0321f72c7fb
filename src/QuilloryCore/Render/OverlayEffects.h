#pragma once

// The decorative particles of a look, drawn around the content of the beautify canvas.
//
// Every particle comes from a generator seeded by the canvas size and the effect alone, so the
// preview, the editor's live view and the saved image of one look agree. Drawing happens in two
// passes: behind (on the background, before the content) and front (over the content and its
// shadow). Sparkles and bokeh are drawn only behind. Confetti and streamers are drawn behind, except
// pieces anchored near the content's border, which may come to the front and overlap its edge a
// little; such a piece is scaled down until it overlaps no more than maxFrontDepth.
//
// Coordinates are those of the full-size canvas, origin top left, y down; particle sizes are
// fractions of the canvas's longer side.

#include "QuilloryCore/Look/OverlayEffect.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>
#include <vector>

class QPainter;

namespace OverlayEffects {

enum class Pass
{
    Behind,
    Front,
};

// One confetti or streamer piece.
struct Piece
{
    // In canvas coordinates.
    QPainterPath path;
    QColor color;
    // Above 0: the path is stroked with this width; 0: it is filled.
    double lineWidth = 0;
    bool front = false;

    // The path's tight bounds, grown by half the line width when it is stroked.
    QRectF bounds() const;
};

// Draws the pass of effect on a canvas of the given size around content. Nothing for None or an
// empty canvas.
void draw(OverlayEffect effect, const QSizeF& canvas, const QRectF& content, Pass pass, QPainter& painter);

// The confetti or streamer pieces in the order they are made; empty for the other effects and for an
// empty canvas. Front pieces that cannot be made shallow enough are left out.
std::vector<Piece> pieces(OverlayEffect effect, const QSizeF& canvas, const QRectF& content);

// From the canvas size rounded to whole units and the effect; a side that is not a finite,
// non-negative number of units counts as 0.
quint64 seed(const QSizeF& canvas, OverlayEffect effect);

// How deep a front piece may reach into the content: 3 % of the canvas's longer side.
double maxFrontDepth(const QSizeF& canvas);

// How deep a reaches into b: the smallest overlap along either axis, 0 when they do not meet.
double depth(const QRectF& a, const QRectF& b);

} // namespace OverlayEffects
