#include "SelectionView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "CaptureGeometry.h"
#include "OverlayCapsule.h"
#include "QuilloryCore/Geometry.h"

namespace {

constexpr qreal crosshairArm = 16;
constexpr qreal crosshairRing = 6;
constexpr qreal minimumSide = 10;
// How far the border and the dimming's soft edges reach from the selection's edges.
constexpr qreal edgeReach = 2;

int truncated(qreal value)
{
    return int(std::trunc(value));
}

// One side of the selection's border: a line at `at` (y for the top and bottom, x for the left and
// right) from `from` to `to` along it.
struct Side
{
    bool horizontal;
    qreal at;
    qreal from;
    qreal to;

    // What the line and the soft edges beside it can touch between `begin` and `end` along it.
    QRectF reach(qreal begin, qreal end) const
    {
        const qreal length = end - begin + 2 * edgeReach;
        return horizontal ? QRectF(begin - edgeReach, at - edgeReach, length, 2 * edgeReach)
                          : QRectF(at - edgeReach, begin - edgeReach, 2 * edgeReach, length);
    }
    QRectF reach() const { return reach(from, to); }
};

std::array<Side, 4> sidesOf(const QRectF& r)
{
    return {Side{true, r.top(), r.left(), r.right()}, Side{true, r.bottom(), r.left(), r.right()},
            Side{false, r.left(), r.top(), r.bottom()}, Side{false, r.right(), r.top(), r.bottom()}};
}

// Where the drawing of a border (none when absent) differs from one rectangle to the next. A side
// that stays on its line changes only around the ends that moved, so a drag repaints thin strips
// rather than the whole outline.
std::vector<QRectF> borderChanges(const std::optional<QRectF>& before, const std::optional<QRectF>& after)
{
    std::vector<QRectF> changed;
    if (!before || !after) {
        for (const std::optional<QRectF>& border : {before, after}) {
            if (border) {
                for (const Side& side : sidesOf(*border))
                    changed.push_back(side.reach());
            }
        }
        return changed;
    }
    const std::array<Side, 4> old = sidesOf(*before);
    const std::array<Side, 4> now = sidesOf(*after);
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (old[i].at != now[i].at) {
            changed.push_back(old[i].reach());
            changed.push_back(now[i].reach());
            continue;
        }
        if (old[i].from != now[i].from)
            changed.push_back(
                old[i].reach(std::min(old[i].from, now[i].from), std::max(old[i].from, now[i].from)));
        if (old[i].to != now[i].to)
            changed.push_back(old[i].reach(std::min(old[i].to, now[i].to), std::max(old[i].to, now[i].to)));
    }
    return changed;
}

} // namespace

SelectionView::SelectionView(const QImage& frozenScreen, std::optional<QPointF> initialPoint, QWidget* parent)
    : FrozenScreenView(frozenScreen, 0.25, parent)
{
    m_state.pointer = initialPoint;
}

// The screen dimmed but for the selection, which has a white border centred on its edge. Only the
// part inside `area` is made into a shape: the raster engine would walk all of a screen-sized one.
void SelectionView::paintOver(QPainter& painter, const QRect& area) const
{
    const QColor shade = QColor::fromRgbF(0, 0, 0, dimming());
    if (!m_state.isDragging) {
        painter.fillRect(area, shade);
        return;
    }
    QPainterPath outside;
    outside.addRect(area);
    QPainterPath selection;
    selection.addRect(m_state.currentRect);
    painter.fillPath(outside.subtracted(selection), shade);
    paintOutline(painter, m_state.currentRect, 1, QColor::fromRgbF(1, 1, 1, 0.9));
}

void SelectionView::setHint(const QString& hint)
{
    m_hint = hint;
    update();
}

void SelectionView::paintOnTop(QPainter& painter) const
{
    if (!m_hint.isEmpty())
        OverlayCapsule::hint(m_hint, width()).paint(painter);
    if (m_state.pointer)
        crosshair(m_state).paint(painter, *m_state.pointer);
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

// The view may appear under the pointer, or the pointer come back to it, without a move.
void SelectionView::enterEvent(QEnterEvent* event)
{
    FrozenScreenView::enterEvent(event);
    State next = m_state;
    next.pointer = heldInside(event->position());
    change(next);
}

// Repaints only what differs between the two states: the crosshair where it was and where it is,
// the area whose dimming changed, and the parts of the border that moved.
void SelectionView::change(const State& next)
{
    const auto border = [](const State& state) {
        return state.isDragging ? std::optional<QRectF>(state.currentRect) : std::nullopt;
    };
    const auto hole = [&](const State& state) {
        return pixelsTouched(border(state).value_or(Geometry::null()));
    };
    QRegion changed = crosshairArea(m_state) + crosshairArea(next) + (hole(m_state) ^ hole(next));
    for (const QRectF& area : borderChanges(border(m_state), border(next)))
        changed += pixelsTouched(area);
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

QRectF SelectionView::spanned(const QPointF& pressedAt, const QPointF& position) const
{
    return CaptureGeometry::pixelsUnder(pressedAt, position, 1 / devicePixelRatioF(), size());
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
