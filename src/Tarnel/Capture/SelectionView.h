#pragma once

// The area selection over a frozen screen: the screen dimmed, a rectangle dragged out of it shown
// undimmed with a white border, and the crosshair with its readout at the pointer. A press turns
// into a drag once the pointer is 2 points away; the drag's end completes the selection when it
// is more than 10 points wide and high, and cancels otherwise.
//
// Pointer positions are held to the view's bounds: a drag may go on beyond the screen, but nothing
// beyond it was frozen, so the rectangle stops at the screen's edge.

#include <functional>
#include <optional>

#include <QPointF>
#include <QRectF>
#include <QString>

#include "CaptureCrosshair.h"
#include "FrozenScreenView.h"

class SelectionView : public FrozenScreenView
{
    Q_OBJECT

public:
    // `initialPoint` is where the crosshair is shown before the pointer first moves.
    SelectionView(const QImage& frozenScreen, std::optional<QPointF> initialPoint, QWidget* parent = nullptr);

    // Called once with the chosen rectangle, in the view's points, with positive width and height.
    std::function<void(const QRectF&)> onComplete;

    // A line shown at the top of the overlay; none by default.
    void setHint(const QString& hint);

protected:
    void paintOver(QPainter& painter, const QRect& area) const override;
    void paintOnTop(QPainter& painter) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    struct State
    {
        // The last known pointer position.
        std::optional<QPointF> pointer;
        QRectF currentRect;
        bool isDragging = false;
    };

    void change(const State& next);
    static QRegion crosshairArea(const State& state);
    QPointF heldInside(const QPointF& position) const;
    // The screen's pixels under the press and the pointer, both included.
    QRectF spanned(const QPointF& pressedAt, const QPointF& position) const;
    static CaptureCrosshair crosshair(const State& state);

    State m_state;
    std::optional<QPointF> m_pressedAt;
    QString m_hint;
};
