#pragma once

// One look: how a screenshot is presented when it is beautified. A plain value whose fields
// callers read and assign directly; the model checks no ranges. The default look means that
// beautify is off.
//
// Lengths are fractions, not points: padding is a fraction of the framed content's longer side,
// shadow and corner radius are strengths from 0 to 1. The crop is normalised to the unrotated shot
// (origin top left, y down) and is kept as given, even partly outside the shot; effectiveCrop()
// says what is really cut. Quarter turns are clockwise, read modulo 4, but stored as given, so 4
// turns transform nothing yet are not the default look.

#include "QuilloryCore/Look/AspectRatio.h"
#include "QuilloryCore/Look/BeautifyBackground.h"
#include "QuilloryCore/Look/ContentPosition.h"
#include "QuilloryCore/Look/FrameStyle.h"
#include "QuilloryCore/Look/OverlayEffect.h"

#include <QRectF>
#include <QtGlobal>
#include <optional>

struct BeautifyOptions
{
    BeautifyBackground background;
    FrameStyle frame = FrameStyle::None;
    double padding = 0;
    double cornerRadius = 0;
    double shadow = 0;
    AspectRatio aspect = AspectRatio::Auto;
    ContentPosition position = ContentPosition::Center;
    OverlayEffect effect = OverlayEffect::None;
    std::optional<QRectF> crop;
    qint64 rotationQuarterTurns = 0;

    // The look equals the default one: beautify is off.
    bool isIdentity() const;
    // The crop clipped to the shot; nothing when it leaves no area or keeps the whole shot.
    std::optional<QRectF> effectiveCrop() const;
    // 0…3; −1 gives 3.
    int normalizedQuarterTurns() const;
    // The renderer must work from a cropped or turned copy of the shot.
    bool transformsShot() const;

    // The crop as the crop sheet shows it, on the turned shot; the whole view when nothing is cut.
    QRectF cropInView() const;
    // Stores a crop drawn on the turned shot, rounded to 4 decimals so that a round trip through
    // the view gives back the stored crop exactly. Nothing, or a crop that cuts nothing, clears it.
    void setCropInView(const std::optional<QRectF>& viewCrop);

    // Exact and memberwise; the quarter turns compare as stored, not modulo 4.
    friend bool operator==(const BeautifyOptions& a, const BeautifyOptions& b);
};
