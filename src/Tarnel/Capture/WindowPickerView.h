#pragma once

// The window picker over a frozen screen: the screen dimmed, the listed window under the pointer
// highlighted in the accent colour with its label, and a hint at the top. A click (a press and
// release less than 2 points apart) on a listed window picks the frontmost one there; a click
// anywhere else does nothing.
//
// Window labels come from other programs: they are drawn as plain text on one line.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>

#include "FrozenScreenView.h"
#include "OverlayCapsule.h"
#include "PickableWindow.h"

class WindowPickerView : public FrozenScreenView
{
    Q_OBJECT

public:
    // `windows` front to back, in the view's points; the list may be empty.
    WindowPickerView(const QImage& frozenScreen, std::vector<PickableWindow> windows,
                     QWidget* parent = nullptr);

    // Called once with the window clicked.
    std::function<void(const PickableWindow&)> onPick;

protected:
    void paintOver(QPainter& painter, const QRect& area) const override;
    void paintOnTop(QPainter& painter) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<std::size_t> windowAt(const QPointF& position) const;
    void setHovered(std::optional<std::size_t> index);
    QRegion highlightArea(std::optional<std::size_t> index) const;
    std::optional<OverlayCapsule> titleCapsule(const PickableWindow& window) const;
    OverlayCapsule hintCapsule() const;

    std::vector<PickableWindow> m_windows;
    std::vector<QRectF> m_frames;
    std::optional<std::size_t> m_hovered;
    std::optional<QPointF> m_pressedAt;
};
