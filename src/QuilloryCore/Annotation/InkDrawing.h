#pragma once

// Freehand ink in our own compact binary format: strokes, each with an affine transform into the
// drawing's space and a colour, through points that each carry a location, a nib size and an
// opacity. A drawing layer keeps the encoded bytes; they are decoded to hit-test and to draw.
//
// Encoding, all little-endian:
//   "QINK", u32 version (1), u32 stroke count, then per stroke
//   f64 × 6 transform (m11 m12 m21 m22 dx dy: (x, y) goes to (m11·x + m21·y + dx, m12·x + m22·y + dy)),
//   f64 × 4 colour (sRGB r g b a), u32 point count, then per point
//   f32 × 5 (x, y, nib width, nib height, opacity).
// Points are kept in single precision, so encoding rounds them to the nearest float.
//
// The bytes come from documents and are not trusted: decoding checks every count against the bytes
// that remain before it reserves anything, holds at most maxPoints points, and fails on anything
// that does not add up (a short or overlong input, an unknown version, a number that is not finite,
// a colour or opacity outside 0...1, a negative nib, or a point the transform sends to infinity).
// Data in another format (such as ink stored on another platform) does not decode either: such a
// layer is hit-tested by its bounds and draws nothing.

#include <optional>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include "QuilloryCore/RGBA.h"

struct InkDrawing
{
    struct Point
    {
        QPointF location;
        // The nib's width and height at this point, before the stroke's transform.
        QSizeF size;
        double opacity = 1;
    };

    struct Stroke
    {
        QTransform transform;
        RGBA color;
        std::vector<Point> points;
    };

    // One stroke in drawing space: its points through the transform, and half the nib at each
    // point (half its larger side, scaled by the transform's area scale), in step.
    struct Polyline
    {
        std::vector<QPointF> points;
        std::vector<double> halfWidths;
    };

    std::vector<Stroke> strokes;

    static constexpr quint32 version = 1;
    static constexpr qint64 maxPoints = qint64(1) << 20;

    // Nothing when the bytes are not a drawing in this format, or while decoding is turned off.
    static std::optional<InkDrawing> decode(const QByteArray& data);
    QByteArray encode() const;

    // Decoding is on; tests that stand for a process that must not read ink turn it off.
    static void setDecodingEnabled(bool enabled);
    static bool decodingEnabled();

    std::vector<Polyline> polylines() const;
    // The rectangle the ink covers in drawing space, nibs included; null without points.
    QRectF bounds() const;

    // The part of the drawing inside `rect` (drawing space) on a transparent bitmap of
    // round(rect size × scale) pixels. Each stroke is composited once, so it is no darker where it
    // crosses itself; each segment is as wide as the larger nib of its two points, with round ends,
    // at the mean of their opacities times the colour's alpha. Nothing when the bitmap cannot be
    // made (an empty rectangle, a scale that gives no pixels or too many).
    std::optional<QImage> render(const QRectF& rect, double scale) const;

    friend bool operator==(const InkDrawing& a, const InkDrawing& b);
};
