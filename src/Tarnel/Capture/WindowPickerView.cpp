#include "WindowPickerView.h"

#include "QuilloryCore/Geometry.h"
#include "Tarnel/Shared/SystemFont.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace {

constexpr qreal highlightLineWidth = 3;
// The title's distance from the frame's top-left corner and from the screen's top edge.
constexpr qreal titleInset = 8;

} // namespace

WindowPickerView::WindowPickerView(const QImage& frozenScreen, std::vector<PickableWindow> windows,
                                   QWidget* parent)
    : FrozenScreenView(frozenScreen, 0.2, parent), m_windows(std::move(windows))
{
    m_frames.reserve(m_windows.size());
    for (const PickableWindow& window : m_windows)
        m_frames.push_back(window.localFrame);
}

// The screen dimmed, and the hovered window tinted and outlined in the accent colour, the outline
// centred on the frame's edge.
void WindowPickerView::paintOver(QPainter& painter, const QRect& area) const
{
    painter.fillRect(area, QColor::fromRgbF(0, 0, 0, dimming()));
    if (!m_hovered)
        return;
    const QRectF& frame = m_windows[*m_hovered].localFrame;
    const QColor accent = palette().color(QPalette::Highlight);
    QColor fill = accent;
    fill.setAlphaF(0.18f);
    painter.fillRect(frame, fill);
    paintOutline(painter, frame, highlightLineWidth, accent);
}

void WindowPickerView::paintOnTop(QPainter& painter) const
{
    if (m_hovered) {
        if (const std::optional<OverlayCapsule> title = titleCapsule(m_windows[*m_hovered]))
            title->paint(painter);
    }
    hintCapsule().paint(painter);
}

void WindowPickerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->position();
}

void WindowPickerView::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(windowAt(event->position()));
}

void WindowPickerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressedAt)
        return;
    const QPointF pressedAt = *std::exchange(m_pressedAt, std::nullopt);
    if (isDrag(pressedAt, event->position()))
        return;
    const std::optional<std::size_t> index = windowAt(event->position());
    if (!index)
        return;
    end([&] {
        if (onPick)
            onPick(m_windows[*index]);
    });
}

// The view may appear under the pointer, or the pointer come back to it, without a move.
void WindowPickerView::enterEvent(QEnterEvent* event)
{
    FrozenScreenView::enterEvent(event);
    setHovered(windowAt(event->position()));
}

void WindowPickerView::leaveEvent(QEvent* event)
{
    FrozenScreenView::leaveEvent(event);
    setHovered(std::nullopt);
}

std::optional<std::size_t> WindowPickerView::windowAt(const QPointF& position) const
{
    return Geometry::indexContaining(m_frames, position);
}

void WindowPickerView::setHovered(std::optional<std::size_t> index)
{
    if (index == m_hovered)
        return;
    const QRegion changed = highlightArea(m_hovered) + highlightArea(index);
    m_hovered = index;
    update(changed);
}

QRegion WindowPickerView::highlightArea(std::optional<std::size_t> index) const
{
    if (!index)
        return QRegion();
    const PickableWindow& window = m_windows[*index];
    // Half the outline lies outside the frame, and its soft edge one more pixel.
    QRegion area = pixelsTouched(Geometry::grown(window.localFrame, highlightLineWidth / 2 + 1));
    if (const std::optional<OverlayCapsule> title = titleCapsule(window))
        area += pixelsTouched(Geometry::grown(title->rect, 1));
    return area;
}

std::optional<OverlayCapsule> WindowPickerView::titleCapsule(const PickableWindow& window) const
{
    if (window.title.isEmpty())
        return std::nullopt;
    OverlayCapsule title = OverlayCapsule::make(window.title, systemFont(12, QFont::Medium), QPointF(10, 5), width());
    // Never above the screen's top edge, where it could not be seen.
    const QRectF& frame = window.localFrame;
    title.rect.moveTopLeft(
        QPointF(frame.left() + titleInset, std::max(titleInset, frame.top() + titleInset)));
    return title;
}

OverlayCapsule WindowPickerView::hintCapsule() const
{
    return OverlayCapsule::hint(m_windows.empty() ? tr("No windows to capture. Press Esc to cancel.")
                                                  : tr("Click a window to capture it. Press Esc to cancel."),
                                width());
}
