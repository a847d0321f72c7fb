#pragma once

// The quick editor's vertical size control: a white knob on a tapered grey track, wide at the top
// (large sizes) and narrow at the bottom. A press sets the size at once and a drag moves it in whole
// steps, each written out as a choice, also when unchanged (the session decides whether anything
// changed). A size set from outside only moves the knob.
//
// The size dot that shows a mark's size while dragging lies outside the control, and a widget only
// paints inside itself, so it is a separate overlay (BrushSizeDot) that the host places from the
// knob's centre, which the slider reports. Both shadows are pictures made once per size: a drag only
// moves the knob's. GUI thread only.

#include "Tarnel/Shared/DropShadow.h"

#include <QWidget>

class BrushSizeSlider final : public QWidget
{
    Q_OBJECT

public:
    struct Metrics
    {
        double lowest = 1;
        double highest = 20;
        int trackHeight = 240;
        double topWidth = 16;
        double bottomWidth = 4;
        double knob = 22;
    };

    static constexpr int controlWidth = 32;

    // The size for a pointer at height y: the knob's centre follows the pointer, rounded to a whole
    // step (halves away from zero), the highest above the knob's travel and the lowest below it.
    static double valueAt(double y, const Metrics& metrics);
    // The knob's top edge for a size; a size outside the range puts it at the nearer end.
    static double knobTop(double value, const Metrics& metrics);

    // With the quick editor's metrics.
    explicit BrushSizeSlider(QWidget* parent = nullptr);
    BrushSizeSlider(const Metrics& metrics, QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    bool isDragging() const { return m_dragging; }
    // The knob's centre in the control's coordinates.
    QPointF knobCentre() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // On every press and move, whole sizes only.
    void valueChosen(double value);
    void draggingChanged(bool dragging);
    // The knob has moved; the host moves the size dot along.
    void knobMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPainterPath trackShape() const;
    QRectF knobRect() const;
    void choose(double y);
    void setDragging(bool dragging);

    const Metrics m_metrics;
    double m_value;
    bool m_dragging = false;
    DropShadow m_trackShadow;
    DropShadow m_knobShadow;
};
