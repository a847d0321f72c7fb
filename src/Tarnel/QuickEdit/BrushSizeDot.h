#pragma once

// The dot beside the size slider that shows, while the knob is dragged, how large a mark of the
// current tool will be: a circle of the tool's drawn width (4 to 120 points), in the colour (at 40 %
// for the highlighter) or, for the brush effects, in the thinnest material, with a white rim and a
// soft shadow. It fades in and out over 150 ms and never takes the pointer.
//
// It lies outside the slider, since a widget only paints inside itself and a wider slider would take
// clicks from the canvas: the host places it in its editing area and calls placeBeside() whenever
// the slider's knob or geometry moves. GUI thread only.

#include "QuilloryCore/Annotation/AnnotationTool.h"
#include "QuilloryCore/RGBA.h"
#include "Tarnel/Shared/DropShadow.h"

#include <QVariantAnimation>
#include <QWidget>

class BrushSizeSlider;

class BrushSizeDot final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double minimumDiameter = 4;
    static constexpr double maximumDiameter = 120;
    // From the slider's left edge to the dot's.
    static constexpr double distanceFromSlider = 44;

    // min(120, max(4, the tool's drawn width at the size)).
    static double diameter(AnnotationTool tool, double value);
    // The blur, pixel and blend brushes show the material, not a colour.
    static bool showsMaterial(AnnotationTool tool);
    // The circle's fill for a tool that shows its colour.
    static QColor colourFill(AnnotationTool tool, const RGBA& colour);

    explicit BrushSizeDot(QWidget* parent);

    void setTool(AnnotationTool tool);
    void setColor(const RGBA& color);
    void setValue(double value);
    // Fades in or out.
    void setShown(bool shown);
    // The current opacity of the fade, 0 to 1.
    double opacity() const { return m_opacity; }
    // Centres the dot on the knob, its left edge 44 points right of the slider's. Both must share a
    // window.
    void placeBeside(const BrushSizeSlider& slider);
    // The circle, in the parent's coordinates.
    QRectF circleGeometry() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF circleRect() const;

    AnnotationTool m_tool = AnnotationTool::Arrow;
    RGBA m_color;
    double m_value = 1;
    double m_opacity = 0;
    bool m_shown = false;
    QVariantAnimation m_fade;
    DropShadow m_shadow;
};
