#include "SelectionView.h"

#include "QuilloryCore/Geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal crosshairArm = 16;
constexpr qreal crosshairRing = 6;
constexpr qreal minimumSide = 10;
// How far the border and the dimming's soft edges reach from the selection's edges.
constexpr qreal edgeReach = 2;

QRectF spanned(const QPointF& a, const QPointF& b)
{
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
                  std::abs(a.y() - b.y()));
}

int truncated(qreal value)
{
    return int(std::trunc(value));
}

} // namespace

SelectionView::SelectionView(const QImage& frozenScreen, std::optional<QPointF> initialPoint, QWidget* parent)
    : FrozenScreenView(frozenScreen, parent)
{
    m_state.pointer = initialPoint;
}

void SelectionView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QRect& area : event->region()) {
        painter.setClipRect(area);
        paintBackdrop(painter, area);
        paintDimming(painter);
        if (m_state.isDragging)
            paintBorder(painter);
    }
    if (m_state.pointer) {
        painter.setClipRegion(event->region());
        crosshair(m_state).paint(painter, *m_state.pointer);
    }
}

void SelectionView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF position = heldInside(event->position());
    m_pressedAt = position;
    State next = m_state;
    next.pointer = position;
    change(next);
}

void SelectionView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = heldInside(event->position());
    State next = m_state;
    next.pointer = position;
    if (m_pressedAt && (m_state.isDragging || isDrag(*m_pressedAt, position))) {
        next.isDragging = true;
        next.currentRect = spanned(*m_pressedAt, position);
    }
    change(next);
}

void SelectionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressedAt)
        return;
    const QPointF pressedAt = *std::exchange(m_pressedAt, std::nullopt);
    const QPointF position = heldInside(event->position());
    if (!m_state.isDragging && !isDrag(pressedAt, position))
        return;
    const QRectF selection = spanned(pressedAt, position);
    if (selection.width() > minimumSide && selection.height() > minimumSide) {
        end([&] {
            if (onComplete)
                onComplete(selection);
        });
        return;
    }
    State next = m_state;
    next.isDragging = false;
    change(next);
    cancel();
}

// Repaints only what differs between the two states: the crosshair where it was and where it is,
// the border's bands, and the area whose dimming changed.
void SelectionView::change(const State& next)
{
    const auto hole = [](const State& state) {
        return state.isDragging ? pixelsTouched(state.currentRect) : QRegion();
    };
    const auto border = [](const State& state) {
        if (!state.isDragging)
            return QRegion();
        return pixelsTouched(Geometry::grown(state.currentRect, edgeReach)) -
               pixelsTouched(Geometry::inset(state.currentRect, edgeReach, edgeReach));
    };
    const QRegion changed = crosshairArea(m_state) + crosshairArea(next) + (hole(m_state) ^ hole(next)) +
                            border(m_state) + border(next);
    m_state = next;
    update(changed);
}

QRegion SelectionView::crosshairArea(const State& state)
{
    if (!state.pointer)
        return QRegion();
    return pixelsTouched(Geometry::grown(crosshair(state).bounds(*state.pointer), 1));
}

QPointF SelectionView::heldInside(const QPointF& position) const
{
    return QPointF(std::clamp(position.x(), 0.0, qreal(width())),
                   std::clamp(position.y(), 0.0, qreal(height())));
}

CaptureCrosshair SelectionView::crosshair(const State& state)
{
    // While dragging the readout gives the selection's size, otherwise the pointer's position.
    const CaptureCrosshair::Label label =
        state.isDragging
            ? CaptureCrosshair::Label(truncated(state.currentRect.width()),
                                      truncated(state.currentRect.height()))
            : CaptureCrosshair::Label(truncated(state.pointer->x()), truncated(state.pointer->y()));
    return CaptureCrosshair(label, crosshairArm, crosshairRing);
}

void SelectionView::paintDimming(QPainter& painter) const
{
    QPainterPath outside;
    outside.addRect(rect());
    if (m_state.isDragging) {
        QPainterPath selection;
        selection.addRect(m_state.currentRect);
        outside = outside.subtracted(selection);
    }
    painter.fillPath(outside, QColor::fromRgbF(0, 0, 0, 0.25));
}

void SelectionView::paintBorder(QPainter& painter) const
{
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.9), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_state.currentRect);
}
