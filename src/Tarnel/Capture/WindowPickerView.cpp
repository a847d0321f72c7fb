#include "WindowPickerView.h"

#include "QuilloryCore/Geometry.h"
#include "Tarnel/Shared/SystemFont.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <utility>

namespace {

const QColor capsuleFill = QColor::fromRgbF(0, 0, 0, 0.75);
constexpr qreal highlightLineWidth = 3;
// The title's distance from the frame's top-left corner and from the screen's top edge.
constexpr qreal titleInset = 8;
constexpr qreal hintTop = 60;

// Line breaks and other control characters become spaces, so the text stays on one line.
QString oneLine(QString text)
{
    std::replace_if(
        text.begin(), text.end(),
        [](QChar c) {
            const QChar::Category category = c.category();
            return category == QChar::Other_Control || category == QChar::Separator_Line ||
                   category == QChar::Separator_Paragraph;
        },
        QChar(u' '));
    return text;
}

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
        if (const std::optional<Capsule> title = titleCapsule(m_windows[*m_hovered]))
            paintCapsule(painter, *title);
    }
    paintCapsule(painter, hintCapsule());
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
    if (const std::optional<Capsule> title = titleCapsule(window))
        area += pixelsTouched(Geometry::grown(title->rect, 1));
    return area;
}

std::optional<WindowPickerView::Capsule> WindowPickerView::titleCapsule(const PickableWindow& window) const
{
    if (window.title.isEmpty())
        return std::nullopt;
    Capsule title = capsule(window.title, systemFont(12, QFont::Medium), QPointF(10, 5));
    // Never above the screen's top edge, where it could not be seen.
    const QRectF& frame = window.localFrame;
    title.rect.moveTopLeft(
        QPointF(frame.left() + titleInset, std::max(titleInset, frame.top() + titleInset)));
    return title;
}

WindowPickerView::Capsule WindowPickerView::hintCapsule() const
{
    const QString text = m_windows.empty() ? tr("No windows to capture. Press Esc to cancel.")
                                           : tr("Click a window to capture it. Press Esc to cancel.");
    Capsule hint = capsule(text, systemFont(13, QFont::Medium), QPointF(14, 8));
    hint.rect.moveTopLeft(QPointF((width() - hint.rect.width()) / 2, hintTop));
    return hint;
}

// A capsule at the origin: the text on one line, shortened only where it would be wider than the view.
WindowPickerView::Capsule WindowPickerView::capsule(const QString& text, const QFont& font,
                                                    const QPointF& padding) const
{
    const QFontMetricsF metrics(font);
    const QString fitted = metrics.elidedText(oneLine(text), Qt::ElideRight, width() - 2 * padding.x());
    const QSizeF size(metrics.horizontalAdvance(fitted) + 2 * padding.x(),
                      metrics.height() + 2 * padding.y());
    return Capsule{QRectF(QPointF(), size), fitted, font, padding};
}

void WindowPickerView::paintCapsule(QPainter& painter, const Capsule& capsule)
{
    const qreal radius = capsule.rect.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(capsule.rect, radius, radius);
    painter.fillPath(shape, capsuleFill);
    painter.setFont(capsule.font);
    painter.setPen(Qt::white);
    const QPointF baseline =
        capsule.rect.topLeft() + capsule.padding + QPointF(0, QFontMetricsF(capsule.font).ascent());
    painter.drawText(baseline, capsule.text);
}
