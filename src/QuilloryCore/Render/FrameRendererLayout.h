#pragma once

// The device geometry of a frame style for one shot: how large the framed device is, where its
// display area lies and where the shot is drawn. Pure arithmetic; the drawing is FrameRenderer's.
//
// Every rectangle is in the device's own space: the device box is (0, 0, size), y grows downwards.
// Lengths are in the shot's units, so a frame scales with the shot. Windows, browsers and the stack
// scale their bars and radii with unit(); the phone, tablet and laptop with their screen's sides.

#include "QuilloryCore/Look/FrameStyle.h"

#include <QRectF>
#include <QSizeF>

namespace FrameRenderer {

struct Layout
{
    // The whole device box; the canvas is sized from it.
    QSizeF size;
    // The display area; the drawers clip the shot to it.
    QRectF screen;
    double screenRadius = 0;
    // Where the whole shot is drawn: the screen itself, or an aspect fill of the shot over the
    // screen that the screen's clip cuts on two sides.
    QRectF shotRect;

    // Exact and memberwise.
    friend bool operator==(const Layout& a, const Layout& b);
};

// min(3, max(0.45, longer side / 1400)): 1 for a shot 1400 units on its longer side.
double unit(const QSizeF& shot);

// The layout of style around a shot. cornerRadius is the radius wanted for a bare shot; only None
// and Stack read it (Stack rounds by at least 10 units).
Layout layout(const QSizeF& shot, FrameStyle style, double cornerRadius);

// The rectangle in which content, scaled with its aspect kept, covers target: centred across, and
// top-aligned or centred down. The target itself when content has a side not above 0.
QRectF cover(const QSizeF& content, const QRectF& target, bool topAligned);

// The rounded corners of window and browser frames, which the window drawer and the canvas geometry
// share: 11 units.
double windowCornerRadius(double unit);

} // namespace FrameRenderer
