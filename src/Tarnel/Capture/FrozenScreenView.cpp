/*
 * Paints the frozen image and whatever a subclass draws over it, and reports the end of the view
 * once. A paint event goes rectangle by rectangle through paintBackdrop() and paintOver(), then
 * once through paintOnTop(). Esc goes through cancel() to end(), whose flag drops later outcomes.
 */
#include "FrozenScreenView.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineF>
#include <QPaintEvent>
#include <QPainter>

#include "QuilloryCore/Geometry.h"

namespace {

constexpr qreal dragDistance = 2;

} // namespace

FrozenScreenView::FrozenScreenView(const QImage& frozenScreen, qreal dimming, QWidget* parent)
    : QWidget(parent), m_frozenScreen(frozenScreen), m_dimming(dimming)
{
    // Promises Qt that each paint covers every exposed pixel, which holds only when there is an
    // image to draw.
    setAttribute(Qt::WA_OpaquePaintEvent, !isOverLiveScreen());
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void FrozenScreenView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QRect& area : event->region()) {
        painter.setClipRect(area);
        paintBackdrop(painter, area);
        paintOver(painter, area);
    }
    // The loop leaves the clip at its last rectangle, so it is widened again for marks that span
    // several.
    painter.setClipRegion(event->region());
    paintOnTop(painter);
}

// The image is drawn pixel for pixel: its pixel size is the view's size times the screen's scale.
void FrozenScreenView::paintBackdrop(QPainter& painter, const QRect& area) const
{
    if (isOverLiveScreen()) {
        // Source mode replaces what is there, alpha included; blending a transparent colour over
        // it would change nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    // An image 2880 pixels wide in a view of 1440 points gives 2, so an area at x 10, 20 wide,
    // reads 40 pixels from x 20.
    const qreal xScale = qreal(m_frozenScreen.width()) / width();
    const qreal yScale = qreal(m_frozenScreen.height()) / height();
    const QRectF source(area.x() * xScale, area.y() * yScale, area.width() * xScale, area.height() * yScale);
    painter.drawImage(QRectF(area), m_frozenScreen, source);
}

void FrozenScreenView::end(const std::function<void()>& report)
{
    if (m_ended)
        return;
    // Set before the call, so a report that leads back here does nothing.
    m_ended = true;
    report();
}

void FrozenScreenView::cancel()
{
    end([this] {
        if (onCancel)
            onCancel();
    });
}

bool FrozenScreenView::isDrag(const QPointF& pressedAt, const QPointF& position)
{
    // The limit itself counts: a move by (2, 0) is a drag, one by (1, 1), about 1.41 long, is not.
    return QLineF(pressedAt, position).length() >= dragDistance;
}

QRegion FrozenScreenView::pixelsTouched(const QRectF& rect)
{
    if (Geometry::isNull(rect))
        return QRegion();
    // Rounds outwards: a span from 10.4 to 20.2 becomes 10 to 21.
    return QRegion(Geometry::standardized(rect).toAlignedRect());
}

// Four filled sides rather than a stroke: the raster engine strokes the whole outline of a
// screen-sized rectangle even when a small clip leaves only a few pixels of it to paint.
void FrozenScreenView::paintOutline(QPainter& painter, const QRectF& rect, qreal width, const QColor& color)
{
    const QRectF outer = Geometry::grown(rect, width / 2);
    // The upright sides leave out the corners, so a translucent colour is not laid down twice
    // there; a rectangle lower than the line width gets none.
    const qreal sideHeight = std::max(0.0, outer.height() - 2 * width);
    painter.fillRect(QRectF(outer.left(), outer.top(), outer.width(), width), color);
    painter.fillRect(QRectF(outer.left(), outer.bottom() - width, outer.width(), width), color);
    painter.fillRect(QRectF(outer.left(), outer.top() + width, width, sideHeight), color);
    painter.fillRect(QRectF(outer.right() - width, outer.top() + width, width, sideHeight), color);
}

void FrozenScreenView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    cancel();
    event->accept();
}

void FrozenScreenView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}
