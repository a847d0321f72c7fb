#include "PopupPlacement.h"

#include "Tarnel/Shared/Screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// `start` moved as little as possible so that [start, start + length) lies in [low, high); a
// length beyond the range starts at its low end.
int clamped(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}

} // namespace

namespace PopupPlacement {

QPoint topLeft(const QRect& anchor, const QSize& size, const QRect& available)
{
    const int roomBelow = available.bottom() + 1 - (anchor.bottom() + 1);
    const int roomAbove = anchor.top() - available.top();
    const bool below = size.height() <= roomBelow || (size.height() > roomAbove && roomBelow >= roomAbove);
    const int y = below ? anchor.bottom() + 1 : anchor.top() - size.height();
    const int availableRight = available.right() + 1;
    const int availableBottom = available.bottom() + 1;
    return {clamped(anchor.left(), size.width(), available.left(), availableRight),
            clamped(y, size.height(), available.top(), availableBottom)};
}

QPoint topLeft(const QWidget& anchor, const QSize& size)
{
    const QRect global = globalRect(anchor);
    const QRect available = availableGeometry(anchor);
    if (available.isNull())
        return global.bottomLeft() + QPoint(0, 1);
    return topLeft(global, size, available);
}

QPoint topLeft(const QRect& anchor, const QSize& size)
{
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return anchor.bottomLeft() + QPoint(0, 1);
    return topLeft(anchor, size, screen->availableGeometry());
}

QRect availableGeometry(const QWidget& anchor)
{
    // The screen under the widget itself: a window may reach across two screens.
    const QScreen* screen = QGuiApplication::screenAt(globalRect(anchor).center());
    if (!screen)
        screen = anchor.screen() ? anchor.screen() : Screens::underMouse();
    return screen ? screen->availableGeometry() : QRect();
}

QRect globalRect(const QWidget& widget)
{
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

} // namespace PopupPlacement
